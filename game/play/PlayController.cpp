/*
 * Runs one level: it loads it, keeps its objects, and passes frames and commands to the current
 * play state. Level holds the list of all objects, and addObject also files an object by kind into
 * typed lists, which the collision tests and the spawning states walk. loadLevel comes before
 * startLevel, which picks the first intro state; after that update drives the flow, and the states
 * call back into runPlayFrame, updateObjects and the spawn methods. Dead objects are taken out in
 * one sweep after the updates, and a state change within a frame is seen through the flow's
 * changed flag.
 */
#include "game/play/PlayController.h"

#include <algorithm>

#include "engine/audio/SoundHandle.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "game/creatures/FollowWimbit.h"
#include "game/creatures/Follower.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/WanderMover.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/Device.h"
#include "game/world/GameServices.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Home.h"
#include "game/world/MonsterSource.h"
#include "game/world/ObjectFactory.h"
#include "game/world/Projectile.h"

namespace game {

namespace {

// The one place an added object's class is asked: it is filed by its kind, and a kind is made only by its
// classes.
template <typename T>
void fileIn(PlayController::ListOf<T>& list, GridObject* object)
{
    // An object whose class does not fit the list is left out without a message.
    if (auto* typed = dynamic_cast<T*>(object))
        list.emplace_back(typed);
}

template <typename T>
void eraseFrom(PlayController::ListOf<T>& list, GridObject* object)
{
    // Compares by identity and keeps the order of the rest, which matters because cages and
    // monster spawners take their turns in list order.
    list.erase(std::remove_if(list.begin(), list.end(),
                   [object](const engine::Ref<T>& held) { return held.get() == object; }),
        list.end());
}

// The follower added to the play and coming out of the cage; null for none.
GridObject* startInCage(PlayController& play, Follower* made, GridObject* cage, float spawnTime)
{
    // The reference holds the new follower until the level's lists hold it. It is added before
    // startSpawn, so it is filed and has its game view when it starts to come out.
    engine::Ref<Follower> follower = made;
    if (!follower)
        return nullptr;
    play.addObject(follower.get());
    follower->startSpawn(&play, cage, 1.0f, spawnTime);
    return follower.get();
}

} // namespace

void PlayController::markForRemoval(engine::Component* component)
{
    if (component)
        component->setOwnFlags(engine::Component::Delete);
}

// Unlinks the component at once, unlike markForRemoval, which leaves it on its parent with a flag
// set.
void PlayController::takeOffScreen(engine::Component* component)
{
    if (component && component->getParent())
        component->getParent()->removeChild(component);
}

// The start board gets *this while the controller is still being built; that works because its
// constructor just stores the reference.
PlayController::PlayController(GameScreen* screen)
    : m_gameScreen(screen)
    , m_startBoard(*this, screen)
{
    // The readers and classes are registered before a level can be loaded; spawnMonster creates
    // its monsters by class name.
    registerGridObjectReaders();
    FollowWimbit::registerClasses();
    WanderMover::registerAsWanderer();
    registerMonsterClasses();
    setMaze(new Maze());
    setPlayEvents(this);
    if (m_gameScreen) {
        m_gameScreen->setMaze(getMaze());
        m_gameScreen->actionSignal.connect(this, &PlayController::onCommand);
    }
    m_playerState = new PlayerState();
    m_playerState->reset();
}

PlayController::~PlayController()
{
    // The links between the hero and the followers are cut while both are still held here.
    unlinkChain();
    // The HUD reads the controller while it is on the screen: it leaves with it.
    takeOffScreen(m_hud.get());
    markForRemoval(m_themeFx.get());
    markForRemoval(m_underFx.get());
    markForRemoval(m_splats.get());
    markForRemoval(m_steerCursor.get());
}

void PlayController::setTheme(Theme* theme)
{
    // The loop voices belong to the theme they came from: they are let go while it is still held.
    if (theme != getTheme())
        forgetShrinkLoops();
    Level::setTheme(theme);
    if (m_gameScreen)
        m_gameScreen->setTheme(theme);
}

// Null is ignored. The base list comes first, then the game view, then the list of the object's
// kind; a kind without a case is held by the base list alone. A new kind with a list needs a case
// here and in unfileObject.
void PlayController::addObject(GridObject* object)
{
    if (!object)
        return;
    Level::addObject(object);
    object->attachGameView(m_gameScreen.get());
    switch (object->getKindRecord().kind) {
    case ObjectKind::PlayerSpawner:
        // The level has one player spawner at a time, so a later one replaces an earlier one.
        setPlayer(object);
        break;
    case ObjectKind::Follower:
        fileIn(m_followers, object);
        break;
    case ObjectKind::SpecialFollower:
        // Filed twice, so the follower updates and collision tests reach it like any other
        // follower.
        fileIn(m_followers, object);
        fileIn(m_specialFollowers, object);
        break;
    case ObjectKind::Home:
        fileIn(m_homes, object);
        break;
    case ObjectKind::Monster:
        fileIn(m_monsters, object);
        break;
    case ObjectKind::MonsterSpawner:
        fileIn(m_monsterSpawners, object);
        break;
    case ObjectKind::CageSpawner:
        fileIn(m_cageSpawners, object);
        break;
    case ObjectKind::Device:
        fileIn(m_devices, object);
        break;
    case ObjectKind::ColorChanger:
        // A colour changer is touched through the device list; the second list is for finding it
        // by its own class.
        fileIn(m_devices, object);
        fileIn(m_colorChangers, object);
        break;
    case ObjectKind::Projectile:
        fileIn(m_projectiles, object);
        break;
    case ObjectKind::WarpHole:
        fileIn(m_warpHoles, object);
        break;
    default:
        break;
    }
}

// The reverse of addObject. A list missed here would keep a reference to a removed object and go
// on testing it for collisions.
void PlayController::unfileObject(GridObject* object)
{
    switch (object->getKindRecord().kind) {
    case ObjectKind::PlayerSpawner:
        // Another spawner may have taken the place since, and that one must stay.
        if (getPlayer() == object)
            setPlayer(nullptr);
        break;
    case ObjectKind::Follower:
        eraseFrom(m_followers, object);
        break;
    case ObjectKind::SpecialFollower:
        eraseFrom(m_followers, object);
        eraseFrom(m_specialFollowers, object);
        break;
    case ObjectKind::Home:
        eraseFrom(m_homes, object);
        break;
    case ObjectKind::Monster:
        eraseFrom(m_monsters, object);
        break;
    case ObjectKind::MonsterSpawner:
        eraseFrom(m_monsterSpawners, object);
        break;
    case ObjectKind::CageSpawner:
        eraseFrom(m_cageSpawners, object);
        break;
    case ObjectKind::Device:
        eraseFrom(m_devices, object);
        break;
    case ObjectKind::ColorChanger:
        eraseFrom(m_devices, object);
        eraseFrom(m_colorChangers, object);
        break;
    case ObjectKind::Projectile:
        eraseFrom(m_projectiles, object);
        break;
    case ObjectKind::WarpHole:
        eraseFrom(m_warpHoles, object);
        break;
    default:
        break;
    }
}

// Both directions of each follower's link are cleared, so no follower still points to another one
// that is about to be let go.
void PlayController::unlinkChain()
{
    if (m_hero)
        m_hero->detachChain();
    for (const engine::Ref<Follower>& follower : m_followers) {
        follower->setLeader(nullptr);
        follower->setFollower(nullptr);
    }
}

void PlayController::clearObjects()
{
    // This has to come first: it walks m_followers and m_hero, which are emptied below.
    unlinkChain();
    if (m_hero)
        m_hero->detachGameView();
    m_hero.reset();
    m_cageSpawners.clear();
    m_followers.clear();
    m_homes.clear();
    m_monsterSpawners.clear();
    m_monsters.clear();
    m_specialFollowers.clear();
    m_devices.clear();
    m_projectiles.clear();
    m_warpHoles.clear();
    m_colorChangers.clear();
    markForRemoval(m_themeFx.get());
    markForRemoval(m_underFx.get());
    m_themeFx.reset();
    m_underFx.reset();
    // The boards, the timer banner and the HUD stay for the next level; the centred text goes with
    // this one.
    m_startBoard.dropCentreText();
    Level::clearObjects();
}

void PlayController::addDeco(Deco* deco)
{
    appendDeco(deco);
}

void PlayController::removeDeco(Deco* deco)
{
    eraseDeco(deco);
}

int32_t PlayController::getHeroDashCharges() const
{
    return m_hero ? m_hero->getDashCharges() : 0;
}

// The order matters: the flow goes idle before the objects go, so no start or play state is left
// working on a cleared level, and the screen lets go of the old level before the images are
// purged.
bool PlayController::loadLevel(const std::string& path)
{
    m_levelTime = 0.0f;
    m_flow.setState(new PlayIdleState(*this));
    clearObjects();
    removeAllDecos();
    engine::App* app = engine::getApp();
    if (m_gameScreen) {
        m_gameScreen->clearMazeSprites();
        // One update with a default frame event, after the sprites were cleared and before the
        // images are purged.
        engine::FrameEvent still;
        m_gameScreen->update(still);
    }
    app->purgeImages();
    if (!Level::loadFromFile(path))
        return false;
    // A level without a player spawner is emptied again, so no half-usable level stays behind the
    // false result.
    if (!getPlayer()) {
        app->log("PlayController::loadLevel: %s has no player spawner\n", path.c_str());
        clearObjects();
        reportLoadFailure();
        return false;
    }
    if (m_gameScreen)
        m_gameScreen->renderMaze(&getDecos());
    GameServices* game = GameServices::instance();
    // The player state begins the level before the HUD reads the score from it.
    m_playerState->beginLevel(game ? game->getCurrentLevelMedal() : Medal::None);
    if (m_hud)
        m_hud->setScore(m_playerState->getScore());
    reserveEffectCells();
    return true;
}

// The effects' pools are built in play, often in the frame that fires them: their memory is made while the
// level loads, room for each of the level's and the creatures' effects once beside the two the start makes.
void PlayController::reserveEffectCells()
{
    Theme* theme = getTheme();
    if (!theme)
        return;
    size_t particles = Theme::effectParticles({ theme, getCreatureTheme() });
    for (const char* name : { "themeFx", "underFx" })
        if (const engine::ParticleSystemDef* definition = theme->getParticleEffectDef(name))
            particles += engine::ParticleSystem::poolParticles(*definition);
    engine::ParticleStream::reserveCells(particles);
}

// Needs a loaded level. It makes the theme's two standing effects, fetches the shrink sounds,
// resets the letter timer and the held directions, and last sets the intro state.
void PlayController::startLevel()
{
    m_laughTimer = 0.0f;
    Theme* theme = getTheme();
    if (theme) {
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("themeFx")) {
            // The old effect is flagged before its reference is replaced, or it would stay on its
            // layer.
            markForRemoval(m_themeFx.get());
            m_themeFx = fx;
            if (m_gameScreen)
                m_gameScreen->addToLayer(ScreenLayer::Effects, fx.get());
            fx->start();
        }
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("underFx")) {
            markForRemoval(m_underFx.get());
            m_underFx = fx;
            if (m_gameScreen)
                m_gameScreen->addToLayer(ScreenLayer::Under, fx.get());
            fx->start();
        }
        // The old voices are stopped before new ones take their place; a replaced voice that still
        // played could no longer be stopped from here.
        forgetShrinkLoops();
        // The assignment inside the condition is meant: without such a sound the member becomes
        // null, and the other loop methods test for that.
        if ((m_shrinkWarningLoop = theme->getSound("shrinkWarningLoop")))
            m_shrinkWarningLoop->setLoop(true);
        if ((m_shrinkLoop = theme->getSound("shrinkLoop")))
            m_shrinkLoop->setLoop(true);
    }
    restartLetterTimer();
    clearHeldDirections();
    if (isBonusLevel())
        m_flow.setState(new BonusIntroState(*this));
    else
        m_flow.setState(new LevelIntroState(*this));
}

