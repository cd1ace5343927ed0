/*
 * Runs a maze monster whose behaviour sits in state objects, while this class owns the picture,
 * the collision circle and the switches between states. Attaching a view builds the picture
 * hidden; spawning then records the controller and start cell, builds the states once, resets the
 * look and enters the spawn state. From there each update goes to the current state, and zaps,
 * blasts and freezes change state just from those that accept them. The shape, picture, states and
 * hero list are shared with the states through one data object.
 */
#include "game/creatures/GenericZoog.h"

#include "engine/core/StringUtils.h"
#include "engine/ui/SineWobble.h"
#include "game/creatures/MonsterMover.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createZoog(Level* owner)
{
    return new GenericZoog(owner);
}

// Resting place of one body blob within the picture, with the wobble that moves it around that
// place.
struct BlobPlace {
    engine::Vec2 position;
    float periodX, periodY, amplitudeX, amplitudeY, start;
};

// The blobs form a triangle, one above two. Their periods and start values differ so that they
// don't bob in step.
constexpr BlobPlace kBlobs[] = {
    { { 0.0f, -3.0f }, 1.1f, 1.0f, 1.5f, 2.0f, 0.0f },
    { { -6.0f, 5.0f }, 1.0f, 1.1f, 1.7f, 2.0f, 0.6f },
    { { 6.0f, 5.0f }, 1.0f, 1.3f, 1.8f, 2.0f, 0.9f },
};

// Sets the delete flag instead of unlinking the component here, and accepts null.
void markForRemoval(engine::Component* component)
{
    if (component)
        component->setOwnFlags(engine::Component::Delete);
}

} // namespace

GenericZoog::GenericZoog(Level* owner)
    : Monster(owner)
    , m_data(new ZoogData)
{
    // The circle exists from construction on, so setPosition can use it without a check even
    // before a view is attached.
    m_shape = new CircleShape(kRadius);
}

GenericZoog::~GenericZoog()
{
    detachGameView();
}

const ClassRecord& GenericZoog::classRecord()
{
    static const ClassRecord record { "GenericZoog", &createZoog, ObjectKind::Monster };
    return record;
}

ZoogState* GenericZoog::currentState() const
{
    // The cast holds as long as the machine is given nothing but ZoogState objects, as the calls
    // here do.
    return static_cast<ZoogState*>(m_data->states.currentState());
}

bool GenericZoog::isIn(const engine::Ref<ZoogState>& state) const
{
    // The null test matters before the states are built: without it a missing state would equal a
    // missing current state and count as a match.
    return state && currentState() == state.get();
}

void GenericZoog::update(engine::FrameEvent& frame)
{
    m_data->states.update(frame);
}

void GenericZoog::init(MonsterType* type, PlayEvents* controller)
{
    m_data->type = type;
    m_data->controller = controller;
    // The level is set just while there is a controller, so clearing the controller clears both.
    m_data->level = controller ? m_owner : nullptr;
    m_data->heroes.setController(controller);
}

void GenericZoog::init(engine::Object* type, PlayEvents* controller)
{
    // An object of another class becomes a null type, with which createMover later returns no
    // mover.
    init(dynamic_cast<MonsterType*>(type), controller);
}

void GenericZoog::spawnAt(PlayEvents* controller, GridObject* spawner, bool intro)
{
    spawn(controller, spawner, intro);
}

Theme* GenericZoog::getTheme() const
{
    return m_owner ? m_owner->getTheme() : nullptr;
}

void GenericZoog::playSound(const std::string& name, float volume, float pitch) const
{
    if (Theme* theme = getTheme())
        theme->playSound(name, volume, pitch);
}

engine::Ref<engine::Image> GenericZoog::makeImage(const std::string& name) const
{
    const Theme* theme = getTheme();
    // The result is an image object even without a theme, so callers can place it and add it
    // unchecked. makeEffect differs: it can return null and its callers must test for that.
    return new engine::Image(theme ? theme->getImage(name) : nullptr);
}

