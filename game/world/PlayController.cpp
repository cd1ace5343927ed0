/*
 * Runs one level from loading to rating. Objects are filed by kind into lists as they are added,
 * and the collision, scoring and completion code works from these lists. Frames, keys, buttons and
 * commands go to the current play state in m_flow, which update feeds without itself moving
 * objects or testing collisions. Outcomes such as a lost hero or a shrinking chain are expressed
 * as a change of that state. Score is added to the player state at once and reaches the HUD later,
 * when a flying splat arrives. Chain links are cut before the lists are emptied.
 */
#include "game/world/PlayController.h"

#include <algorithm>
#include <cstdlib>

#include "engine/audio/SoundHandle.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "engine/ui/SlideFader.h"
#include "game/creatures/FollowWimbit.h"
#include "game/creatures/Follower.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/creatures/MonsterClasses.h"
#include "game/world/CageSpawner.h"
#include "game/world/Device.h"
#include "game/world/GameServices.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Home.h"
#include "game/world/MonsterSource.h"
#include "game/world/ObjectFactory.h"
#include "game/world/PlayStates.h"
#include "game/world/Projectile.h"

namespace game {

namespace {

// What a score splat carries to the HUD when it has flown there.
class SplatAward : public engine::Object {
public:
    SplatAward(int32_t points, GameHud* hud)
        : m_points(points)
        , m_hud(hud)
    {
    }

    static void arrive(engine::Object* data)
    {
        // The cast gives null for null data or for an object of another class, and such an arrival
        // adds nothing.
        auto* award = dynamic_cast<SplatAward*>(data);
        if (award && award->m_hud)
            award->m_hud->addToScore(award->m_points);
    }

private:
    int32_t m_points;
    // A counted reference, so the HUD stays alive while a splat is still in flight, even if the
    // controller has dropped it meanwhile.
    engine::Ref<GameHud> m_hud;
};

// Only sets a flag, unlike takeOffScreen, which unlinks the component from its parent at once.
// Null is accepted, so callers can pass the pointer of an empty reference.
void markForRemoval(engine::Component* component)
{
    if (component)
        component->setOwnFlags(engine::Component::Delete);
}

void takeOffScreen(engine::Component* component)
{
    if (component && component->getParent())
        component->getParent()->removeChild(component);
}

// Gives null both for an empty reference and for an object of another class, so the result has to
// be tested before use.
template <typename T>
T* as(const engine::Ref<GridObject>& object)
{
    return dynamic_cast<T*>(object.get());
}

// Drops each reference the list holds to the object and does nothing if there is none. A caller
// that goes on using the object must hold a reference of its own, since the list's may have been
// the last.
void eraseFrom(PlayController::ObjectList& list, GridObject* object)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                   [object](const engine::Ref<GridObject>& held) { return held.get() == object; }),
        list.end());
}