// Starts the count at zero and draws a new random wait from the level's letter interval.
void PlayController::restartLetterTimer()
{
    m_lettersSpawned = 0;
    m_letterTimer = getLetterInterval().random();
}

void PlayController::update(engine::FrameEvent& event)
{
    if (m_gameScreen) {
        // While time is left the world jumps to a new random offset each frame, within the
        // amplitude on both axes. The time is taken off afterwards: with 0.05 left and 0.1 elapsed
        // this frame still shakes, and the next one sets the offset back to zero.
        if (m_shakeTime >= 0.0f) {
            const float a = m_shakeAmplitude;
            m_gameScreen->setWorldOffset(engine::Vec2 { engine::randomFloat(-a, a), engine::randomFloat(-a, a) });
        } else {
            m_gameScreen->setWorldOffset(engine::Vec2 { 0.0f, 0.0f });
        }
    }
    m_shakeTime -= event.elapsed;
    // The steering arrows surround the hero.
    if (m_steerCursor && m_hero)
        m_steerCursor->setPosition(m_hero->getPosition());
    // Cleared before the state runs, so hasChanged during the frame tells of a change made in this
    // frame and not of an earlier one.
    m_flow.clearChanged();
    m_flow.update(event);
}

// The longer time wins but the newest amplitude counts: with 0.8 left, a call with 0.3 and
// amplitude 10 shakes for 0.8 at 10.
void PlayController::shakeScreen(float seconds, float amplitude)
{
    m_shakeAmplitude = amplitude;
    m_shakeTime = std::max(m_shakeTime, seconds);
}

