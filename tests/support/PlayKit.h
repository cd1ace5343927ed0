#pragma once
// A play controller on a game screen over a maze drawn in ASCII, with a Game that records the actions it
// is sent, and recording stand-ins for the followers, monsters, homes, devices and projectiles that the
// collision phase meets. The maze text has one character per cell at odd columns and rows; between two
// cells ' ' is open, '|' or '-' a wall, 's' a secret wall, '>' or 'v' one way (east, south); the border is
// a wall by itself.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/PlayController.h"
#include "game/world/Device.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/Home.h"
#include "game/world/MonsterSource.h"
#include "game/world/Projectile.h"
#include "support/UiTestApp.h"

namespace test {

class RecordingGame : public game::GameServices {
public:
    RecordingGame() { setInstance(this); }
    ~RecordingGame() override { setInstance(nullptr); }

    std::string getHeroName() override { return heroName; }
    int32_t getLevelNumber() override { return levelNumber; }
    std::string getString(const std::string&) override { return "!!!MISSING STRING RESOURCE!!!"; }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    game::Theme* getBaseTheme() override { return nullptr; }
    bool isInGamePlay() override { return true; }
    void onCommand(const std::string& action) override { commands.push_back(action); }
    void recordLevelResult(game::PlayerState&) override { ++results; }
    void reportEvent(int32_t, int32_t, const std::string& reason, int32_t, const std::string&) override
    {
        events.push_back(reason);
    }
    bool isMouseEnabled() override { return mouseEnabled; }
    bool isHelperArrowsEnabled() override { return helperArrows; }

    int count(const std::string& action) const;

    std::string heroName = "Derad";
    int32_t levelNumber = 3;
    bool mouseEnabled = true;
    bool helperArrows = true;
    std::vector<std::string> commands;
    std::vector<std::string> events;
    int results = 0;
};

// Every call the stand-ins receive, as "name:call".
using CallLog = std::shared_ptr<std::vector<std::string>>;

class StandInFollower : public game::Follower {
public:
    StandInFollower(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    void advance(engine::FrameEvent&) override { }
    int32_t getColor() const override { return color; }
    bool requestFree(float, int32_t index, int32_t count) override;
    void startSpawn(game::PlayEvents*, game::GridObject*, float, float) override { }
    void touchedByHero(game::HeroWimbit*) override { note("touched"); }
    bool isCaged() const override { return caged; }
    void warp(game::WarpHole*, game::WarpHole*) override { note("warped"); }
    bool isBeingFreed() const override { return freed; }
    bool isSpawned() const override { return true; }
    void requestRecage() override { note("recaged"); }
    void blast(game::GridObject*) override { note("blasted"); }

    void note(const std::string& call) { m_log->push_back(m_name + ":" + call); }

    int32_t color = 0;
    bool caged = false;
    bool freed = false;

private:
    CallLog m_log;
    std::string m_name;
};

class StandInMonster : public game::Monster {
public:
    StandInMonster(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    bool canCatchFollowers() const override { return catches; }
    bool isHarmful() const override { return harmful; }
    void zap() override { note("zapped"); }
    void blast() override { note("blasted"); }
    void freeze() override { note("frozen"); }
    void setFleeing(bool fleeing) override { note(fleeing ? "flee" : "stopFleeing"); }
    void pauseMovement() override { }
    void resumeMovement() override { }
    void init(engine::Object*, game::PlayEvents*) override { }
    void spawnAt(game::PlayEvents*, game::GridObject*, bool) override { }
    bool hasSpawned() const override { return true; }

    void note(const std::string& call) { m_log->push_back(m_name + ":" + call); }

    bool harmful = false;
    bool catches = true;

private:
    CallLog m_log;
    std::string m_name;
};

class StandInProjectile : public game::Projectile {
public:
    StandInProjectile(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHitHero(game::HeroWimbit*) override { m_log->push_back(m_name + ":hitHero"); }
    void onHitFollower(game::Creature*) override { m_log->push_back(m_name + ":hitFollower"); }

private:
    CallLog m_log;
    std::string m_name;
};

// A device that, when touched, adds another device to the controller (a callback that grows a list).
class StandInDevice : public game::Device {
public:
    StandInDevice(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHeroTouch(game::HeroWimbit*) override;

    bool spawnsAnother = false;

private:
    CallLog m_log;
    std::string m_name;
};

class StandInHome : public game::Home {
public:
    StandInHome(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    int32_t getColor() const override { return 0; }
    void setActive(bool active) override { m_log->push_back(m_name + (active ? ":active" : ":inactive")); }

private:
    CallLog m_log;
    std::string m_name;
};

// A monster spawner that names a class for the object factory.
class StandInMonsterSource : public game::MonsterSource {
public:
    StandInMonsterSource(game::Level* owner, std::string aiClass)
        : MonsterSource(owner)
        , m_aiClass(std::move(aiClass))
    {
    }

    static const game::ClassRecord& classRecord();
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    std::string getAiClass() const override { return m_aiClass; }
    engine::Object* getMonsterType() const override { return nullptr; }

private:
    std::string m_aiClass;
};

class PlayKit {
public:
    // Makes the controller the kit plays with; a plain PlayController without one.
    using ControllerMaker = game::PlayController* (*)(game::GameScreen* screen);

    explicit PlayKit(const std::vector<std::string>& maze, ControllerMaker make = nullptr);
    ~PlayKit();

    game::PlayController& controller() { return *m_controller; }
    game::GameScreen& screen() { return *m_screen; }
    // One frame as the game runs it: the controller, then the screen's components.
    void frameOnce(engine::FrameEvent& frame);
    // Runs frames of dt seconds.
    void run(float seconds, float dt = 1.0f / 30.0f);
    // Runs frames until the condition holds or the time is up; the seconds it took, or -1.
    template <typename Condition>
    float runUntil(Condition condition, float limit, float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        for (float t = 0.0f; t < limit; t += dt) {
            if (condition())
                return t;
            frameOnce(frame);
        }
        return condition() ? limit : -1.0f;
    }
    const char* stateName();
    engine::Point cellOf(char mark) const;
    engine::Vec2 centreOf(char mark) const;
    void addPlayerSpawner(const engine::Point& cell);

    UiTestApp app;
    RecordingGame game;
    CallLog log = std::make_shared<std::vector<std::string>>();

private:
    std::vector<std::string> m_rows;
    engine::Ref<game::GameScreen> m_screen;
    engine::Ref<game::PlayController> m_controller;
};

} // namespace test
