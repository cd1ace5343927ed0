/*
 * Runs a pickup that freezes the monsters and owns a particle effect besides its normal view.
 * Attaching the game view creates the effect idle on the effects layer, setCell moves it along
 * with the shape, and startPowerUp plays it. Until it starts, the pickup must see to its deletion;
 * from then on the effect ends itself and may outlive the pickup.
 */
#include "game/world/FreezePickup.h"

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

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
    static const ClassRecord record { "FreezePickup", &create<FreezePickup>, ObjectKind::Device };
    return record;
}

void FreezePickup::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new FreezePickup(&level), level, attributes);
}

void FreezePickup::setCell(const engine::Point& cell)
{
    // The base call comes first, since the effect copies the position the shape has afterwards.
    PowerUp::setCell(cell);
    if (m_effect && m_shape)
        m_effect->setPosition(m_shape->getPosition());
}

void FreezePickup::attachGameView(GameScreen* screen)
{
    detachGameView();
    // A view built again drops the effect it made before, unless that one already plays.
    if (m_effect && !m_effect->isRunning())
        m_effect->setOwnFlags(engine::Component::Delete);
    // Clearing the reference here means that a missing theme leaves no effect at all, not the
    // previous one.
    m_effect.reset();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    if (theme && (m_effect = theme->createParticleEffect("freezePickupFx"))) {
        if (const Maze* maze = m_owner->getMaze())
            m_effect->setPosition(maze->cellToPixel(m_cell));
        if (screen)
            screen->addToLayer(ScreenLayer::Effects, m_effect.get());
    }
    engine::Container* view = newView(screen, "backgroundCharacter");
    // Three puffs form a triangle round the centre, one 8 pixels above and two 6 below. Each gets
    // its own random wobble argument, so they need not move alike.
    const engine::Vec2 puffs[] = { { 0.0f, -8.0f }, { -12.0f, 6.0f }, { 12.0f, 6.0f } };
    for (const engine::Vec2& at : puffs) {
        engine::Image* puff = addImage(*view, themeImage("freezePuff"));
        puff->setPosition(at);
        puff->setScale(1.0f);
        puff->addEffect(new engine::SineWobble(1.1f, 1.5f, 1.5f, 1.5f, engine::randomFloat(0.0f, 1.0f)));
    }
    addImage(*view, themeImage("freezePickupBase"));
    GridObject::attachGameView(screen);
}

void FreezePickup::startPowerUp(PlayEvents& controller)
{
    controller.freezeMonsters();
    if (m_effect) {
        // Set before the start, so that the effect already cleans up after itself when the pickup
        // lets go of it.
        m_effect->setDeleteWhenDone(true);
        m_effect->start();
    }
}

} // namespace game