void PlayController::onCommand(const std::string& action)
{
    // A copy, because the command may destroy whatever owns the string passed in.
    const std::string command = action;
    if (command == "levelInterrupted")
        interruptPlay();
    // The state is held while it runs, since its command may set another state and so drop the
    // flow's reference to it. An interrupt is handled here first and then still reaches the state.
    const engine::Ref<PlayState> keep = m_flow.current();
    if (keep)
        keep->onCommand(command);
}

// Ends what would otherwise run on after play breaks off: the timer banner, the shrink sounds, the
// hero's effect and the shrink itself.
void PlayController::interruptPlay()
{
    m_startBoard.hideTimer();
    stopShrinkLoops();
    if (m_hero)
        m_hero->stopEffect();
    m_chainShrink = false;
}

void PlayController::stopShrinkLoops()
{
    if (m_shrinkLoop)
        m_shrinkLoop->stop();
    if (m_shrinkWarningLoop)
        m_shrinkWarningLoop->stop();
}

// Stopped before they are let go, because without the pointers nothing here could stop them.
void PlayController::forgetShrinkLoops()
{
    stopShrinkLoops();
    m_shrinkLoop = nullptr;
    m_shrinkWarningLoop = nullptr;
}

// The warning is silenced so that the two loops do not sound together.
void PlayController::startShrinkLoop()
{
    if (m_shrinkLoop)
        m_shrinkLoop->play();
    if (m_shrinkWarningLoop)
        m_shrinkWarningLoop->stop();
}

