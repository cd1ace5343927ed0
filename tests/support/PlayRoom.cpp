/*
 * Plays a small room without a play controller: a frame updates the objects, sweeps the dead,
 * settles collisions in meet() and then updates the screen. The hero comes in through bringInHero,
 * and until then meet() does nothing. Outcomes are split between two records: events holds what
 * objects report through the recorder, and met holds what the room decides itself, such as a lost
 * hero or a broken chain. Collision passes run in a fixed order, so an earlier pass can change
 * what a later one sees.
 */
#include "support/PlayRoom.h"

#include "engine/core/Exception.h"
#include "game/creatures/FollowWimbit.h"
#include "game/creatures/Follower.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/WanderMover.h"
#include "game/world/Device.h"
#include "game/world/Home.h"
#include "game/world/MonsterSource.h"
#include "game/world/ObjectFactory.h"
#include "game/world/Projectile.h"

namespace test {

PlayRoom::PlayRoom(const std::vector<std::string>& rows, game::GameScreen* screen)
    : RoomLevel(rows)
    , m_screen(screen ? screen : new game::GameScreen())
{
    // The classes are registered before any spawner can ask the object factory for a monster by
    // name.
    game::FollowWimbit::registerClasses();
    game::WanderMover::registerAsWanderer();
    game::registerMonsterClasses();
    m_screen->setMaze(getMaze());
    events.screen = m_screen.get();
}

void PlayRoom::setTheme(game::Theme* theme)
{
    RoomLevel::setTheme(theme);
    // Level and screen each hold the theme, so both are told.
    m_screen->setTheme(theme);
}

PlayRoom::~PlayRoom()
{
    // Objects leave while the screen their views were attached to still exists; this class's
    // members are destroyed before the base destructor runs.
    clearObjects();
    events.screen = nullptr;
}

void PlayRoom::addObject(game::GridObject* object)
{
    if (!object)
        return;
    // Skips RoomLevel's version on purpose, because that one would attach the view to no screen.
    game::Level::addObject(object);
    object->attachGameView(m_screen.get());
    if (object->getKindRecord().kind == game::ObjectKind::PlayerSpawner)
        setPlayer(object);
}

game::WarpHole* PlayRoom::findWarpPartner(const game::WarpHole& hole)
{
    for (const engine::Ref<game::WarpHole>& other : objectsOf<game::WarpHole>())
        if (other.get() != &hole && other->getId() == hole.getId())
            return other.get();
    return nullptr;
}

game::HeroWimbit* PlayRoom::bringInHero(const engine::Point& cell)
{
    m_hero = new game::HeroWimbit(this);
    addObject(m_hero.get());
    // Set before spawn, so that anything asking the recorder for the hero during the spawn already
    // finds this one.
    events.hero = m_hero.get();
    m_hero->spawn(&events, cell);
    // Puts the hero in its move state at once, whatever state spawn left it in.
    m_hero->setState(m_hero->getMoveState());
    return m_hero.get();
}

game::Monster* PlayRoom::spawnMonster(game::GridObject* spawner)
{
    auto* source = dynamic_cast<game::MonsterSource*>(spawner);
    if (!source)
        return nullptr;
    // Holds the new object until the level has it, and releases it on the early return when it is
    // not a monster.
    engine::Ref<game::GridObject> made;
    try {
        made = game::ObjectFactory::create(source->getAiClass(), this);
    } catch (const engine::Exception&) {
        // A class name the factory rejects with an engine exception ends as null, like a spawner
        // of the wrong type.
        return nullptr;
    }
    auto* monster = dynamic_cast<game::Monster*>(made.get());
    if (!monster)
        return nullptr;
    // The monster gets its type and the recorder before it joins the level, and its place from the
    // spawner afterwards.
    monster->init(source->getMonsterType(), &events);
    addObject(monster);
    monster->spawnAt(&events, spawner, true);
    return monster;
}

void PlayRoom::frameOnce(float dt)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    updateObjects(frame);
    meet();
    m_screen->update(frame);
}

void PlayRoom::run(float seconds, float dt)
{
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        frameOnce(dt);
}

void PlayRoom::updateObjects(engine::FrameEvent& frame)
{
    // A copy of the list, because an update may add or remove objects. The copied Refs keep
    // removed ones alive until the loop ends, and objects added meanwhile wait for the next frame.
    const std::vector<engine::Ref<game::GridObject>> objects = getObjects();
    for (const engine::Ref<game::GridObject>& object : objects)
        object->update(frame);
    sweepDeadObjects();
}

