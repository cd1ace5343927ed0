/*
 * Builds the recording fakes and holds those of their calls that do more than write one log entry.
 * Each constructor here gives the inherited shape a circle at the wanted place, so that the object
 * has a position, and the records file the fakes under real class names. Entries go into the log
 * the test shares among them, and a touched device can add another object to its level.
 */
#include "support/StandIns.h"

#include "game/world/Level.h"

namespace test {

namespace {

// One record per stand-in class, under the class name its real counterpart files by.
template <typename T>
const game::ClassRecord& recordOf(const char* name, game::ObjectKind kind)
{
    // T serves only to give each class its own static; without it all callers would share the
    // record of whichever name came first. The record is built on the first call, and later
    // arguments are ignored.
    static const game::ClassRecord record { name, nullptr, kind };
    return record;
}

} // namespace

StandInFollower::StandInFollower(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at)
    : Follower(owner)
    , m_log(std::move(log))
    , m_name(std::move(name))
{
    m_shape = new game::CircleShape(10.0f);
    m_shape->setPosition(at);
}

const game::ClassRecord& StandInFollower::classRecord()
{
    return recordOf<StandInFollower>("FollowWimbit", game::ObjectKind::Follower);
}

bool StandInFollower::requestFree(float, int32_t index, int32_t count)
{
    // Index 1 of count 3 is logged as "free 1/3"; the float is dropped. From here on isBeingFreed
    // answers true.
    note("free " + std::to_string(index) + "/" + std::to_string(count));
    freed = true;
    return true;
}

StandInMonster::StandInMonster(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at)
    : Monster(owner)
    , m_log(std::move(log))
    , m_name(std::move(name))
{
    m_shape = new game::CircleShape(10.0f);
    m_shape->setPosition(at);
}

const game::ClassRecord& StandInMonster::classRecord()
{
    return recordOf<StandInMonster>("SimpleZoog", game::ObjectKind::Monster);
}

StandInProjectile::StandInProjectile(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at)
    : Projectile(owner)
    , m_log(std::move(log))
    , m_name(std::move(name))
{
    m_shape = new game::CircleShape(10.0f);
    m_shape->setPosition(at);
}

const game::ClassRecord& StandInProjectile::classRecord()
{
    return recordOf<StandInProjectile>("BubbleProjectile", game::ObjectKind::Projectile);
}

StandInDevice::StandInDevice(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at)
    : Device(owner)
    , m_log(std::move(log))
    , m_name(std::move(name))
{
    m_shape = new game::CircleShape(10.0f);
    m_shape->setPosition(at);
}

const game::ClassRecord& StandInDevice::classRecord()
{
    return recordOf<StandInDevice>("FreezePickup", game::ObjectKind::Device);
}

void StandInDevice::onHeroTouch(game::HeroWimbit*)
{
    m_log->push_back(m_name + ":touched");
    if (!spawnsAnother)
        return;
    // Cleared before the add, so a second touch adds nothing. The new device starts with the flag
    // false and logs under the longer name: "d" gives "d+:touched".
    spawnsAnother = false;
    m_owner->addObject(new StandInDevice(m_owner, m_log, m_name + "+", m_shape->getPosition()));
}

StandInHome::StandInHome(game::Level* owner, CallLog log, std::string name, const engine::Vec2& at)
    : Home(owner)
    , m_log(std::move(log))
    , m_name(std::move(name))
{
    m_shape = new game::CircleShape(10.0f);
    m_shape->setPosition(at);
}

const game::ClassRecord& StandInHome::classRecord()
{
    return recordOf<StandInHome>("WimbitHome", game::ObjectKind::Home);
}

const game::ClassRecord& StandInMonsterSource::classRecord()
{
    return recordOf<StandInMonsterSource>("MonsterSpawner", game::ObjectKind::MonsterSpawner);
}

} // namespace test