// Ends the shrink early and without the "shrinkOver" sound, which updateShrinkTimer plays when the
// time runs out. HeroSpawnWaitState calls it before the hero comes in.
void PlayController::endChainShrink()
{
    stopShrinkLoops();
    if (m_hero)
        m_hero->stopEffect();
    m_chainShrink = false;
}

// One frame of play; true when the level is complete and no state change came up in the frame.
// Timers, letters and steering run before the objects move, and collisions are tested on the
// places reached after that. If moving the objects changed the state, the collisions are skipped,
// as they belong to the play that was just left.
bool PlayController::runPlayFrame(engine::FrameEvent& event)
{
    addLevelTime(event.elapsed);
    updateShrinkTimer(event);
    m_laughTimer += event.elapsed;
    onFrame(event);
    spawnBonusLetters(event);
    steerWithMouse(event);
    updateObjects(event);
    if (m_flow.hasChanged())
        return false;
    testCollisions();
    return !m_flow.hasChanged() && isLevelComplete();
}

void PlayController::updateObjects(engine::FrameEvent& event)
{
    // The copy holds references, so an update may add or remove objects without upsetting the
    // walk. An object added during it gets its first update from the next call.
    const ObjectList copy = getObjects();
    for (const engine::Ref<GridObject>& object : copy)
        object->update(event);
    sweepDeadObjects();
}

// Takes a copy of its own, since the updates may have added objects. What dies in testCollisions
// stays in the lists until the sweep of a later updateObjects.
void PlayController::sweepDeadObjects()
{
    const ObjectList copy = getObjects();
    for (const engine::Ref<GridObject>& object : copy) {
        if (!object->isDead())
            continue;
        unfileObject(object.get());
        removeObject(object.get());
    }
}

void PlayController::updateFollowers(engine::FrameEvent& event)
{
    // A copy for the same reason as in updateObjects. Dead followers are not swept here.
    const ListOf<Follower> copy = m_followers;
    for (const engine::Ref<Follower>& follower : copy)
        follower->update(event);
}