void PlayRoom::sweepDeadObjects()
{
    // Copied again, since removeObject changes the list being walked.
    const std::vector<engine::Ref<game::GridObject>> objects = getObjects();
    for (const engine::Ref<game::GridObject>& object : objects)
        if (object->isDead())
            removeObject(object.get());
}

void PlayRoom::meet()
{
    game::HeroWimbit* hero = m_hero.get();
    if (!hero)
        return;
    // Keeps the hero alive to the end of the pass, even if a callback drops other references to
    // it.
    const engine::Ref<game::HeroWimbit> keep = hero;
    const auto followers = objectsOf<game::Follower>();
    if (hero->canMove())
        for (const auto& follower : followers)
            if (hero->collidesWith(*follower))
                follower->touchedByHero(hero);
    for (const auto& home : objectsOf<game::Home>()) {
        // Refreshed each frame for each home, touched or not, from the colours now in the chain.
        home->setActive(hero->hasColorInChain(home->getColor()));
        if (hero->collidesWith(*home))
            met.push_back("atHome " + std::to_string(game::followerColorIndex(home->getColor())));
    }
    for (const auto& device : objectsOf<game::Device>())
        if (device->collidesWith(*hero))
            device->onHeroTouch(hero);
    for (const auto& hole : objectsOf<game::WarpHole>()) {
        // A hole without a partner leads nowhere, so it warps neither hero nor followers.
        if (!hole->getPartner())
            continue;
        if (hole->collidesWith(*hero))
            hero->warp(hole.get(), hole->getPartner());
        for (const auto& follower : followers)
            if (hole->collidesWith(*follower))
                follower->warp(hole.get(), hole->getPartner());
    }
    const auto monsters = objectsOf<game::Monster>();
    for (const auto& monster : monsters) {
        if (!monster->collidesWith(*hero))
            continue;
        // An active zapper takes precedence: the monster is zapped and cannot kill the hero in the
        // same contact, harmful or not.
        if (hero->isZapperActive()) {
            monster->zap();
        } else if (hero->isVulnerable() && monster->isHarmful()) {
            // Vulnerability is asked again for each monster, so a hero that stops being vulnerable
            // on dying is not lost twice in one frame.
            hero->die();
            met.push_back("heroLost " + monster->getClassRecord().name);
        }
    }
    const auto holes = objectsOf<game::WarpHole>();
    const auto inAHole = [&holes](const game::GridObject& object) {
        for (const auto& hole : holes)
            if (hole->collidesWith(object))
                return true;
        return false;
    };
    for (const auto& monster : monsters) {
        if (!monster->canCatchFollowers())
            continue;
        for (const auto& follower : followers) {
            // Caged followers and those touching a warp hole cannot be caught; the hole test comes
            // last as it walks the list of holes.
            if (!monster->collidesWith(*follower) || follower->isCaged() || inAHole(*follower))
                continue;
            // While the zapper is active, only a follower that has a leader is cut loose; a stray
            // one is left alone.
            if (!hero->isZapperActive() || follower->getLeader())
                breakChainAt(*follower);
        }
    }
    for (const auto& projectile : objectsOf<game::Projectile>()) {
        if (hero->collidesWith(*projectile)) {
            projectile->onHitHero(hero);
            // A projectile that hit the hero is done for this frame and does not also hit
            // followers.
            continue;
        }
        for (const auto& follower : followers)
            if (projectile->collidesWith(*follower) && !follower->isCaged())
                projectile->onHitFollower(follower.get());
    }
}

void PlayRoom::breakChainAt(game::Creature& member)
{
    // Holds the member through the detaching and recaging, since its name is still read at the
    // end.
    const engine::Ref<game::Creature> keep = &member;
    // The chain is cut before the hero's colours are recomputed, so the count no longer includes
    // what was cut off.
    member.detachChain();
    if (auto* cut = dynamic_cast<game::Follower*>(&member))
        cut->requestRecage();
    if (m_hero)
        m_hero->recomputeChainColors();
    met.push_back("chainBroken " + member.getClassRecord().name);
}

engine::Vec2 PlayRoom::centreOf(char mark) const { return getMaze()->cellToPixel(cellOf(mark)); }

} // namespace test
