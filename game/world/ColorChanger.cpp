/*
 * Draws the tinted marker and passes its colour to the play controller on a touch, leaving the
 * effect to the controller.
 */
#include "game/world/ColorChanger.h"

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createChanger(Level* owner)
{
    return new ColorChanger(owner);
}

} // namespace

ColorChanger::ColorChanger(Level* owner)
    : ColorDevice(owner, "colorChanger")
{
    m_shape = new CircleShape(10.0f);
}

const ClassRecord& ColorChanger::classRecord()
{
    static const ClassRecord record { "ColorChanger", &createChanger, ObjectKind::ColorChanger };
    return record;
}

void ColorChanger::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new ColorChanger(&level), level, attributes);
}

void ColorChanger::onHeroTouch(HeroWimbit*)
{
    // Without a play controller a touch does nothing.
    if (PlayEvents* controller = getPlayEvents())
        controller->onColorChangerTouched(m_color);
}

void ColorChanger::showColor(engine::Container& view)
{
    // showColor runs again whenever the colour is set, so the base image is added only to an empty
    // view; later calls just change the tint.
    if (view.getChildCount() == 0) {
        Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
        view.addChild(new engine::Image(theme ? theme->getImage("colorChangerBase") : nullptr));
    }
    view.setColorMode(engine::ColorMode::Additive);
    view.setColor(colorValue(m_color));
}

} // namespace game
