#include "support/PlayKit.h"

#include <algorithm>

#include "game/play/PlayState.h"
#include "game/world/PlayerSpawner.h"
#include "support/PlayEventsRecorder.h"

namespace test {

namespace {

// One record per stand-in class, under the class name its real counterpart files by.
template <typename T>
const game::ClassRecord& recordOf(const char* name, game::ObjectKind kind)
{
    static const game::ClassRecord record { name, nullptr, kind };
    return record;
}

} // namespace

int RecordingGame::count(const std::string& action) const
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), action));
}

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
    note("free " + std::to_string(index) + "/" + std::to_string(count));
    // isBeingFreed() reports this flag from now on; nothing here clears it.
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
    // Cleared before the new device is added, so one setting yields one extra device even if the
    // touch repeats. The new device starts with the flag off and does not spawn in turn.
    spawnsAnother = false;
    // Spawning needs the owner to be a PlayController, since the device is added through it.
    auto* controller = dynamic_cast<game::PlayController*>(m_owner);
    // The "+" tells the two apart in the shared log: "a" touched gives "a:touched", its offspring
    // "a+:touched". Both sit at the same position.
    controller->addObject(new StandInDevice(m_owner, m_log, m_name + "+", m_shape->getPosition()));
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

PlayKit::PlayKit(const std::vector<std::string>& maze, ControllerMaker make)
    : m_rows(maze)
{
    m_screen = new game::GameScreen();
    // A maker receives the screen already built, and the kit's Ref takes hold of the controller it
    // returns.
    m_controller = make ? make(m_screen.get()) : new game::PlayController(m_screen.get());
    drawMaze(*m_controller->getMaze(), maze);
}

PlayKit::~PlayKit()
{
    // Objects and HUD parts go first, while screen, log, game and app are all still alive. The
    // members then fall in reverse order of declaration, the controller before the screen.
    m_controller->clearObjects();
    m_controller->detachHudParts();
}

void PlayKit::run(float seconds, float dt)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    // Adding a half rounds to the nearest frame, so a quotient just under a whole number does not
    // lose one: 0.1 s at 1/30 s gives 3 frames.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        frameOnce(frame);
}

void PlayKit::frameOnce(engine::FrameEvent& frame)
{
    m_controller->update(frame);
    m_screen->update(frame);
}

const char* PlayKit::stateName()
{
    game::PlayState* state = m_controller->flow().current();
    return state ? state->getName() : "none";
}

engine::Point PlayKit::cellOf(char mark) const { return markedCell(m_rows, mark); }

engine::Vec2 PlayKit::centreOf(char mark) const
{
    // The mark must be in the drawing; otherwise the cell converted is (-1, -1).
    return m_controller->getMaze()->cellToPixel(cellOf(mark));
}

void PlayKit::addPlayerSpawner(const engine::Point& cell)
{
    // The Ref holds the spawner through both calls, and its cell is set once it belongs to the
    // controller.
    engine::Ref<game::PlayerSpawner> spawner = new game::PlayerSpawner(m_controller.get());
    m_controller->addObject(spawner.get());
    spawner->setCell(cell);
}

} // namespace test
