#pragma once
// The play-flow states of a level after its start: idle, play (normal and timed), the temporary chain-shrink
// state, the lost life and the three ends (level clear, game over, a failed bonus level) with their letter
// banners.

#include "engine/core/Ref.h"
#include "engine/ui/TextItem.h"
#include "game/creatures/Monster.h"
#include "game/play/PlayState.h"
#include "game/world/LetterBanner.h"
#include "game/world/PopupBanner.h"

namespace game {

class GridObject;
class Monster;
class PlayStateContext;

// Runs the operation on every monster in the owner's list.
void eachMonster(PlayStateContext& owner, void (Monster::*operation)());

class PlayIdleState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "PlayIdleState"; }
    void keyDown(int32_t) override { }
    void keyUp(int32_t) override { }
    bool acceptsPauseKeys() const override { return false; }
};

class PlayingState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "PlayingState"; }
    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& event) override;
    void onCommand(const std::string& action) override;
    void keyDown(int32_t key) override;
    void leftButtonDown() override;
    void leftButtonUp() override { m_buttonHeld = false; }
    virtual void onLevelCleared();
    // The mouse as a joystick around the anchor: held directions, helper arrows and the pull-back.
    void steerWithMouse(engine::FrameEvent& event);

protected:
    // The frame of play: timers, object updates, the collision phase and the level-complete test.
    void playFrame(engine::FrameEvent& event);

private:
    void dash();

    bool m_buttonHeld = false;
};

class TimedPlayingState : public PlayingState {
public:
    using PlayingState::PlayingState;
    const char* getName() const override { return "TimedPlayingState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void onFollowerLost() override;
};

class HeroLostState : public PlayState {
public:
    HeroLostState(PlayStateContext& owner, bool laugh)
        : PlayState(owner)
        , m_laugh(laugh)
    {
    }
    const char* getName() const override { return "HeroLostState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    bool m_laugh;
};

class ChainShrinkState : public PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "ChainShrinkState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    float m_wait = 0.0f;
    engine::Ref<PopupBanner> m_banner;
};

// The base of the three end states: a letter banner on the overlay that spells the message.
class BannerState : public PlayState {
public:
    using PlayState::PlayState;
    ~BannerState() override;
    void keyDown(int32_t) override { }
    void keyUp(int32_t) override { }
    bool acceptsPauseKeys() const override { return false; }
    void onCommand(const std::string& action) override;

protected:
    void showBanner(const std::string& text, float delay, float spacing, const engine::Vec2& point);
    void leave();
    void pauseMonsters();
    // Sets off the first bomb or extra-life follower not yet set off; false when none is left to go.
    bool triggerNextSpecial();

    engine::Ref<LetterBanner> m_banner;
    float m_wait = 2.5f;
    bool m_left = false;
    // The action to the Game goes once.
    bool m_sent = false;
};

// The level is clear: followers on their way home get there (on a normal level), then the banner leaves
// and the Game hears of it. Followers that never leave cannot hold the level: after kFollowerWait the
// banner leaves without them.
class LevelClearState : public BannerState {
public:
    static constexpr float kFollowerWait = 10.0f;

    using BannerState::BannerState;
    const char* getName() const override { return "LevelClearState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    float m_followerWait = kFollowerWait;
};

class GameOverState : public BannerState {
public:
    using BannerState::BannerState;
    const char* getName() const override { return "GameOverState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void onCommand(const std::string& action) override;
};

class BonusFailedState : public BannerState {
public:
    using BannerState::BannerState;
    const char* getName() const override { return "BonusFailedState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    // Sets off the next special thing, waits between two of them, lingers after the last, then leaves.
    enum class Phase { Triggering, BetweenSpecials, Lingering, Leaving };

    Phase m_phase = Phase::Triggering;
};

// The boss is beaten: the other monsters are blown away while the boss plays its death; the level is
// clear once the boss is finished.
class BossDefeatedState : public PlayState {
public:
    BossDefeatedState(PlayStateContext& owner, Monster* boss)
        : PlayState(owner)
        , m_boss(boss)
    {
    }
    const char* getName() const override { return "BossDefeatedState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    engine::Ref<Monster> m_boss;
};

} // namespace game