engine::Ref<engine::ParticleSystem> GenericZoog::makeEffect(const std::string& name) const
{
    const Theme* theme = getTheme();
    return theme ? theme->createParticleEffect(name) : nullptr;
}

void GenericZoog::addToLayer(ScreenLayer layer, engine::Component* component) const
{
    // The attached screen comes first; before attachment the controller's screen is used, and with
    // neither the component is not added.
    GameScreen* screen = m_screen ? m_screen.get()
                                  : (m_data->controller ? m_data->controller->getGameScreen() : nullptr);
    if (screen && component)
        screen->addToLayer(layer, component);
}

void GenericZoog::beginPicture(GameScreen* screen)
{
    // Dropping the old picture first lets a view be attached repeatedly without leaving a second
    // root or spawn effect on the screen.
    detachGameView();
    m_spawnFx = makeEffect("monsterSpawnFx");
    if (screen && m_spawnFx)
        screen->addToLayer(ScreenLayer::Floor, m_spawnFx.get());
    m_data->root = new engine::Container();
}

void GenericZoog::addBlobs(const std::string& pattern)
{
    for (int32_t i = 0; i < 3; ++i) {
        const BlobPlace& place = kBlobs[i];
        // The pattern takes the blob's index: "genericZoogBlob%d" gives genericZoogBlob0,
        // genericZoogBlob1 and genericZoogBlob2.
        engine::Ref<engine::Image> blob = makeImage(engine::formatChecked(pattern, { i }));
        blob->setScaleXY(0.6f, 0.6f);
        blob->setPosition(place.position);
        blob->addEffect(new engine::SineWobble(place.periodX, place.periodY, place.amplitudeX, place.amplitudeY,
            place.start));
        m_data->blobs->addChild(blob.get());
    }
}

void GenericZoog::finishPicture(GameScreen* screen, Direction facing)
{
    if (screen)
        screen->addToLayer(ScreenLayer::Sorted, m_data->root.get());
    // The picture stays hidden until resetLook shows it during a spawn.
    m_data->root->setVisible(false);
    // The eye images must already be loaded here, since setDirection skips missing ones.
    setDirection(facing);
    GridObject::attachGameView(screen);
}

void GenericZoog::attachGameView(GameScreen* screen)
{
    buildBlobPicture(screen, "genericZoogBlobTrail", "genericZoogBlob%d");
}

// Children are added in a fixed order: north eyes, trail, blobs, then the eye selectors. The two
// hooks around addBlobs let a derived class put parts before or after the blobs, and the image
// names let it reuse the whole build.
void GenericZoog::buildBlobPicture(GameScreen* screen, const char* trail, const char* blobPattern)
{
    beginPicture(screen);
    ZoogData& data = *m_data;
    data.northEyes = makeImage("genericZoogEyesSouth");
    data.northEyes->setPosition(engine::Vec2 { 0.0f, -13.0f });
    data.root->addChild(data.northEyes.get());
    data.trail = makeEffect(trail);
    // A theme may lack the trail effect; the picture is then built without it.
    if (data.trail) {
        data.root->addChild(data.trail.get());
        data.trail->start();
    }
    data.blobs = new engine::Container();
    data.root->addChild(data.blobs.get());
    addBehindBlobs();
    addBlobs(blobPattern);
    addBeforeBlobs();
    loadEyeImages();
    loadScaredEyeImages();
    // With zero period and amplitude in x, the eyes bob vertically only.
    data.eyeSelector->addEffect(new engine::SineWobble(0.0f, 1.0f, 0.0f, 1.5f, 0.0f));
    finishPicture(screen, Direction::None);
}

// Can be called repeatedly, as each part is tested and then cleared. Removing the root takes its
// children along, so for those it is enough to drop the references; the spawn effect lies on the
// floor layer outside the root and needs its own removal.
void GenericZoog::detachGameView()
{
    ZoogData& data = *m_data;
    if (data.root) {
        markForRemoval(data.root.get());
        data.root.reset();
    }
    data.eyeSelector.reset();
    data.trail.reset();
    data.overlay.reset();
    if (m_spawnFx) {
        m_spawnFx->stop();
        markForRemoval(m_spawnFx.get());
        m_spawnFx.reset();
    }
}

