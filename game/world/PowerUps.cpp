/*
 * Implements the shared power-up base and its three devices. A level element is read into a new
 * device through readDevice, attachGameView builds its picture from theme images, and the hero's
 * touch calls the subclass's startPowerUp, which passes the effect on to the play controller.
 * FreezePickup also owns a particle effect that lives outside its view and may play on after the
 * pickup is gone, so its handling depends on whether the effect has started.
 */
#include "game/world/PowerUps.h"

#include "engine/core/Random.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayController.h"

namespace game {

namespace {

// Gives each class record a plain function pointer with which to make its device; the caller
// receives a raw new object.
template <typename T> GridObject* create(Level* owner)
{
    return new T(owner);
}

engine::Image* addImage(engine::Container& view, engine::Bitmap* picture)
{
    engine::Ref<engine::Image> image = new engine::Image(picture);
    view.addChild(image.get());
    return image.get();
}

} // namespace

PowerUp::PowerUp(Level* owner, float radius)
    : Device(owner)
{
    m_shape = new CircleShape(radius);
}

void PowerUp::setCell(const engine::Point& cell)
{
    placeAtCellSorted(cell);
}

engine::Bitmap* PowerUp::themeImage(const char* name) const
{
    // Null without an owner or a theme, so callers pass a possibly null picture on to the image.
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    return theme ? theme->getImage(name) : nullptr;
}

engine::Container* PowerUp::newView(GameScreen* screen, const char* name)
{
    engine::Ref<engine::Container> view = new engine::Container();
    // The name matters to the sorted layer: SortLayer leaves children named "backgroundCharacter"
    // out of its fading, while an unnamed view can be faded near a foreground character.
    if (name)
        view->setName(name);
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        view->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(GameScreen::kSortLayer, view.get());
    // The member keeps a reference, so the raw pointer returned below stays valid after the local
    // one ends.
    m_view = view;
    return view.get();
}

void PowerUp::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    engine::Ref<engine::Container> view = new engine::Container();
    addImage(*view, themeImage(getEditorImage()));
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        view->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(GameScreen::kSortLayer, view.get());
    m_view = view;
    GridObject::attachEditorView(screen);
}

void PowerUp::writeXml(engine::XmlWriter& writer)
{
    writer.startElement(getElementName());
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

void PowerUp::onHeroTouch(HeroWimbit*)
{
    // Guards against a second touch starting the power-up again. setDead comes after the start and
    // runs even when there is no controller.
    if (isDead())
        return;
    if (PlayController* controller = getController())
        startPowerUp(*controller);
    setDead();
}

FallIn::FallIn(Level* owner)
    : PowerUp(owner, 14.0f)
{
}

const ClassRecord& FallIn::classRecord()
{
    // Built on the first call and shared afterwards, so each call returns the same record.
    static const ClassRecord record { "FallIn", &create<FallIn>, KindDevice };
    return record;
}

void FallIn::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new FallIn(&level), level, attributes);
}

void FallIn::attachGameView(GameScreen* screen)
{
    detachGameView();
    addImage(*newView(screen, "backgroundCharacter"), themeImage("fallIn"));
    GridObject::attachGameView(screen);
}

void FallIn::startPowerUp(PlayController& controller)
{
    controller.startChainShrink();
}

FreezePickup::FreezePickup(Level* owner)
    : PowerUp(owner, 10.0f)
{
}

FreezePickup::~FreezePickup()
{
    // An effect that never started belongs to nobody else; a started one deletes itself when done.
    if (m_effect && !m_effect->isRunning())
        m_effect->setOwnFlags(engine::Component::Delete);
}

const ClassRecord& FreezePickup::classRecord()
{
    static const ClassRecord record { "FreezePickup", &create<FreezePickup>, KindDevice };
    return record;
}

void FreezePickup::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new FreezePickup(&level), level, attributes);
}

void FreezePickup::setCell(const engine::Point& cell)
{
    PowerUp::setCell(cell);
    // The effect is not a child of the view, so it has to be moved separately, after the base
    // class has placed the device.
    if (m_effect && m_shape)
        m_effect->setPosition(m_shape->getPosition());
}

void FreezePickup::attachGameView(GameScreen* screen)
{
    detachGameView();
    // A view built again drops the effect it made before, unless that one already plays.
    if (m_effect && !m_effect->isRunning())
        m_effect->setOwnFlags(engine::Component::Delete);
    // Only this reference is dropped; an effect already playing carries on by itself.
    m_effect.reset();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    // Assigns and tests at once: a theme without this effect leaves the member null. A theme can
    // only have come from an owner, so m_owner needs no check inside.
    if (theme && (m_effect = theme->createParticleEffect("freezePickupFx"))) {
        if (const Maze* maze = m_owner->getMaze())
            m_effect->setPosition(maze->cellToPixel(m_cell));
        // Added to the screen rather than to the view, so that detaching the view does not take a
        // playing effect with it.
        if (screen)
            screen->addToLayer(8, m_effect.get());
    }
    engine::Container* view = newView(screen, "backgroundCharacter");
    // Offsets from the cell's pixel position: one puff 8 above it, and two 6 below it, 12 to
    // either side.
    const engine::Vec2 puffs[] = { { 0.0f, -8.0f }, { -12.0f, 6.0f }, { 12.0f, 6.0f } };
    for (const engine::Vec2& at : puffs) {
        engine::Image* puff = addImage(*view, themeImage("freezePuff"));
        puff->setPosition(at);
        puff->setScale(1.0f);
        // Each puff draws its own random last argument, so the three do not share one value.
        puff->addEffect(new engine::SineWobble(1.1f, 1.5f, 1.5f, 1.5f, engine::randomFloat(0.0f, 1.0f)));
    }
    // Added after the puffs, so it is drawn over them.
    addImage(*view, themeImage("freezePickupBase"));
    GridObject::attachGameView(screen);
}

void FreezePickup::startPowerUp(PlayController& controller)
{
    controller.freezeMonsters();
    // Freezing does not depend on the effect, which is null before a game view was attached. Once
    // started, it counts as running, so the destructor leaves it alone and it deletes itself at
    // its end.
    if (m_effect) {
        m_effect->setDeleteWhenDone(true);
        m_effect->start();
    }
}

ZoogZapper::ZoogZapper(Level* owner)
    : PowerUp(owner, 10.0f)
{
}

const ClassRecord& ZoogZapper::classRecord()
{
    static const ClassRecord record { "ZoogZapper", &create<ZoogZapper>, KindDevice };
    return record;
}

void ZoogZapper::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new ZoogZapper(&level), level, attributes);
}

void ZoogZapper::attachGameView(GameScreen* screen)
{
    detachGameView();
    engine::Image* image = addImage(*newView(screen, "backgroundCharacter"), themeImage("zoogZapper"));
    // The second argument is drawn anew for each view, between 3 and 6, so several zappers in a
    // level seldom wobble alike.
    image->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(3.0f, 6.0f), 0.0f, 2.0f, 0.0f));
    GridObject::attachGameView(screen);
}

void ZoogZapper::startPowerUp(PlayController& controller)
{
    // The mode itself is run by the controller; the device holds no state for it and can die
    // straight after this call.
    controller.startZapper();
}

} // namespace game
