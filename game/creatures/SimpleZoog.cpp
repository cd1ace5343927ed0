/*
 * Gives the simpler monsters their looks and their few departures from the generic behaviour. One
 * family shows a single picture per direction, held in a selector that its subclasses fill by
 * naming the images; the fire monster is built from blobs and adds horns that must follow its
 * direction. Pictures exist only between attaching and detaching the game view, so the direction
 * code checks for them first.
 */
#include "game/creatures/SimpleZoog.h"

#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/GameScreen.h"

namespace game {

namespace {

// One function per class, so that each class record can hold a plain function pointer that creates
// its kind.
template <typename Kind>
GridObject* createKind(Level* owner)
{
    return new Kind(owner);
}

const char* pick(const char* const (&names)[4], Direction direction)
{
    // No heading gives an empty name, which keeps the index within the four entries.
    return isHeading(direction) ? names[directionIndex(direction)] : "";
}

} // namespace

SimpleZoog::SimpleZoog(Level* owner)
    : GenericZoog(owner)
{
}

const ClassRecord& SimpleZoog::classRecord()
{
    static const ClassRecord record { "SimpleZoog", &createKind<SimpleZoog>, ObjectKind::Monster };
    return record;
}

void SimpleZoog::buildStates()
{
    m_data->moveState = new SimpleZoogMoveState(*this, *m_data);
    GenericZoog::buildStates();
}

void FigureZoog::attachGameView(GameScreen* screen)
{
    beginPicture(screen);
    ZoogData& data = *m_data;
    data.blobs = new engine::Container();
    data.root->addChild(data.blobs.get());
    m_picture = new engine::Selector();
    engine::Ref<engine::Container> overlay = new engine::Container();
    overlay->addChild(m_picture.get());
    if (pictureFliesOff())
        data.overlay = overlay.get();
    data.root->addChild(overlay.get());
    // The images go in by direction order because select is given directionIndex; another order
    // would show the monster facing the wrong way.
    for (const Direction direction : kDirections)
        m_picture->addChild(makeImage(pictureName(direction)).get());
    m_picture->select(directionIndex(Direction::South), 0.0f, true);
    data.eyeSelector.reset();
    finishPicture(screen, Direction::South);
}

void FigureZoog::detachGameView()
{
    GenericZoog::detachGameView();
    // From here on setDirection does nothing until a view is attached again.
    m_picture.reset();
}

void FigureZoog::setDirection(Direction direction)
{
    if (m_picture)
        m_picture->select(directionIndex(direction), 0.0f, true);
}

ArmorZoog::ArmorZoog(Level* owner)
    : FigureZoog(owner)
{
}

const ClassRecord& ArmorZoog::classRecord()
{
    static const ClassRecord record { "ArmorZoog", &createKind<ArmorZoog>, ObjectKind::Monster };
    return record;
}

const char* ArmorZoog::pictureName(Direction direction) const
{
    static const char* const names[4] = { "armorZoogNorth", "armorZoogEast", "armorZoogSouth", "armorZoogWest" };
    return pick(names, direction);
}

void ArmorZoog::update(engine::FrameEvent& frame)
{
    m_laughTimer += frame.elapsed;
    GenericZoog::update(frame);
}

void ArmorZoog::zap()
{
    // A zap does not reach the base class, so it only makes this monster laugh. Zaps that come
    // before the timer has passed kLaughInterval are silent and do not restart it.
    if (m_laughTimer <= kLaughInterval)
        return;
    m_laughTimer = 0.0f;
    playSound("armorZoogZapped", 1.0f, 1.0f);
    playSound(engine::formatChecked("zoogLaugh%d", { engine::randomInt(1, 5) }), 1.0f, 1.0f);
}

const ClassRecord& CloakZoog::classRecord()
{
    static const ClassRecord record { "CloakZoog", &createKind<CloakZoog>, ObjectKind::Monster };
    return record;
}

const char* CloakZoog::pictureName(Direction direction) const
{
    static const char* const names[4] = { "cloakZoogNorth", "cloakZoogEast", "cloakZoogSouth", "cloakZoogWest" };
    return pick(names, direction);
}

FireZoog::FireZoog(Level* owner)
    : SimpleZoog(owner)
{
    // Both ends are equal, so the range leaves nothing to chance.
    m_data->iceTime = engine::FloatRange { 0.5f, 0.5f };
}

const ClassRecord& FireZoog::classRecord()
{
    static const ClassRecord record { "FireZoog", &createKind<FireZoog>, ObjectKind::Monster };
    return record;
}

void FireZoog::attachGameView(GameScreen* screen)
{
    buildBlobPicture(screen, "fireZoogBlobTrail", "fireZoogBlob%d");
}

void FireZoog::addBehindBlobs()
{
    m_horns = new engine::Selector();
    m_data->blobs->addChild(m_horns.get());
    // North is missing from this selector, so a child's place is its direction index less one:
    // East (1) is child 0 and West (3) is child 2.
    for (const char* name : { "fireHornsEast", "fireHornsSouth", "fireHornsWest" })
        m_horns->addChild(makeImage(name).get());
}

void FireZoog::addBeforeBlobs()
{
    // The North horns are an image of their own, shown and hidden apart from the selector with the
    // other three.
    m_northHorns = makeImage("fireHornsNorth");
    m_data->blobs->addChild(m_northHorns.get());
}

void FireZoog::detachGameView()
{
    GenericZoog::detachGameView();
    m_horns.reset();
    m_northHorns.reset();
}

void FireZoog::setDirection(Direction direction)
{
    GenericZoog::setDirection(direction);
    // Standing still shows the South horns.
    const Direction facing = direction == Direction::None ? Direction::South : direction;
    if (m_horns) {
        m_horns->select(directionIndex(facing) - 1, 0.0f, true);
        // For North the index above is -1, so the selector is hidden and the separate North image
        // takes its place.
        m_horns->setVisible(facing != Direction::North);
    }
    if (m_northHorns)
        m_northHorns->setVisible(facing == Direction::North);
}

// Both sets of horns stay hidden after a reset until setDirection shows the one that fits.
void FireZoog::resetVisuals()
{
    GenericZoog::resetVisuals();
    if (m_northHorns)
        m_northHorns->setVisible(false);
    if (m_horns)
        m_horns->setVisible(false);
}

void FireZoog::onUnfreeze()
{
    playSound("zoogNyaNya", 1.0f, engine::randomFloat(0.8f, 1.1f));
}

} // namespace game