void GenericZoog::loadEyeImages()
{
    m_data->eyeSelector = new engine::Selector();
    m_data->root->addChild(m_data->eyeSelector.get());
    for (const char* name : { "genericZoogEyesEast", "genericZoogEyesSouth", "genericZoogEyesWest",
             "genericZoogEyesSouth" })
        m_data->eyeSelector->addChild(makeImage(name).get());
}

void GenericZoog::loadScaredEyeImages()
{
    m_data->scaredSelector = new engine::Selector();
    m_data->root->addChild(m_data->scaredSelector.get());
    for (const char* name : { "genericZoogScaredEyesNorth", "genericZoogScaredEyesEast",
             "genericZoogScaredEyesSouth", "genericZoogScaredEyesWest", "genericZoogScaredEyesFwd",
             "genericZoogScaredEyesBlink" })
        m_data->scaredSelector->addChild(makeImage(name).get());
    // The scared eyes stay hidden until resetVisuals swaps them in.
    m_data->scaredSelector->setVisible(false);
}

// Changes the logical cell and also jumps to that cell's pixel centre; without a maze the position
// stays as it was.
void GenericZoog::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (maze)
        setPosition(maze->cellToPixel(cell));
}

engine::Vec2 GenericZoog::getPosition() const
{
    return m_shape ? m_shape->getPosition() : engine::Vec2 { 0.0f, 0.0f };
}

// The shape holds the true position, which getPosition reads back, and the picture follows it. The
// picture sits on the sorted layer, so each move has to re-sort it there.
void GenericZoog::setPosition(const engine::Vec2& position)
{
    m_shape->setPosition(position);
    if (m_data->root) {
        m_data->root->setPosition(position);
        if (m_screen)
            m_screen->resortSprite(m_data->root.get());
    }
}

void GenericZoog::setDirection(Direction direction)
{
    ZoogData& data = *m_data;
    if (data.eyeSelector) {
        // Selector children count from zero, so direction index 1 picks child 0.
        data.eyeSelector->select(directionIndex(direction) - 1, 0.0f, true);
        if (data.scaredSelector)
            data.scaredSelector->select(directionIndex(direction) - 1, 0.0f, true);
    }
    // The north eyes are a separate image outside the selector and are switched on for that
    // direction alone.
    if (data.northEyes)
        data.northEyes->setVisible(direction == Direction::North);
}

// Swaps the normal look for the scared face alone: trail stopped, blobs and ordinary eyes hidden.
// resetLook undoes this.
void GenericZoog::resetVisuals()
{
    ZoogData& data = *m_data;
    if (data.trail)
        data.trail->stop();
    if (data.scaredSelector) {
        // Index 4 is the fifth image loaded, genericZoogScaredEyesFwd, which belongs to no
        // direction.
        data.scaredSelector->select(4, 0.0f, true);
        data.scaredSelector->setVisible(true);
    }
    if (data.eyeSelector)
        data.eyeSelector->setVisible(false);
    if (data.blobs)
        data.blobs->setVisible(false);
    if (data.northEyes)
        data.northEyes->setVisible(false);
}

// Restores the normal look at the spawn cell, so spawnCell must be set before the call.
void GenericZoog::resetLook()
{
    ZoogData& data = *m_data;
    if (data.trail)
        data.trail->start();
    if (data.blobs)
        data.blobs->setVisible(true);
    if (data.overlay) {
        data.overlay->setPosition(engine::Vec2 { 0.0f, 0.0f });
        data.overlay->setVisible(true);
    }
    if (data.scaredSelector) {
        data.scaredSelector->setScale(1.0f);
        data.scaredSelector->setVisible(false);
    }
    if (data.eyeSelector)
        data.eyeSelector->setVisible(true);
    if (data.root) {
        if (data.root->getName() != "foregroundCharacter")
            data.root->setName("foregroundCharacter");
        data.root->setVisible(true);
        // The root is switched on but fully transparent, so nothing shows until its alpha is
        // raised.
        data.root->setAlpha(0.0f);
    }
    const Maze* maze = data.getMaze();
    if (maze)
        setPosition(maze->cellToPixel(data.spawnCell));
}

