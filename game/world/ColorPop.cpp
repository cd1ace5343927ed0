/*
 * Keeps a colour number for a touchable level object, shows it as one themed picture, and reads
 * and writes it as a colour name. Both attach methods drop the old view and go through buildView,
 * which stores the new container and then lets setColor fill it. A touch passes the colour to the
 * play controller and marks the object dead, so it fires once.
 */
#include "game/world/ColorPop.h"

#include "engine/core/StringUtils.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayController.h"

namespace game {

namespace {

GridObject* createPop(Level* owner)
{
    return new WimbitPop(owner);
}

} // namespace

WimbitPop::WimbitPop(Level* owner)
    : Device(owner)
{
    m_shape = new CircleShape(10.0f);
}

const ClassRecord& WimbitPop::classRecord()
{
    static const ClassRecord record { "WimbitPop", &createPop, KindDevice };
    return record;
}

void WimbitPop::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new WimbitPop(&level), level, attributes);
}

void WimbitPop::onHeroTouch(HeroWimbit*)
{
    // The touch call comes in each overlapping frame, so without this test a second one could
    // report the colour again.
    if (isDead())
        return;
    if (PlayController* controller = getController())
        controller->onBubblePop(m_color);
    setDead();
}

void WimbitPop::buildView(GameScreen* screen)
{
    engine::Ref<engine::Container> view = new engine::Container();
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        view->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(4, view.get());
    // The view must be stored before setColor runs, because setColor finds it through getView and
    // adds no picture when there is none.
    m_view = view;
    setColor(m_color);
}

void WimbitPop::attachGameView(GameScreen* screen)
{
    detachGameView();
    buildView(screen);
    GridObject::attachGameView(screen);
}

void WimbitPop::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    buildView(screen);
    GridObject::attachEditorView(screen);
}

void WimbitPop::setColor(int32_t color)
{
    // 0 to 4 are kept; -1 or 7 becomes 4.
    m_color = color >= 0 && color <= 4 ? color : 4;
    engine::Container* view = getView();
    if (!view)
        return;
    view->removeAllChildren();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    const std::string name = engine::formatChecked("wimbitPop%s", { colorName(m_color) });
    view->addChild(new engine::Image(theme ? theme->getImage(name) : nullptr));
}

std::unique_ptr<engine::AttributeSet> WimbitPop::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setString("color", colorName(m_color));
    return params;
}

void WimbitPop::readXml(const engine::AttributeSet& attributes)
{
    // An element without "color" gets the current colour's name as default and so keeps its
    // colour.
    setColor(colorFromName(attributes.getString("color", colorName(m_color))));
}

void WimbitPop::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("wimbitPop");
    writer.writeString("color", colorName(m_color));
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

} // namespace game
