#pragma once
// The level runner of the retro mode. Play is the normal controller's (maze, object lists, frame update,
// collisions) with other rules: no homes; touching a caged follower frees it at once and scores it, more for
// each follower of the colour freed before it while the run lasts; the game gets faster every five levels;
// a level opens with every follower at once, then the monsters one by one (RetroStartState); its medal is
// rated against the best run score the cages allow.

#include <cstdint>

#include "engine/core/Ref.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayController.h"
#include "game/play/PlayState.h"

namespace game {

class RetroController : public PlayController {
public:
    static constexpr int32_t kRunStep = 10;
    static constexpr int32_t kRunCap = 120;
    static constexpr float kRunTime = 8.5f;
    static constexpr float kFollowerSpacing = 35.0f;
    static constexpr int32_t kChainBonus = 100;
    static constexpr float kFollowerSpeed = 0.5f;
    static constexpr float kSpeedStep = 0.05f;
    static constexpr float kSpeedCap = 1.55f;

    explicit RetroController(GameScreen* screen);

    // min((1 + 0.05 x trunc(level / 5)) x f, 1.55) with f the speed factor set on the controller.
    float getSpeed() const override;
    // The same for the speed factor 1.
    static float levelSpeed(int32_t levelNumber);
    void startLevel() override;
    void onHeroMeetsFollower(GridObject* follower) override;
    // The run ends when its time is up.
    void onFrame(engine::FrameEvent& event) override;
    float getFollowerSpacing() const override { return kFollowerSpacing; }
    int32_t getChainBonusPerFollower() const override { return kChainBonus; }
    // A plain follower for every cage, whatever its type, coming out at once at half speed.
    GridObject* spawnFollower(GridObject* cage, float spawnTime) override;
    void onHeroAtHome(Home*) override { }
    Medal rateLevel() override;
    // The points in the splat "retroScoreSplat", tinted after the colour.
    void showScoreSplat(int32_t points, const engine::Vec2& point, FollowerColor color) override;

    // The run: count 0 and its full time left.
    void resetRun();
    // Seconds a run lasts without a freed follower: 8.5 over the speed factor.
    float getRunTime() const;
    FollowerColor getLastColor() const { return m_lastColor; }
    int32_t getRunPoints() const { return m_runPoints; }
    int32_t getRunCount() const { return m_runCount; }
    float getRunTimer() const { return m_runTimer; }

    // The points a run of this length scores for its last follower.
    static int32_t runPointsFor(int32_t runCount);

protected:
    // The chime of a freed follower: the creature theme's "jewelPickup" at volume 0.5.
    virtual void playRunChime(float pitch);

private:
    FollowerColor m_lastColor = FollowerColor::None;
    int32_t m_runPoints = 0;
    int32_t m_runCount = 0;
    float m_runTimer = 0.0f;
};

// The retro level start: the level-start screen, every follower out of its cage at once, then each monster
// in turn, then the hero spawn wait, which leads to the countdown and play.
class RetroStartState : public PlayState {
public:
    explicit RetroStartState(RetroController& owner);
    const char* getName() const override { return "RetroStartState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void keyDown(int32_t key) override;
    void leftButtonDown() override { m_fast = true; }

    SpawnPhase getPhase() const { return m_phase; }

private:
    // Each returns whether its phase goes on.
    bool spawnFollowersStep(engine::FrameEvent& event);
    bool spawnMonstersStep(engine::FrameEvent& event);

    SpawnPhase m_phase = SpawnPhase::Followers;
    engine::Ref<GridObject> m_monster;
    engine::Ref<GridObject> m_follower;
    RetroController& m_retro;
    bool m_fast = true;
    bool m_allAtOnce = false;
    size_t m_cage = 0;
    size_t m_monsterCursor = 0;
};

} // namespace game
