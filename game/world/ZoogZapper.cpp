/*
 * Shows a wobbling picture on the background character layer and, when the power-up starts, hands
 * over to the play controller's startZapper.
 */
#include "game/world/ZoogZapper.h"

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/world/PlayEvents.h"

namespace game {

ZoogZapper::ZoogZapper(Level* owner)
    : PowerUp(owner, 10.0f)
{
}

const ClassRecord& ZoogZapper::classRecord()
{
    static const ClassRecord record { "ZoogZapper", &create<ZoogZapper>, ObjectKind::Device };
    return record;
}

void ZoogZapper::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new ZoogZapper(&level), level, attributes);
}

void ZoogZapper::attachGameView(GameScreen* screen)
{
    // Drops an earlier view first, so attaching twice does not leave two pictures.
    detachGameView();
    engine::Image* image = addImage(*newView(screen, "backgroundCharacter"), themeImage("zoogZapper"));
    // Each attach draws its own number from 3 to 6, so two zappers need not wobble alike.
    image->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(3.0f, 6.0f), 0.0f, 2.0f, 0.0f));
    GridObject::attachGameView(screen);
}

void ZoogZapper::startPowerUp(PlayEvents& controller)
{
    controller.startZapper();
}

} // namespace game