void PlayController::updateShrinkTimer(engine::FrameEvent& event)
{
    if (!m_chainShrink) {
        // Repeated in each frame without a shrink, so the loops also fall silent when the flag was
        // cleared elsewhere.
        stopShrinkLoops();
        return;
    }
    m_shrinkTime -= event.elapsed;
    // The isPlaying test keeps the loop from being restarted each frame. With 3.05 left and 0.1
    // elapsed the time drops to 2.95 and the warning starts.
    if (m_shrinkTime < 3.0f && m_shrinkWarningLoop && !m_shrinkWarningLoop->isPlaying())
        m_shrinkWarningLoop->play();
    // The end: the closing sound plays, the hero's effect and both loops stop, and the flag is
    // cleared so that this runs once per shrink.
    if (m_shrinkTime < 0.0f) {
        if (Theme* theme = getTheme())
            theme->playSound("shrinkOver", 1.0f, 1.0f);
        if (m_hero)
            m_hero->stopEffect();
        stopShrinkLoops();
        m_chainShrink = false;
    }
}

// Tests the hero, then the followers, against what they can meet. The order is followers, homes,
// devices, warp holes, monsters and projectiles, and a later test sees what the callbacks of the
// earlier ones have changed.
void PlayController::testCollisions()
{
    HeroWimbit* hero = m_hero.get();
    if (!hero)
        return;
    // A callback may drop m_hero, so this reference keeps the hero alive to the end of the tests.
    const engine::Ref<HeroWimbit> keepHero = hero;
    // Lists are walked by position and re-measured at every step: a callback may add to them. The tests are
    // free of effects, cheapest first; an object is held by a reference only once it is met, for the
    // callback's sake.
    if (hero->canMove()) {
        // A hero that cannot move meets no followers; the tests further down do not ask for that.
        for (size_t i = 0; i < m_followers.size(); ++i) {
            Follower* follower = m_followers[i].get();
            if (!hero->collidesWith(*follower))
                continue;
            const engine::Ref<Follower> keep = follower;
            onHeroMeetsFollower(follower);
        }
    }
    // Two passes over the homes: the first lights every home from the chain before any is reached; the second
    // tells each home again right before its own test, so a home tested after an earlier home's arrival this
    // frame shows the chain as that arrival left it.
    for (size_t i = 0; i < m_homes.size(); ++i) {
        Home* home = m_homes[i].get();
        home->setActive(hero->hasColorInChain(home->getColor()));
    }
    for (size_t i = 0; i < m_homes.size(); ++i) {
        const engine::Ref<Home> home = m_homes[i];
        home->setActive(hero->hasColorInChain(home->getColor()));
        if (hero->collidesWith(*home))
            onHeroAtHome(home.get());
    }
    for (size_t i = 0; i < m_devices.size(); ++i) {
        Device* device = m_devices[i].get();
        if (!device->collidesWith(*hero))
            continue;
        const engine::Ref<Device> keep = device;
        device->onHeroTouch(hero);
    }
    for (size_t i = 0; i < m_warpHoles.size(); ++i) {
        const engine::Ref<WarpHole> hole = m_warpHoles[i];
        // A hole without a partner leads nowhere, so it is passed over for the hero and the
        // followers alike.
        if (!hole->getPartner())
            continue;
        if (hole->collidesWith(*hero))
            hero->warp(hole.get(), hole->getPartner());
        // The followers are warped one by one as they reach the hole themselves, not together with
        // the hero.
        for (size_t j = 0; j < m_followers.size(); ++j) {
            Follower* follower = m_followers[j].get();
            if (!hole->collidesWith(*follower))
                continue;
            const engine::Ref<Follower> keep = follower;
            follower->warp(hole.get(), hole->getPartner());
        }
    }
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        Monster* monster = m_monsters[i].get();
        if (!monster->collidesWith(*hero))
            continue;
        const engine::Ref<Monster> keep = monster;
        onHeroMeetsMonster(monster);
    }
    // A pass of its own, so the hero's meetings with all monsters are settled before any follower
    // is caught.
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        const engine::Ref<Monster> monster = m_monsters[i];
        if (!monster->canCatchFollowers())
            continue;
        for (size_t j = 0; j < m_followers.size(); ++j) {
            Follower* follower = m_followers[j].get();
            // A follower still in its cage cannot be caught, even when the monster overlaps it.
            if (!monster->collidesWith(*follower) || follower->isCaged())
                continue;
            const engine::Ref<Follower> keep = follower;
            onMonsterCatchesFollower(monster.get(), follower);
        }
    }
    for (size_t i = 0; i < m_projectiles.size(); ++i) {
        const engine::Ref<Projectile> projectile = m_projectiles[i];
        if (hero->collidesWith(*projectile)) {
            projectile->onHitHero(hero);
            // A projectile that hit the hero is not tested against the followers in the same
            // frame.
            continue;
        }
        for (size_t j = 0; j < m_followers.size(); ++j) {
            Follower* follower = m_followers[j].get();
            // Caged followers are spared here as well, as they are from the monsters.
            if (!projectile->collidesWith(*follower) || follower->isCaged())
                continue;
            const engine::Ref<Follower> keep = follower;
            projectile->onHitFollower(follower);
        }
    }
}