float distance(const engine::Vec2& a, const engine::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

PlayController::PlayController(GameScreen* screen)
    : m_gameScreen(screen)
{
    // The registrations come first in the constructor, so they are in place before loadLevel can
    // be called on this controller.
    registerGridObjectReaders();
    FollowWimbit::registerClasses();
    registerMonsterClasses();
    setMaze(new Maze());
    if (m_gameScreen) {
        // The screen gets the maze that was set just above, so both work on the same one; swapping
        // the two steps would hand it the wrong maze.
        m_gameScreen->setMaze(getMaze());
        m_gameScreen->actionSignal.connect(this, &PlayController::onCommand);
    }
    m_playerState = new PlayerState();
    m_playerState->reset();
}

PlayController::~PlayController()
{
    // The links go first, while the followers are still held by the lists and can be reached.
    unlinkChain();
    // The HUD reads the controller while it is on the screen: it leaves with it.
    takeOffScreen(m_hud.get());
    markForRemoval(m_normalStartScreen.get());
    markForRemoval(m_bonusStartScreen.get());
    markForRemoval(m_centreText.get());
    markForRemoval(m_themeFx.get());
    markForRemoval(m_underFx.get());
    markForRemoval(m_bonusTimer.get());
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

// The level takes the object first, then it gets its view, then it is filed by kind. Special
// followers and colour changers go into two lists, so the passes over followers and devices cover
// them too. An object of a kind without a case is held by the level alone. A case added here needs
// its counterpart in unfileObject, or a dead object would stay in its list.
void PlayController::addObject(GridObject* object)
{
    if (!object)
        return;
    Level::addObject(object);
    object->attachGameView(m_gameScreen.get());
    switch (object->getKindRecord().kind) {
    case KindPlayerSpawner:
        setPlayer(object);
        break;
    case KindFollower:
        m_followers.emplace_back(object);
        break;
    case KindSpecialFollower:
        m_followers.emplace_back(object);
        m_specialFollowers.emplace_back(object);
        break;
    case KindHome:
        m_homes.emplace_back(object);
        break;
    case KindMonster:
        m_monsters.emplace_back(object);
        break;
    case KindMonsterSpawner:
        m_monsterSpawners.emplace_back(object);
        break;
    case KindCageSpawner:
        m_cageSpawners.emplace_back(object);
        break;
    case KindDevice:
        m_devices.emplace_back(object);
        break;
    case KindColorChanger:
        m_devices.emplace_back(object);
        m_colorChangers.emplace_back(object);
        break;
    case KindProjectile:
        m_projectiles.emplace_back(object);
        break;
    case KindWarpHole:
        m_warpHoles.emplace_back(object);
        break;
    default:
        break;
    }
}

// Undoes the filing of addObject, case by case. It leaves the level's own object list alone;
// sweepDeadObjects calls removeObject for that as a second step.
void PlayController::unfileObject(GridObject* object)
{
    switch (object->getKindRecord().kind) {
    case KindPlayerSpawner:
        // Compared first, so that unfiling an older spawner does not clear a player spawner set
        // after it.
        if (getPlayer() == object)
            setPlayer(nullptr);
        break;
    case KindFollower:
        eraseFrom(m_followers, object);
        break;
    case KindSpecialFollower:
        eraseFrom(m_followers, object);
        eraseFrom(m_specialFollowers, object);
        break;
    case KindHome:
        eraseFrom(m_homes, object);
        break;
    case KindMonster:
        eraseFrom(m_monsters, object);
        break;
    case KindMonsterSpawner:
        eraseFrom(m_monsterSpawners, object);
        break;
    case KindCageSpawner:
        eraseFrom(m_cageSpawners, object);
        break;
    case KindDevice:
        eraseFrom(m_devices, object);
        break;
    case KindColorChanger:
        eraseFrom(m_devices, object);
        eraseFrom(m_colorChangers, object);
        break;
    case KindProjectile:
        eraseFrom(m_projectiles, object);
        break;
    case KindWarpHole:
        eraseFrom(m_warpHoles, object);
        break;
    default:
        break;
    }
}

// Cuts the hero's chain and then both links of every filed follower, including those that were not
// in the chain. After this no follower points at another, so they can be released in whatever
// order the lists are cleared.
void PlayController::unlinkChain()
{
    if (m_hero)
        m_hero->detachChain();
    for (const engine::Ref<GridObject>& object : m_followers) {
        if (auto* follower = as<Creature>(object)) {
            follower->setLeader(nullptr);
            follower->setFollower(nullptr);
        }
    }
}

void PlayController::clearObjects()
{
    // Has to run before m_hero is reset and the lists are emptied, because it finds the creatures
    // through them.
    unlinkChain();
    if (m_hero)
        m_hero->detachGameView();
    m_hero.reset();
    for (ObjectList* list : { &m_cageSpawners, &m_followers, &m_homes, &m_monsterSpawners, &m_monsters,
             &m_specialFollowers, &m_devices, &m_projectiles, &m_warpHoles, &m_colorChangers })
        list->clear();
    markForRemoval(m_themeFx.get());
    markForRemoval(m_underFx.get());
    markForRemoval(m_centreText.get());
    m_themeFx.reset();
    m_underFx.reset();
    m_centreText.reset();
    // The level's own list goes last, after the controller has let go of its references, effects
    // and centre text.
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

bool PlayController::loadLevel(const std::string& path)
{
    m_levelTime = 0.0f;
    // The idle state takes over before anything is released, so the state of the old level is no
    // longer current while its objects disappear.
    m_flow.setState(new PlayIdleState(*this));
    clearObjects();
    removeAllDecos();
    engine::App* app = engine::getApp();
    if (m_gameScreen) {
        m_gameScreen->clearMazeSprites();
        engine::FrameEvent still;
        m_gameScreen->update(still);
    }
    app->purgeImages();
    // The old level is already gone at this point. A failed load therefore leaves the controller
    // idle and does not bring the former level back.
    if (!Level::loadFromFile(path))
        return false;
    // A level cannot be played without a player spawner, so whatever was read is cleared again and
    // the load counts as failed.
    if (!getPlayer()) {
        app->log("PlayController::loadLevel: %s has no player spawner\n", path.c_str());
        clearObjects();
        return false;
    }
    if (m_gameScreen)
        m_gameScreen->renderMaze(&getDecos());
    GameServices* game = GameServices::instance();
    // Without game services the level begins with medal 0. The HUD score is set afterwards, so it
    // shows the player state as beginLevel left it.
    m_playerState->beginLevel(game ? game->getCurrentLevelMedal() : 0);
    if (m_hud)
        m_hud->setScore(m_playerState->getScore());
    return true;
}

// Can be called again: the former HUD is taken off the screen and the former splat factory is
// marked for removal before new ones take their place. The screen is optional; without it both are
// built but not added to a layer.
void PlayController::createHud(const std::string& layout)
{
    if (m_hud) {
        takeOffScreen(m_hud.get());
        m_hud.reset();
    }
    engine::Ref<GameHud> hud = new GameHud();
    hud->bindLayout(layout, this);
    m_hud = hud;
    if (m_gameScreen) {
        m_gameScreen->addToLayer(9, m_hud.get());
        // HUD actions go to the screen, and the controller in turn listens to the screen's
        // actionSignal, which the constructor connected to onCommand.
        m_hud->actionSignal.connect(m_gameScreen.get(), &GameScreen::onCommand);
    }
    markForRemoval(m_splats.get());
    m_splats = new engine::SplatFactory();
    m_splats->loadDefinitions("res/splats/scoreSplats.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(10, m_splats.get());
}

void PlayController::buildStartScreens()
{
    buildBonusStartScreen();
    buildNormalStartScreen();
}

void PlayController::buildNormalStartScreen()
{
    markForRemoval(m_normalStartScreen.get());
    m_normalStartScreen = new engine::TransitionScreen();
    engine::Ref<engine::SlideFader> slide = new engine::SlideFader(0.6f);
    slide->setPath(engine::Vec2 { 0.0f, 100.0f }, engine::Vec2 { 0.0f, 0.0f });
    // One fader object serves as both transitions, so a change to its path or its 0.6 duration
    // affects coming and going alike.
    m_normalStartScreen->setTransitions(slide.get(), slide.get());
    m_normalStartScreen->loadLayout("res/screenLayouts/levelStartNormal.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(11, m_normalStartScreen.get());
    m_normalStartScreen->resetTransition();
    if (m_bonusStartScreen)
        m_bonusStartScreen->setVisible(false);
}

// Builds the bonus screen hidden, and with it the timer banner. The layout supplies the two ends
// of the banner's flight through the components timerTextStart and timerTextEnd, so it must be
// loaded before their positions are asked for.
void PlayController::buildBonusStartScreen()
{
    markForRemoval(m_bonusStartScreen.get());
    m_bonusStartScreen = new engine::TransitionScreen();
    m_bonusStartScreen->setTransitions(new engine::AlphaFader(0.1f), new engine::AlphaFader(0.15f));
    m_bonusStartScreen->loadLayout("res/screenLayouts/levelStartNormalBonus.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(11, m_bonusStartScreen.get());
    m_bonusStartScreen->resetTransition();
    m_bonusStartScreen->setVisible(false);

    // A layout that lacks the named component does not stop the build; the point 320, 240 stands
    // in for it.
    auto positionOf = [this](const char* name) {
        engine::Component* component = m_bonusStartScreen->getComponent(name);
        return component ? component->getPosition() : engine::Vec2 { 320.0f, 240.0f };
    };
    const engine::Vec2 start = positionOf("timerTextStart");
    const engine::Vec2 end = positionOf("timerTextEnd");
    markForRemoval(m_bonusTimer.get());
    m_bonusTimer = new PopupBanner();
    m_bonusTimer->addEnterAlphaKey(0.0f, 1.0f);
    m_bonusTimer->addEnterPositionKey(0.0f, start);
    // The timer stays at scale 0 until 0.4, grows to 1.2 by 0.5 and settles at 1 by 0.55, which
    // makes it pop up after a short wait.
    m_bonusTimer->addEnterScaleKey(0.0f, 0.0f);
    m_bonusTimer->addEnterScaleKey(0.4f, 0.0f);
    m_bonusTimer->addEnterScaleKey(0.5f, 1.2f);
    m_bonusTimer->addEnterScaleKey(0.55f, 1.0f);
    // On leaving, the timer travels from its start point to its end point in 0.5 while it shrinks
    // to half size. The leave keys begin with the values the enter keys end with, so there is no
    // jump between the two.
    m_bonusTimer->addLeavePositionKey(0.0f, start);
    PopupBanner::Easing easeIn;
    easeIn.easeInTime = 0.5f;
    easeIn.easeInSpeed = 3.0f;
    m_bonusTimer->addLeavePositionKey(0.5f, end, easeIn);
    m_bonusTimer->addLeaveScaleKey(0.0f, 1.0f);
    m_bonusTimer->addLeaveScaleKey(0.5f, 0.5f);
    m_bonusTimer->addLeaveAlphaKey(0.0f, 1.0f);
    m_bonusTimer->reset(false);
    m_bonusTimerText = new engine::TextItem();
    GameServices* game = GameServices::instance();
    Theme* base = game ? game->getBaseTheme() : nullptr;
    // The font is optional: without game services, a base theme or this font, the text item keeps
    // the font it was made with.
    if (engine::Font* font = base ? base->getFont("levelClearFont") : nullptr)
        m_bonusTimerText->setFont(font);
    m_bonusTimerText->setXAlign(1);
    m_bonusTimerText->setText("999");
    m_bonusTimer->addChild(m_bonusTimerText.get());
    if (m_gameScreen)
        m_gameScreen->addToLayer(11, m_bonusTimer.get());
    m_bonusTimer->setVisible(false);
}

void PlayController::removeHud()
{
    if (!m_hud)
        return;
    // Empties the whole layer, so other components placed on layer 9 go together with the HUD.
    if (m_gameScreen)
        if (engine::Container* layer = m_gameScreen->getLayer(9))
            layer->removeAllChildren();
    m_hud.reset();
}

void PlayController::removeStartScreens()
{
    markForRemoval(m_normalStartScreen.get());
    markForRemoval(m_bonusStartScreen.get());
    m_normalStartScreen.reset();
    m_bonusStartScreen.reset();
    // This further reference is dropped as well, so the controller holds on to no start screen
    // after the call.
    m_startScreen.reset();
}

// Goes further than removeHud: the timer, the splats and the start screens leave too. It takes
// only the HUD itself from its parent, so other components on that layer remain.
void PlayController::detachHudParts()
{
    takeOffScreen(m_hud.get());
    markForRemoval(m_bonusTimer.get());
    markForRemoval(m_splats.get());
    m_hud.reset();
    m_bonusTimer.reset();
    m_bonusTimerText.reset();
    m_splats.reset();
    removeStartScreens();
}

// The factor never drops below 1: 2.5 is kept, while 0.5 or a negative value becomes 1.
void PlayController::setSpeed(float factor)
{
    m_speed = factor > 1.0f ? factor : 1.0f;
}

// The former text is marked for removal before the new one replaces it. Null just takes the text
// away.
void PlayController::setCentreText(engine::TextItem* text)
{
    markForRemoval(m_centreText.get());
    m_centreText = text;
}

// Prepares effects, sounds, the letter timer and the held keys first and sets the intro state
// last, so that the state starts on a level that is ready.
void PlayController::startLevel()
{
    m_laughTimer = 0.0f;
    Theme* theme = getTheme();
    if (theme) {
        // A running effect is replaced only if the theme supplies a new one; otherwise the present
        // one is left as it is.
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("themeFx")) {
            markForRemoval(m_themeFx.get());
            m_themeFx = fx;
            if (m_gameScreen)
                m_gameScreen->addToLayer(8, fx.get());
            fx->start();
        }
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("underFx")) {
            markForRemoval(m_underFx.get());
            m_underFx = fx;
            if (m_gameScreen)
                m_gameScreen->addToLayer(1, fx.get());
            fx->start();
        }
        // Former voices are stopped and dropped before new ones are fetched, so a loop the new
        // theme lacks ends up null and is skipped wherever it would be played.
        forgetShrinkLoops();
        if ((m_shrinkWarningLoop = theme->getSound("shrinkWarningLoop")))
            m_shrinkWarningLoop->setLoop(true);
        if ((m_shrinkLoop = theme->getSound("shrinkLoop")))
            m_shrinkLoop->setLoop(true);
    }
    restartLetterTimer();
    // Starts without held directions, so a key whose release was missed before the level cannot
    // steer the hero.
    clearHeldDirections();
    if (isBonusLevel())
        m_flow.setState(new BonusIntroState(*this));
    else
        m_flow.setState(new LevelIntroState(*this));
}

// The count of spawned letters starts over, and the wait for the next letter is drawn anew from
// the level's interval.
void PlayController::restartLetterTimer()
{
    m_lettersSpawned = 0;
    m_letterTimer = getLetterInterval().random();
}

void PlayController::update(engine::FrameEvent& event)
{
    if (m_gameScreen) {
        // Each frame draws a fresh offset while time is left. With an amplitude of 2 both
        // coordinates lie between -2 and 2. Once the time is below zero the offset returns to
        // zero, so the world does not stay displaced.
        if (m_shakeTime >= 0.0f) {
            const float a = m_shakeAmplitude;
            m_gameScreen->setWorldOffset(engine::Vec2 { engine::randomFloat(-a, a), engine::randomFloat(-a, a) });
        } else {
            m_gameScreen->setWorldOffset(engine::Vec2 { 0.0f, 0.0f });
        }
    }
    // Goes on falling below zero when nothing shakes. This does no harm to the next shake, because
    // shakeScreen takes the larger of the remaining and the requested time.
    m_shakeTime -= event.elapsed;
    // The steering arrows surround the hero.
    if (m_steerCursor && m_hero)
        m_steerCursor->setPosition(m_hero->getPosition());
    m_flow.clearChanged();
    m_flow.update(event);
}

void PlayController::shakeScreen(float seconds, float amplitude)
{
    m_shakeAmplitude = amplitude;
    m_shakeTime = std::max(m_shakeTime, seconds);
}

void PlayController::onCommand(const std::string& action)
{
    // Works on a copy, because the handlers may destroy whatever owns the string behind the
    // reference.
    const std::string command = action;
    if (command == "levelInterrupted")
        interruptPlay();
    // Holds the state during the call, since a command may replace the current state while its own
    // method is still running. The key and button handlers take a reference for the same reason.
    // An interruption has already silenced the loops and ended the shrink when the state hears of
    // it.
    const engine::Ref<PlayState> keep = m_flow.current();
    if (keep)
        keep->onCommand(command);
}

void PlayController::interruptPlay()
{
    if (m_bonusTimer)
        m_bonusTimer->setVisible(false);
    stopShrinkLoops();
    if (m_hero)
        m_hero->stopEffect();
    // With the flag down, updateShrinkTimer no longer counts and keeps the loops stopped.
    m_chainShrink = false;
}

void PlayController::stopShrinkLoops()
{
    if (m_shrinkLoop)
        m_shrinkLoop->stop();
    if (m_shrinkWarningLoop)
        m_shrinkWarningLoop->stop();
}

// Stops the voices before letting them go; once the pointers are null, nothing here could stop
// them any more.
void PlayController::forgetShrinkLoops()
{
    stopShrinkLoops();
    m_shrinkLoop = nullptr;
    m_shrinkWarningLoop = nullptr;
}

// The main loop and the warning loop do not sound together: starting this one silences the other.
void PlayController::startShrinkLoop()
{
    if (m_shrinkLoop)
        m_shrinkLoop->play();
    if (m_shrinkWarningLoop)
        m_shrinkWarningLoop->stop();
}

// Ends the shrink early and without the shrinkOver sound, which belongs to a timer that has run
// out.
void PlayController::endChainShrink()
{
    stopShrinkLoops();
    if (m_hero)
        m_hero->stopEffect();
    m_chainShrink = false;
}

void PlayController::onKeyDown(int32_t key)
{
    const engine::Ref<PlayState> state = m_flow.current();
    if (!state)
        return;
    // A state that does not accept the pause keys receives every key itself, including 27 and 80.
    // For the other states these two are turned into a pause and never reach keyDown.
    if (!state->acceptsPauseKeys()) {
        state->keyDown(key);
        return;
    }
    if (key == 27 || key == 80) {
        handlePauseKeys();
        return;
    }
    state->keyDown(key);
}

void PlayController::onKeyUp(int32_t key)
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->keyUp(key);
}

void PlayController::onLeftButtonDown()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->leftButtonDown();
}

void PlayController::onLeftButtonUp()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->leftButtonUp();
}

void PlayController::onRightButtonDown()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->rightButtonDown();
}

