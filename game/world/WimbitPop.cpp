/*
 * Hands its colour to the play controller when the hero touches it, then marks itself dead so that
 * a further touch does nothing. The picture is chosen by the colour's name whenever showColor
 * runs.
 */
#include "game/world/WimbitPop.h"

#include "engine/core/StringUtils.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createPop(Level* owner)
{
    return new WimbitPop(owner);
}

} // namespace

WimbitPop::WimbitPop(Level* owner)
    : ColorDevice(owner, "wimbitPop")
{
    m_shape = new CircleShape(10.0f);
}

const ClassRecord& WimbitPop::classRecord()
{
    static const ClassRecord record { "WimbitPop", &createPop, ObjectKind::Device };
    return record;
}

void WimbitPop::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new WimbitPop(&level), level, attributes);
}

void WimbitPop::onHeroTouch(HeroWimbit*)
{
    if (isDead())
        return;
    // With no controller the colour goes nowhere, but the device is still used up.
    if (PlayEvents* controller = getPlayEvents())
        controller->onBubblePop(m_color);
    setDead();
}

void WimbitPop::showColor(engine::Container& view)
{
    // Clearing first leaves one picture after a colour change instead of a stack of them.
    view.removeAllChildren();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    const std::string name = engine::formatChecked("wimbitPop%s", { colorName(m_color) });
    view.addChild(new engine::Image(theme ? theme->getImage(name) : nullptr));
}

} // namespace game
