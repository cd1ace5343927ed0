/*
 * Fakes that derive from the game's own object classes, so that a level can hold them through its
 * usual pointers. A test makes one log, hands it to several fakes, sets their public flags, runs
 * the level and then reads the log, which keeps the order of calls across objects. Questions are
 * answered from a flag, a constant or a stored name and leave no entry, and a few overrides do
 * nothing at all.
 */
#pragma once
// Recording stand-ins for the followers, monsters, homes, devices, projectiles and monster spawners that a
// level's collision phase meets: each call they receive is kept in a shared log, and what they answer is set
// by the test.

#include <memory>
#include <string>
#include <vector>

#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/world/Device.h"
#include "game/world/Home.h"
#include "game/world/MonsterSource.h"
#include "game/world/Projectile.h"

namespace test {

// Every call the stand-ins receive, as "name:call".
using CallLog = std::shared_ptr<std::vector<std::string>>;

class StandInFollower : public game::Follower {
public:
    // The log must not be null, since note writes through it unchecked. The fake keeps a share in
    // it, so the entries outlive the level's objects as long as the test holds its own pointer.
    StandInFollower(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at);

    static const game::ClassRecord& classRecord();
    // The static form serves code that has only the type, the virtual one code that has a base
    // pointer; both give the same record.
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    void advance(engine::FrameEvent&) override { }
    game::FollowerColor getColor() const override { return color; }
    bool requestFree(float, int32_t index, int32_t count) override;
    void startSpawn(game::PlayEvents*, game::GridObject*, float, float) override { }
    void touchedByHero(game::HeroWimbit*) override { note("touched"); }
    bool isCaged() const override { return caged; }
    void warp(game::WarpHole*, game::WarpHole*) override { note("warped"); }
    bool isBeingFreed() const override { return freed; }
    bool isSpawned() const override { return true; }
    // Recaging, warping and blasting are noted but change neither the flags nor the position, so a
    // test that needs a caged follower afterwards sets caged itself.
    void requestRecage() override { note("recaged"); }
    void blast(game::GridObject*) override { note("blasted"); }

    void note(const std::string& call) { m_log->push_back(m_name + ":" + call); }

    game::FollowerColor color = game::FollowerColor::Green;
    bool caged = false;
    // Set by requestFree as well as by a test; nothing here sets it back to false.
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
    // The answer follows the flag alone: zap, blast and freeze are noted without touching it, so a
    // frozen monster with harmful set still answers true.
    bool isHarmful() const override { return harmful; }
    void zap() override { note("zapped"); }
    void blast() override { note("blasted"); }
    void freeze() override { note("frozen"); }
    // Both directions are logged under their own names, so a test can tell the start of a flight
    // from its end.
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

    // Good for one touch: onHeroTouch clears it.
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
    // Fixed to the color a StandInFollower starts with; a test that wants a mismatch changes the
    // follower's.
    game::FollowerColor getColor() const override { return game::FollowerColor::Green; }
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
    // No type object is offered, so the class name is all this source tells about its monster.
    engine::Object* getMonsterType() const override { return nullptr; }

private:
    std::string m_aiClass;
};

} // namespace test