// Pausing goes out as an action on the screen's signal, so this controller's onCommand, connected
// to the same signal, is called with it too.
void PlayController::handlePauseKeys()
{
    if (m_gameScreen)
        m_gameScreen->actionSignal.fire("gamePause");
}

namespace {

// The key codes 37 to 40 stand for west, north, east and south. The -1 for other keys lets the
// callers ignore them.
int32_t directionOfKey(int32_t key)
{
    switch (key) {
    case 37:
        return Direction::West;
    case 38:
        return Direction::North;
    case 39:
        return Direction::East;
    case 40:
        return Direction::South;
    default:
        return -1;
    }
}

} // namespace

// Keeps two records of a press: a flag for quick questions and a list that preserves the order of
// pressing, with the latest at the end. If north is pressed while east is held, the list is east,
// north.
void PlayController::pressDirection(int32_t key)
{
    const int32_t direction = directionOfKey(key);
    if (direction < 0)
        return;
    m_heldFlags[static_cast<size_t>(direction)] = true;
    m_heldDirections.push_back(direction);
}

void PlayController::releaseDirection(int32_t key)
{
    const int32_t direction = directionOfKey(key);
    if (direction < 0)
        return;
    // Removes all entries of the direction, not just one, because a repeated key down without a
    // release in between appends it again.
    m_heldDirections.erase(
        std::remove(m_heldDirections.begin(), m_heldDirections.end(), direction), m_heldDirections.end());
    m_heldFlags[static_cast<size_t>(direction)] = false;
}

