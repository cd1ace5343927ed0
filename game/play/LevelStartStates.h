#pragma once
// The level-start states: the intro that brings the cages' followers and the monsters out, the bonus
// intro with its cage, special and monster rounds and the shuffle, the wait for the hero and the countdown.

#include "engine/core/Ref.h"
#include "game/play/PlayState.h"

namespace game {

class GridObject;
class PlayStateContext;

// Shows the normal level-start screen with the level header and the level's name filled in, puts the big
// centred text, which the countdown writes in, where its "readyText" was, and hides the bonus screen, the
// bonus timer banner and the HUD's timer.
void showNormalStartScreen(PlayStateContext& owner);
// One frame of bringing the cages' followers out in list order: the follower coming out moves on (with every
// other one once they came out at once); when none is, the next cage's follower comes, or with fast the
// follower of every remaining cage at once. True once every cage had its turn.
bool releaseCagesStep(PlayStateContext& owner, engine::Ref<GridObject>& follower, size_t& cage, bool fast,
    bool& allAtOnce, float spawnTime, engine::FrameEvent& event);

// A level's start brings out the cages' followers first, then the monsters.
enum class SpawnPhase { Followers, Monsters };

// Releases the followers from their cages one after another (all at once on Space, Enter or a click).
class LevelIntroState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "LevelIntroState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void keyDown(int32_t key) override;
    void leftButtonDown() override { m_skip = true; }

private:
    bool spawnFollowersStep(engine::FrameEvent& event);

    SpawnPhase m_phase = SpawnPhase::Followers;
    engine::Ref<GridObject> m_monster;
    size_t m_monsterCursor = 0;
    engine::Ref<GridObject> m_follower;
    size_t m_cage = 0;
    bool m_skip = false;
    bool m_allReleased = false;
};

class BonusIntroState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "BonusIntroState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void keyDown(int32_t) override { }
    void keyUp(int32_t) override { }

private:
    float m_wait = 0.0f;
};

class BonusCageState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "BonusCageState"; }
    void update(engine::FrameEvent& event) override;
    void keyDown(int32_t key) override;
    void leftButtonDown() override { m_skip = true; }

private:
    engine::Ref<GridObject> m_follower;
    size_t m_cage = 0;
    bool m_skip = false;
    bool m_allReleased = false;
};

class BonusSpecialState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "BonusSpecialState"; }
    void update(engine::FrameEvent& event) override;
    void exit() override;

private:
    engine::Ref<GridObject> m_follower;
    size_t m_cage = 0;
    bool m_bannerGone = false;
};

class BonusMonsterState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "BonusMonsterState"; }
    void update(engine::FrameEvent& event) override;

private:
    engine::Ref<GridObject> m_monster;
    size_t m_cursor = 0;
};

class BonusShuffleState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "BonusShuffleState"; }
    void update(engine::FrameEvent& event) override;

private:
    // Waits before the next swap, then lets the swap play out.
    enum class Phase { Waiting, Swapping };

    int32_t m_swapsLeft = 5;
    float m_wait = 0.5f;
    Phase m_phase = Phase::Waiting;
};

class HeroSpawnWaitState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "HeroSpawnWaitState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    bool m_heroCreated = false;
};

class CountdownState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "CountdownState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    float getTimeLeft() const { return m_timeLeft; }

private:
    float m_timeLeft = 0.0f;
};

} // namespace game
