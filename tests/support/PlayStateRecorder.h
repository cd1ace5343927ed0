#pragma once
// A stand-in for the level a play-flow state runs (PlayStateContext), over a played room: the room is the
// level, its objects are the lists and its hero the hero, the flow is a real holder, and every operation the
// play controller would carry out is kept as one line ("updateFollowers", "killHero laugh"). The updates
// and the sweep also run on the room, so that a state that runs part of a frame moves what it runs.

#include <string>
#include <vector>

#include "game/play/PlayStateContext.h"
#include "support/PlayRoom.h"

namespace test {

class PlayStateRecorder : public game::PlayStateContext {
public:
    explicit PlayStateRecorder(PlayRoom& room);

    game::Level& level() override { return m_room; }
    const game::Level& level() const override { return m_room; }
    game::PlayFlowHolder& flow() override { return m_flow; }
    game::PlayState* getPlayState() const override { return m_playState.get(); }
    void setPlayState(game::PlayState* state) override { m_playState = state; }
    void setSavedCursor(const engine::Vec2&) override { note("setSavedCursor"); }

    const ListOf<game::CageSpawner>& getCageSpawners() const override { return fill(m_cages); }
    const ListOf<game::MonsterSource>& getMonsterSpawners() const override { return fill(m_spawners); }
    const ListOf<game::Follower>& getFollowers() const override { return fill(m_followers); }
    const ListOf<game::Follower>& getSpecialFollowers() const override;
    const ListOf<game::Monster>& getMonsters() const override { return fill(m_monsters); }
    const ListOf<game::Projectile>& getProjectiles() const override { return fill(m_projectiles); }
    game::HeroWimbit* getHero() const override { return m_room.hero(); }
    game::GameScreen* getGameScreen() const override { return &m_room.screen(); }
    game::GameHud* getHud() const override { return nullptr; }
    engine::SplatFactory* getSplats() const override { return nullptr; }
    game::LevelStartBoard& startBoard() override { return m_board; }

    bool runPlayFrame(engine::FrameEvent&) override;
    void steerWithMouse(engine::FrameEvent&) override { note("steerWithMouse"); }
    void updateShrinkTimer(engine::FrameEvent&) override { note("updateShrinkTimer"); }
    void updateObjects(engine::FrameEvent& event) override;
    void updateFollowers(engine::FrameEvent& event) override;
    void sweepDeadObjects() override;

    game::GridObject* spawnFollower(game::GridObject*, float) override;
    game::GridObject* spawnSpecialFollower(game::GridObject*, float) override;
    game::GridObject* spawnMonster(game::GridObject* spawner) override;
    bool bringInHero() override;

    void killHero(bool laugh) override { note(laugh ? "killHero laugh" : "killHero"); }
    void startShrinkLoop() override { note("startShrinkLoop"); }
    void endChainShrink() override { note("endChainShrink"); }
    void showBonusFailed() override { note("showBonusFailed"); }
    void onBonusTimeUp() override { note("onBonusTimeUp"); }
    game::Medal rateLevel() override;
    void shakeScreen(float seconds, float amplitude) override;

    void pressDirection(int32_t key) override { note("press " + std::to_string(key)); }
    void releaseDirection(int32_t key) override { note("release " + std::to_string(key)); }
    void clearHeldDirections() override { note("clearHeldDirections"); }
    void restoreCursorPos() override { note("restoreCursorPos"); }
    void handlePauseKeys() override { note("handlePauseKeys"); }

    // How many recorded lines are exactly this one.
    int count(const std::string& call) const;

    std::vector<std::string> calls;
    // What rateLevel answers.
    game::Medal medal = game::Medal::Bronze;
    // Whether a played frame ends with the level complete.
    bool levelComplete = false;

private:
    template <typename T> const ListOf<T>& fill(ListOf<T>& list) const
    {
        list = m_room.objectsOf<T>();
        return list;
    }
    void note(const std::string& call) { calls.push_back(call); }

    PlayRoom& m_room;
    game::PlayFlowHolder m_flow;
    engine::Ref<game::PlayState> m_playState;
    game::LevelStartBoard m_board;
    mutable ListOf<game::CageSpawner> m_cages;
    mutable ListOf<game::MonsterSource> m_spawners;
    mutable ListOf<game::Follower> m_followers;
    mutable ListOf<game::Follower> m_specials;
    mutable ListOf<game::Monster> m_monsters;
    mutable ListOf<game::Projectile> m_projectiles;
};

} // namespace test