void PlayController::clearHeldDirections()
{
    // Swapping with an empty vector also gives back the storage, which clear alone need not do.
    std::vector<int32_t>().swap(m_heldDirections);
    m_heldFlags.fill(false);
}

bool PlayController::isDirectionHeld(int32_t direction) const
{
    // The range is tested before the index is used, so -1 or 4 simply counts as not held.
    return direction >= 0 && direction < 4 && m_heldFlags[static_cast<size_t>(direction)];
}

void PlayController::sendToGame(const std::string& action)
{
    if (GameServices* game = GameServices::instance())
        game->onCommand(action);
}

// Updates from a copy, because an object may add or remove others during its update. Objects added
// in this pass wait for the next one, and the copied references keep removed ones alive until it
// ends. The dead are swept only after all have been updated.
void PlayController::updateObjects(engine::FrameEvent& event)
{
    const ObjectList copy = getObjects();
    for (const engine::Ref<GridObject>& object : copy)
        object->update(event);
    sweepDeadObjects();
}

void PlayController::sweepDeadObjects()
{
    const ObjectList copy = getObjects();
    for (const engine::Ref<GridObject>& object : copy) {
        if (!object->isDead())
            continue;
        // The object leaves the lists by kind first and the level second. The copy still holds a
        // reference, so it remains valid through both steps.
        unfileObject(object.get());
        removeObject(object.get());
    }
}

// Updates the followers alone, again from a copy, and sweeps nothing: dead ones stay filed until
// sweepDeadObjects runs.
void PlayController::updateFollowers(engine::FrameEvent& event)
{
    const ObjectList copy = m_followers;
    for (const engine::Ref<GridObject>& follower : copy)
        follower->update(event);
}

// Counts down the time set by startChainShrink. Starting from 25, the warning loop begins once
// less than 3 is left, that is after 22 have elapsed, and the shrink ends below 0. While no shrink
// is on, each call makes sure that both loops are silent.
void PlayController::updateShrinkTimer(engine::FrameEvent& event)
{
    if (!m_chainShrink) {
        stopShrinkLoops();
        return;
    }
    m_shrinkTime -= event.elapsed;
    // Asks whether the loop already plays, since this condition holds in every frame of the last
    // stretch and would otherwise start it over each time.
    if (m_shrinkTime < 3.0f && m_shrinkWarningLoop && !m_shrinkWarningLoop->isPlaying())
        m_shrinkWarningLoop->play();
    if (m_shrinkTime < 0.0f) {
        if (Theme* theme = getTheme())
            theme->playSound("shrinkOver", 1.0f, 1.0f);
        if (m_hero)
            m_hero->stopEffect();
        stopShrinkLoops();
        m_chainShrink = false;
    }
}