void PlayController::spawnHero()
{
    // The old hero gives up its game view before the reference to it is replaced.
    if (m_hero)
        m_hero->detachGameView();
    m_hero = new HeroWimbit(this);
    addObject(m_hero.get());
}

// Makes the hero on the first call after the objects were cleared and reuses it later. The result
// tells the two apart, and HeroSpawnWaitState runs the countdown just for a new hero.
bool PlayController::bringInHero()
{
    const bool made = !m_hero;
    if (made) {
        spawnHero();
        // With the new hero added, setLevel is called on the whole object list; the copy keeps the
        // walk steady if a call changes that list.
        const ObjectList objects = getObjects();
        for (const engine::Ref<GridObject>& object : objects)
            object->setLevel(this);
    }
    GridObject* spawner = getPlayer();
    // Without a spawner the hero starts at cell (0, 0).
    m_hero->spawn(this, spawner ? spawner->getCell() : engine::Point { 0, 0 });
    return made;
}

// Makes an ordinary follower whatever the cage's type is; the bonus round passes over special
// cages itself before it calls this.
GridObject* PlayController::spawnFollower(GridObject* cage, float spawnTime)
{
    return startInCage(*this, makeFollower(this, CageType::Ordinary), cage, spawnTime);
}

// Null for an ordinary cage or for an object that is not a cage, so the caller moves on to the
// next one.
GridObject* PlayController::spawnSpecialFollower(GridObject* cage, float spawnTime)
{
    auto* spawner = dynamic_cast<CageSpawner*>(cage);
    const CageType type = spawner ? spawner->getType() : CageType::Ordinary;
    if (!isSpecialCage(type))
        return nullptr;
    return startInCage(*this, makeFollower(this, type), cage, spawnTime);
}

// The spawner names the monster's class and type. An unknown class or one that is no monster is
// logged and gives null, which makes the spawning step go on to the next spawner, so one bad entry
// does not stop the level.
GridObject* PlayController::spawnMonster(GridObject* spawner)
{
    auto* source = dynamic_cast<MonsterSource*>(spawner);
    if (!source)
        return nullptr;
    const std::string aiClass = source->getAiClass();
    // Holds the new object until addObject has put it in the lists, and lets it go on the early
    // returns.
    engine::Ref<GridObject> made;
    try {
        made = ObjectFactory::create(aiClass, this);
    } catch (const engine::Exception& error) {
        engine::getApp()->log("PlayController: %s; the spawner is skipped\n", error.what());
        return nullptr;
    }
    auto* monster = dynamic_cast<Monster*>(made.get());
    if (!monster) {
        engine::getApp()->log("PlayController: %s is no monster; the spawner is skipped\n", aiClass.c_str());
        return nullptr;
    }
    // init runs before the monster joins the level, spawnAt after it is filed and has its game
    // view.
    monster->init(source->getMonsterType(), this);
    addObject(monster);
    monster->spawnAt(this, spawner, true);
    return monster;
}

// The partner is the first other hole with the same id: with ids 2, 5, 2 the first and third holes
// find each other and the second gets null.
WarpHole* PlayController::findWarpPartner(const WarpHole& hole)
{
    for (const engine::Ref<WarpHole>& other : m_warpHoles) {
        if (other.get() != &hole && other->getId() == hole.getId())
            return other.get();
    }
    return nullptr;
}

// Holes without a partner count as well, although testCollisions passes them over.
bool PlayController::isOnWarpHole(const GridObject& object) const
{
    for (const engine::Ref<WarpHole>& hole : m_warpHoles)
        if (hole->collidesWith(object))
            return true;
    return false;
}

} // namespace game