// Fills only empty slots, so states already in place are kept and a second call changes nothing.
void GenericZoog::buildStates()
{
    ZoogData& data = *m_data;
    if (!data.moveState)
        data.moveState = new ZoogMoveState(*this, data);
    if (!data.spawnState)
        data.spawnState = new ZoogSpawnState(*this, data);
    if (!data.zappedState)
        data.zappedState = new ZoogZappedState(*this, data);
    if (!data.fleeState)
        data.fleeState = new ZoogFleeState(*this, data);
    if (!data.bombedState)
        data.bombedState = new ZoogBombedState(*this, data);
    if (!data.icedState)
        data.icedState = new ZoogIcedState(*this, data);
}

// Also serves for respawning: the states are reused and the look is reset. Without a spawner the
// zoog starts at cell 0, 0.
void GenericZoog::spawn(PlayEvents* controller, GridObject* spawner, bool startPaused)
{
    ZoogData& data = *m_data;
    const engine::Point cell = spawner ? spawner->getCell() : engine::Point { 0, 0 };
    data.startPaused = startPaused;
    data.controller = controller;
    data.level = controller ? m_owner : nullptr;
    data.heroes.setController(controller);
    data.spawnCell = cell;
    data.direction = Direction::None;
    data.spawner = spawner;
    // The move state stands for the whole set: once it exists, the others are taken as built.
    if (!data.moveState)
        buildStates();
    const Maze* maze = data.getMaze();
    if (maze)
        setPosition(maze->cellToPixel(cell));
    resetLook();
    m_cell = cell;
    // Entered last, so the spawn state starts with the controller, cell, position and look already
    // in place.
    data.states.setState(data.spawnState.get());
}

bool GenericZoog::canCatchFollowers() const
{
    const ZoogState* state = currentState();
    // Before the first spawn there is no state, and the answer is false.
    return state && state->canCatchFollowers();
}

// Works on a moving, fleeing or iced zoog; one that is spawning, already zapped or bombed ignores
// it.
void GenericZoog::zap()
{
    if (isIn(m_data->moveState) || isIn(m_data->fleeState) || isIn(m_data->icedState))
        m_data->states.setState(m_data->zappedState.get());
}

// Unlike a zap, a blast leaves an iced zoog as it is.
void GenericZoog::blast()
{
    if (isIn(m_data->moveState) || isIn(m_data->fleeState))
        m_data->states.setState(m_data->bombedState.get());
}

void GenericZoog::freeze()
{
    if (isIn(m_data->moveState) || isIn(m_data->fleeState))
        m_data->states.setState(m_data->icedState.get());
    else if (isIn(m_data->icedState))
        static_cast<ZoogIcedState*>(m_data->icedState.get())->refreeze();
}

void GenericZoog::onZapper(bool scared)
{
    // The counted reference keeps the state alive through the call, even if the call switches to
    // another state.
    const engine::Ref<ZoogState> keep = currentState();
    if (keep)
        keep->onZapper(scared);
}

// Starts the mover at the present position and direction, and hands it the address of the zoog's
// own hero list, not a copy. Returns null without a maze or type, so callers must check.
engine::Ref<Mover> GenericZoog::createMover(const MonsterParamSet& params)
{
    ZoogData& data = *m_data;
    Maze* maze = data.getMaze();
    if (!maze || !data.type)
        return nullptr;
    return createMonsterMover(params, *maze, &data.heroes, MonsterPlace { getPosition(), data.direction },
        data.type->getMoveChangeFreq());
}

} // namespace game