// Runs the tests in a fixed order: followers, homes, devices, warp holes, monsters, then
// projectiles. Later tests see what earlier ones caused, for example a chain that was delivered at
// a home before a monster could catch its members.
void PlayController::testCollisions()
{
    HeroWimbit* hero = m_hero.get();
    if (!hero)
        return;
    // A callback may put another hero in m_hero or drop it; this reference keeps the one being
    // tested alive to the end.
    const engine::Ref<HeroWimbit> keepHero = hero;
    // Lists are walked by position and re-measured at every step: a callback may add to them.
    if (hero->canMove()) {
        for (size_t i = 0; i < m_followers.size(); ++i) {
            // The reference is copied out of the list, because a callback that adds to the list
            // can move its storage while the object is in use.
            const engine::Ref<GridObject> follower = m_followers[i];
            if (hero->collidesWith(*follower))
                onHeroMeetsFollower(follower.get());
        }
    }
    // Sets every home by the hero's chain before a visit can change that chain.
    for (size_t i = 0; i < m_homes.size(); ++i) {
        if (auto* home = as<Home>(m_homes[i]))
            home->setActive(hero->hasColorInChain(home->getColor()));
    }
    for (size_t i = 0; i < m_homes.size(); ++i) {
        const engine::Ref<GridObject> object = m_homes[i];
        auto* home = dynamic_cast<Home*>(object.get());
        if (!home)
            continue;
        // Asked again just before the test, because a visit to an earlier home in this loop may
        // have changed the colours in the chain.
        home->setActive(hero->hasColorInChain(home->getColor()));
        if (hero->collidesWith(*home))
            onHeroAtHome(home);
    }
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const engine::Ref<GridObject> object = m_devices[i];
        auto* device = dynamic_cast<Device*>(object.get());
        if (device && device->collidesWith(*hero))
            device->onHeroTouch(hero);
    }
    for (size_t i = 0; i < m_warpHoles.size(); ++i) {
        const engine::Ref<GridObject> object = m_warpHoles[i];
        auto* hole = dynamic_cast<WarpHole*>(object.get());
        // A hole without a partner leads nowhere and is skipped for the hero and the followers
        // alike.
        if (!hole || !hole->getPartner())
            continue;
        if (hole->collidesWith(*hero))
            hero->warp(hole, hole->getPartner());
        // Followers are tested one by one, so members of a chain warp as each of them reaches the
        // hole and not together with the hero.
        for (size_t j = 0; j < m_followers.size(); ++j) {
            const engine::Ref<GridObject> follower = m_followers[j];
            if (hole->collidesWith(*follower))
                if (auto* member = dynamic_cast<Follower*>(follower.get()))
                    member->warp(hole, hole->getPartner());
        }
    }
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        const engine::Ref<GridObject> monster = m_monsters[i];
        if (monster->collidesWith(*hero))
            onHeroMeetsMonster(monster.get());
    }
    for (size_t i = 0; i < m_monsters.size(); ++i) {
        const engine::Ref<GridObject> object = m_monsters[i];
        auto* monster = dynamic_cast<Monster*>(object.get());
        if (!monster || !monster->canCatchFollowers())
            continue;
        for (size_t j = 0; j < m_followers.size(); ++j) {
            const engine::Ref<GridObject> follower = m_followers[j];
            auto* member = dynamic_cast<Follower*>(follower.get());
            // Caged followers are out of reach for monsters, and the same test spares them from
            // projectiles below.
            if (member && !member->isCaged() && monster->collidesWith(*member))
                onMonsterCatchesFollower(monster, member);
        }
    }
    for (size_t i = 0; i < m_projectiles.size(); ++i) {
        const engine::Ref<GridObject> object = m_projectiles[i];
        auto* projectile = dynamic_cast<Projectile*>(object.get());
        if (!projectile)
            continue;
        // A projectile that hits the hero is done for this frame and is not tested against the
        // followers. One that misses him may hit several followers, as the loop below does not
        // stop at the first.
        if (hero->collidesWith(*projectile)) {
            projectile->onHitHero(hero);
            continue;
        }
        for (size_t j = 0; j < m_followers.size(); ++j) {
            const engine::Ref<GridObject> follower = m_followers[j];
            auto* member = dynamic_cast<Follower*>(follower.get());
            if (member && !member->isCaged() && projectile->collidesWith(*member))
                projectile->onHitFollower(member);
        }
    }
}

void PlayController::onHeroMeetsFollower(GridObject* follower)
{
    if (auto* member = dynamic_cast<Follower*>(follower))
        member->touchedByHero(m_hero.get());
}

// Scores the chain at a home of one colour. Neighbouring members of that colour form a run, and
// each run counts by itself. For red, red, blue, red at a red home, the first run gives 2 times
// 200 and the last 1 times 100, 500 in all, while the blue member is not freed.
void PlayController::onHeroAtHome(GridObject* home)
{
    auto* target = dynamic_cast<Home*>(home);
    if (!target || !m_hero)
        return;
    const int32_t color = target->getColor();
    std::vector<Creature*> run;
    // Each of the n members earns n times 100, so a run is worth n squared times 100: three give
    // 900, where three single ones would give 300. A combo splat appears from two members up, at
    // index n / 2, which is the second of two or three. Clearing the run at the end readies it for
    // the next one.
    auto scoreRun = [&]() {
        m_playerState->recordChain(color, static_cast<int32_t>(run.size()));
        const int32_t n = static_cast<int32_t>(run.size());
        for (int32_t i = 0; i < n; ++i) {
            Creature* member = run[static_cast<size_t>(i)];
            member->requestFree(0.0f, i, n);
            showScoreSplat(n * 100, member->getPosition(), member->getColor());
        }
        if (n > 1) {
            const Creature* middle = run[static_cast<size_t>(n / 2)];
            showComboSplat(n, middle->getPosition(), middle->getColor());
        }
        run.clear();
    };
    // During the walk scoreRun frees only members already passed, never the one at hand, so the
    // next link is read from a creature that has not been asked to go.
    for (Creature* member = m_hero->getFollower(); member; member = member->getFollower()) {
        if (member->getColor() == color) {
            run.push_back(member);
        } else {
            scoreRun();
        }
    }
    // A run that reaches the end of the chain has no other colour after it to close it, so it is
    // scored here.
    scoreRun();
}

void PlayController::onHeroMeetsMonster(GridObject* object)
{
    auto* monster = dynamic_cast<Monster*>(object);
    if (!monster || !m_hero)
        return;
    // The zapper is asked first: while it is active the monster is zapped, and the hero cannot be
    // killed by this touch even if he is vulnerable.
    if (m_hero->isZapperActive())
        monster->zap();
    else if (m_hero->isVulnerable() && monster->isHarmful())
        killHeroByMonster(monster);
}

