#include "game/world/ColorChanger.h"

#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayController.h"

namespace game {

namespace {

GridObject* createChanger(Level* owner)
{
    return new ColorChanger(owner);
}

} // namespace

ColorChanger::ColorChanger(Level* owner)
    : Device(owner)
{
    m_shape = new CircleShape(10.0f);
}

const ClassRecord& ColorChanger::classRecord()
{
    static const ClassRecord record { "ColorChanger", &createChanger, KindColorChanger };
    return record;
}

void ColorChanger::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new ColorChanger(&level), level, attributes);
}

void ColorChanger::onHeroTouch(HeroWimbit*)
{
    if (PlayController* controller = getController())
        controller->onColorChangerTouched(m_color);
}

void ColorChanger::buildView(GameScreen* screen)
{
    engine::Ref<engine::Container> view = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    view->addChild(new engine::Image(theme ? theme->getImage("colorChangerBase") : nullptr));
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        view->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(4, view.get());
    m_view = view;
    setColor(m_color);
}

void ColorChanger::attachGameView(GameScreen* screen)
{
    detachGameView();
    buildView(screen);
    GridObject::attachGameView(screen);
}

void ColorChanger::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    buildView(screen);
    GridObject::attachEditorView(screen);
}

void ColorChanger::setColor(int32_t color)
{
    m_color = color >= 0 && color <= 4 ? color : 4;
    if (m_view) {
        m_view->setColorMode(1);
        m_view->setColor(colorValue(m_color));
    }
}

std::unique_ptr<engine::AttributeSet> ColorChanger::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setString("color", colorName(m_color));
    return params;
}

void ColorChanger::readXml(const engine::AttributeSet& attributes)
{
    setColor(colorFromName(attributes.getString("color", colorName(m_color))));
}

void ColorChanger::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("colorChanger");
    writer.writeString("color", colorName(m_color));
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

} // namespace game
