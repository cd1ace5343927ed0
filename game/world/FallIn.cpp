/*
 * Registers, loads and draws a power-up whose effect is a single call that starts the controller's
 * chain shrink.
 */
#include "game/world/FallIn.h"

#include "game/world/PlayEvents.h"

namespace game {

FallIn::FallIn(Level* owner)
    : PowerUp(owner, 14.0f)
{
}

const ClassRecord& FallIn::classRecord()
{
    static const ClassRecord record { "FallIn", &create<FallIn>, ObjectKind::Device };
    return record;
}

void FallIn::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new FallIn(&level), level, attributes);
}

void FallIn::attachGameView(GameScreen* screen)
{
    // Dropping the old view first keeps a second attach from leaving two pictures on the screen.
    detachGameView();
    addImage(*newView(screen, "backgroundCharacter"), themeImage("fallIn"));
    GridObject::attachGameView(screen);
}

void FallIn::startPowerUp(PlayEvents& controller)
{
    controller.startChainShrink();
}

} // namespace game