void PlayController::onMonsterCatchesFollower(GridObject*, GridObject* follower)
{
    auto* member = dynamic_cast<Creature*>(follower);
    // A follower on a warp hole cannot be caught.
    if (!member || isOnWarpHole(*member))
        return;
    // While the zapper is active, a follower without a leader is left alone; one that has a leader
    // can still be caught.
    if (m_hero && m_hero->isZapperActive() && !member->getLeader())
        return;
    // The laugh needs more than 4.5 on the timer and then a random draw below 40. Only a laugh
    // resets the timer, so a failed draw leaves the next catch free to try again. The chain breaks
    // either way.
    if (m_laughTimer > 4.5f && engine::randomInt(0, 100) < 40) {
        if (Theme* theme = getTheme())
            theme->playSound(engine::formatChecked("zoogLaugh%d", { engine::randomInt(1, 5) }), 1.0f, 1.0f);
        m_laughTimer = 0.0f;
    }
    breakChainAt(member);
}

void PlayController::onMonsterZapped(GridObject* monster)
{
    if (!m_hero || !monster)
        return;
    // Read before doubling, so this monster earns the present value and the next one twice as
    // much: 100 would be followed by 200 and 400.
    const int32_t points = m_hero->getZapScore();
    m_hero->doubleZapScore();
    // Only a GenericZoog brings points and a splat; the doubling and the sound apply to any other
    // monster as well.
    if (auto* zoog = dynamic_cast<GenericZoog*>(monster))
        showZapSplat(points, zoog->getPosition());
    if (Theme* theme = getTheme())
        theme->playSound(engine::formatChecked("zoogZapped%d", { engine::randomInt(1, 3) }), 0.8f,
            engine::randomFloat(0.8f, 1.2f));
}

void PlayController::onMonsterBombed(GridObject* monster)
{
    if (auto* zoog = dynamic_cast<GenericZoog*>(monster))
        showZapSplat(500, zoog->getPosition());
}

// Shakes the screen in any case, but harms nothing if the bomb is null or has no shape. Reach is
// measured between shape positions and must be under 75, so a distance of exactly 75 is out of it.
void PlayController::explodeBomb(GridObject* bomb)
{
    shakeScreen(0.5f, 2.0f);
    const CollisionShape* shape = bomb ? bomb->getShape() : nullptr;
    if (!shape)
        return;
    const engine::Vec2 p = shape->getPosition();
    const auto near = [&p](const GridObject& object) {
        const CollisionShape* other = object.getShape();
        return other && distance(other->getPosition(), p) < 75.0f;
    };
    // The hero comes first, and killing him unlinks the chain, so the followers blasted after that
    // no longer have leaders.
    if (m_hero && m_hero->isVulnerable() && near(*m_hero))
        killHero(false);
    // Both loops run over copies, so a blast may change the lists without disturbing the walk.
    for (const engine::Ref<GridObject>& object : ObjectList(m_followers))
        if (auto* follower = as<Follower>(object); follower && near(*follower))
            follower->blast(bomb);
    for (const engine::Ref<GridObject>& object : ObjectList(m_monsters))
        if (auto* monster = as<Monster>(object); monster && near(*monster))
            monster->blast();
}

void PlayController::showZapSplat(int32_t points, const engine::Vec2& point)
{
    // The player state gets the points even if there is no splat factory or no splat can be made;
    // the splat only carries the same amount to the HUD's display.
    m_playerState->addScore(points, false);
    if (!m_splats)
        return;
    const engine::Vec2 at = popupPlace(point);
    engine::Splat* splat = m_splats->createSplat("zoogZapSplat", at.x, at.y, &SplatAward::arrive,
        new SplatAward(points, m_hud.get()));
    if (!splat)
        return;
    splat->setText(engine::formatChecked("%d", { points }));
}

void PlayController::breakChainAt(GridObject* follower)
{
    auto* member = dynamic_cast<Creature*>(follower);
    if (!member)
        return;
    // Keeps the creature alive through the cut, in case the chain or a list held the last other
    // reference.
    const engine::Ref<Creature> keep = member;
    member->detachChain();
    if (auto* cut = dynamic_cast<Follower*>(member))
        cut->requestRecage();
    // The hero's colours are worked out after the cut, so they no longer count members that have
    // left the chain.
    refreshChainColors();
}

void PlayController::refreshChainColors()
{
    if (m_hero)
        m_hero->recomputeChainColors();
}

// Sets fleeing only for the monsters filed at this moment; those added later get no such call from
// here.
void PlayController::startZapper()
{
    if (m_hero)
        m_hero->startZapper(10.0f);
    for (const engine::Ref<GridObject>& object : m_monsters)
        if (auto* monster = as<Monster>(object))
            monster->setFleeing(true);
}

void PlayController::endZapper()
{
    for (const engine::Ref<GridObject>& object : m_monsters)
        if (auto* monster = as<Monster>(object))
            monster->setFleeing(false);
}

void PlayController::freezeMonsters()
{
    for (const engine::Ref<GridObject>& object : m_monsters)
        if (auto* monster = as<Monster>(object))
            monster->freeze();
    if (Theme* theme = getTheme())
        theme->playSound("freezePickup", 1.0f, 1.0f);
}

// Sets the time to 25 rather than adding to it, so a second start during a shrink just begins the
// count again. Time and flag are ready before the state that relies on them is requested.
void PlayController::startChainShrink()
{
    m_shrinkTime = 25.0f;
    m_chainShrink = true;
    if (m_hero)
        m_hero->startEffect();
    m_flow.setStateOncePerFrame(new ChainShrinkState(*this));
}

// Without a maze the point 320, 240 is used instead.
engine::Vec2 PlayController::getMazeCentre() const
{
    const Maze* maze = getMaze();
    return maze ? maze->getHalfSize() : engine::Vec2 { 320.0f, 240.0f };
}

// Builds a banner that pops up, wobbles and rises twice. For a point at y 200 it climbs to 170
// while entering and to 140 while leaving, fading out on the way. The caller decides how long it
// stays by calling showFor on the result. Badge and font are optional: if the theme lacks them,
// the text is shown without.
PopupBanner* PlayController::showNotice(
    const std::string& text, const engine::Vec2& point, bool shadow, const char* font, const char* badge)
{
    engine::Ref<PopupBanner> banner = new PopupBanner();
    banner->setSmoothType(1);
    Theme* theme = getTheme();
    if (badge && theme) {
        if (engine::Bitmap* picture = theme->getImage(badge)) {
            engine::Ref<engine::Image> under = new engine::Image(picture);
            under->setColorMode(2);
            under->setColorRGB(1.0f, 1.0f, 0.0f);
            banner->addChild(under.get());
        }
    }
    engine::Ref<engine::TextItem> label = new engine::TextItem();
    if (theme)
        if (engine::Font* found = theme->getFont(font))
            label->setFont(found);
    label->setXAlign(1);
    label->setYAlign(1);
    if (shadow)
        label->setShadow(1.0f, 1.0f, 1.0f);
    label->setText(text);
    banner->addChild(label.get());
    banner->addEffect(new engine::SineWobble(0.0f, 0.2f, 0.0f, 1.5f, 0.0f));
    // Both the last enter key and the first leave key use this place, so the banner does not jump
    // when it starts to leave.
    const engine::Vec2 up { point.x, point.y - 30.0f };
    banner->addEnterAlphaKey(0.0f, 0.0f);
    banner->addEnterAlphaKey(0.1f, 1.0f);
    banner->addEnterScaleKey(0.0f, 0.3f);
    banner->addEnterScaleKey(0.1f, 1.2f);
    banner->addEnterScaleKey(0.15f, 1.0f);
    banner->addEnterPositionKey(0.0f, point);
    banner->addEnterPositionKey(0.1f, up);
    banner->addLeaveAlphaKey(0.0f, 1.0f);
    banner->addLeaveAlphaKey(0.5f, 0.0f);
    banner->addLeaveScaleKey(0.0f, 1.0f);
    banner->addLeaveScaleKey(1.0f, 1.5f);
    banner->addLeavePositionKey(0.0f, up);
    banner->addLeavePositionKey(0.5f, engine::Vec2 { point.x, point.y - 60.0f });
    // Comes after all keys and children have been added, and before the banner joins its layer.
    banner->reset(true);
    if (m_gameScreen)
        m_gameScreen->addToLayer(8, banner.get());
    return banner.get();
}

void PlayController::grantExtraLife()
{
    m_playerState->addLives(1);
    if (Theme* creatures = getCreatureTheme()) {
        creatures->playSound("wimbitFreed3", 1.0f, 1.0f);
        creatures->playSound("freeLife", 1.0f, 1.0f);
    }
    // The notice appears over the hero, or in the middle of the maze while there is none.
    const engine::Vec2 at = m_hero ? m_hero->getPosition() : getMazeCentre();
    PopupBanner* notice = showNotice("1-Up!", at, false, "splatFont", "oneUpSplatBg");
    notice->showFor(0.5f);
}

void PlayController::revealSecret(const engine::Vec2& point)
{
    if (Theme* creatures = getCreatureTheme())
        creatures->playSound("wimbitFreeChime", 1.0f, 1.0f);
    showNotice("Secret!", point, false)->showFor(0.4f);
    if (Theme* theme = getTheme()) {
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("secretRevealFx")) {
            fx->setPosition(point);
            fx->setDeleteWhenDone(true);
            if (m_gameScreen)
                m_gameScreen->addToLayer(8, fx.get());
            fx->start();
        }
    }
}

void PlayController::redrawMaze()
{
    if (m_gameScreen) {
        // The former sprites are cleared before the maze is drawn, so repeated calls do not pile
        // them up.
        m_gameScreen->clearMazeSprites();
        m_gameScreen->renderMaze(&getDecos());
    }
}

namespace {

void reportToGame(const PlayController& controller, const std::string& reason, int32_t value,
    const std::string& detail)
{
    // The level time is cut to a whole number, so 12.9 is reported as 12. Without game services
    // nothing is reported.
    if (GameServices* game = GameServices::instance())
        game->reportEvent(game->getLevelNumber(), static_cast<int32_t>(controller.getLevelTime()), reason,
            value, detail);
}

} // namespace

// Unlinks the chain and moves to the lost state without calling die on the hero, which is what
// sets it apart from killHero.
void PlayController::onPlayerTrapped()
{
    unlinkChain();
    m_flow.setStateOncePerFrame(new HeroLostState(*this, false));
    reportToGame(*this, "Player Trapped", m_playerState->getLives(), ".");
}

void PlayController::killHero(bool laugh)
{
    if (!m_hero)
        return;
    // The hero dies and the chain is unlinked before the lost state is requested. With no hero the
    // method has already returned, so neither a report nor a change of state follows.
    m_hero->die();
    unlinkChain();
    reportToGame(*this, "Player Killed", m_playerState->getLives(), "No Monster");
    m_flow.setStateOncePerFrame(new HeroLostState(*this, laugh));
}

void PlayController::killHeroByMonster(GridObject* monster)
{
    killHero(true);
    if (monster)
        reportToGame(*this, "Player Killed", m_playerState->getLives(), monster->getClassRecord().name);
}

// As long as followers are filed, they alone decide: each must be special or on its way to
// freedom. With two ordinary followers, one being freed and one not, the level goes on.
bool PlayController::isLevelComplete()
{
    if (!m_followers.empty()) {
        for (const engine::Ref<GridObject>& object : m_followers) {
            auto* follower = as<Follower>(object);
            if (object->getKindRecord().kind != KindSpecialFollower && !(follower && follower->isBeingFreed()))
                return false;
        }
        return true;
    }
    // With no followers left, a GrandMasterZoog keeps the level open until it is dying. Other
    // monsters do not matter, so a level without that boss is complete.
    for (const engine::Ref<GridObject>& object : m_monsters) {
        if (object->getClassRecord().name == "GrandMasterZoog")
            if (auto* boss = as<Monster>(object))
                return boss->isDying();
    }
    return true;
}

void PlayController::spawnHero()
{
    // The former hero gives up his view before the reference is replaced; afterwards he could not
    // be reached through m_hero.
    if (m_hero)
        m_hero->detachGameView();
    m_hero = new HeroWimbit(this);
    addObject(m_hero.get());
}

GridObject* PlayController::spawnFollower(GridObject* cage, float spawnTime)
{
    auto* spawner = dynamic_cast<CageSpawner*>(cage);
    // A cage that is null or of another class yields a follower of type 0. If none can be made,
    // nothing is added and the caller gets null.
    engine::Ref<Follower> follower = makeFollower(this, spawner ? spawner->getType() : 0);
    if (!follower)
        return nullptr;
    // Added before its spawn starts, so it is already filed and has its view. The lists keep it
    // alive after the local reference ends, which is why a plain pointer can be returned.
    addObject(follower.get());
    follower->startSpawn(this, cage, 1.0f, spawnTime);
    return follower.get();
}

// Turns a source's class name into a monster. An unknown name or a class that is no monster is
// logged and gives null, so one bad spawner does not stop the level; callers must be ready for
// null.
GridObject* PlayController::spawnMonster(GridObject* spawner)
{
    auto* source = dynamic_cast<MonsterSource*>(spawner);
    if (!source)
        return nullptr;
    const std::string aiClass = source->getAiClass();
    // The factory returns an object that has no reference yet. This one holds it until addObject
    // files it, and releases it if it proves to be no monster.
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
    // The monster's type is set before it is filed, and it is placed at the spawner only once it
    // belongs to the level.
    monster->init(source->getMonsterType(), this);
    addObject(monster);
    monster->spawnAt(this, spawner, true);
    return monster;
}

// Works out the score of a perfect delivery, where all cages of a colour arrive as one run, hence
// the square as in onHeroAtHome. With 3, 2, 0 and 1 cages the colours give 900, 400, 0 and 100.
// Cages of type 1 and 2 are left out. A ChainCounter adds 500, making 1900.
int32_t PlayController::rateLevel()
{
    int32_t target = 0;
    for (int32_t color = 0; color < 4; ++color) {
        int32_t count = 0;
        for (const engine::Ref<GridObject>& spawner : m_cageSpawners) {
            auto* cage = as<CageSpawner>(spawner);
            if (cage && cage->getColor() == color && cage->getType() != 1 && cage->getType() != 2)
                ++count;
        }
        target += count * count * 100;
    }
    for (const engine::Ref<GridObject>& device : m_devices)
        if (device->getClassRecord().name == "ChainCounter")
            target += 500;
    return rateAgainst(target);
}

int32_t PlayController::rateAgainst(int32_t target)
{
    // The single-precision factors, multiplied without rounding back to float: 1000 gives silver 649.
    const int32_t gold = static_cast<int32_t>(static_cast<double>(0.8f) * target);
    const int32_t silver = static_cast<int32_t>(static_cast<double>(0.65f) * target);
    m_playerState->setMedalThreshold(4, target);
    m_playerState->setMedalThreshold(3, gold);
    m_playerState->setMedalThreshold(2, silver);
    m_playerState->setMedalThreshold(1, 0);
    const int32_t score = m_playerState->getLevelScore();
    engine::getApp()->log("score: %d out of %d (g=%d s=%d)\n", score, target, gold, silver);
    // Tested from the highest down, and reaching a threshold is enough: against 1900, a score of
    // 1520 rates 3 and 1519 rates 2. Below silver the result is still 1, never 0.
    if (score >= target)
        return 4;
    if (score >= gold)
        return 3;
    if (score >= silver)
        return 2;
    return 1;
}

void PlayController::showBonusFailed()
{
    m_flow.setStateOncePerFrame(new BonusFailedState(*this));
}

void PlayController::notifyFollowerLost()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->onFollowerLost();
}

// Partners share an id. The first other hole with the same id wins, so a third one with that id
// would not be returned to the first. The hole itself is skipped, and a single hole gets null.
WarpHole* PlayController::findWarpPartner(const WarpHole& hole)
{
    for (const engine::Ref<GridObject>& object : m_warpHoles) {
        auto* other = as<WarpHole>(object);
        if (other && other != &hole && other->getId() == hole.getId())
            return other;
    }
    return nullptr;
}

bool PlayController::isOnWarpHole(const GridObject& object) const
{
    for (const engine::Ref<GridObject>& hole : m_warpHoles)
        if (hole->collidesWith(object))
            return true;
    return false;
}

// Adds to the player state at once, even if no splat can be made; the HUD follows when the splat
// reaches its destination. Colour index 4 passes false as the second argument of addScore.
void PlayController::showScoreSplat(int32_t points, const engine::Vec2& point, int32_t colorIndex)
{
    m_playerState->addScore(points, colorIndex != 4);
    if (engine::Splat* splat = createScoreSplat("scoreSplat", points, point))
        splat->setDestination(570.0f, 130.0f);
}

// Moves a popup inward so that its text stays over the maze. With the left edge at 100 and ten
// cells of 40, x is kept between 160 and 440, and y is at least 20 below the top edge. Without a
// usable maze the point comes back unchanged.
engine::Vec2 PlayController::popupPlace(const engine::Vec2& point) const
{
    // Half the width of the widest popup text ("CHAIN BONUS!"), and room for the first line above.
    constexpr float kHalfWidth = 60.0f;
    constexpr float kRise = 20.0f;
    const Maze* maze = getMaze();
    if (!maze || maze->getWidth() <= 0)
        return point;
    const engine::Point offset = maze->getGridOffset();
    const float left = static_cast<float>(offset.x), top = static_cast<float>(offset.y);
    const float right = left + static_cast<float>(maze->getWidth() * maze->getCellSize());
    // Under a width of 120 the lower bound would exceed the upper one, which std::clamp does not
    // permit.
    if (right - left < 2.0f * kHalfWidth)
        return point;
    return engine::Vec2 { std::clamp(point.x, left + kHalfWidth, right - kHalfWidth), std::max(point.y, top + kRise) };
}

// Leaves the player state untouched: the points only travel with the splat to the HUD, so the
// caller has to add them to the score. Gives null if there is no factory or it makes no splat.
engine::Splat* PlayController::createScoreSplat(
    const std::string& definition, int32_t points, const engine::Vec2& point)
{
    if (!m_splats)
        return nullptr;
    const engine::Vec2 at = popupPlace(point);
    engine::Splat* splat = m_splats->createSplat(
        definition, at.x, at.y, &SplatAward::arrive, new SplatAward(points, m_hud.get()));
    if (splat)
        splat->setText(engine::formatChecked("%d", { points }));
    return splat;
}

void PlayController::showComboSplat(int32_t count, const engine::Vec2& point, int32_t colorIndex)
{
    if (!m_splats)
        return;
    const engine::Vec2 at = popupPlace(point);
    // These two splats carry no award, since the points of the run already travel with the
    // members' own splats. The badge is created before the text at the same place.
    if (engine::Splat* badge = m_splats->createSplat("comboBg", at.x, at.y, nullptr, nullptr)) {
        const engine::Color tint = colorValue(colorIndex);
        badge->setColorMode(1);
        // Each channel is lowered by 0.9, so a full channel of 1.0 becomes 0.1 and an empty one
        // -0.9.
        badge->setColorRGB(tint.r - 0.9f, tint.g - 0.9f, tint.b - 0.9f);
    }
    if (engine::Splat* text = m_splats->createSplat("comboText", at.x, at.y, nullptr, nullptr))
        text->setText(engine::formatChecked("Combo\\n%dX", { count }));
}

} // namespace game
