/*
 * Keeps a device's colour and its view in step. Reading and attaching both go through setColor,
 * which stores the colour and has the subclass paint it with showColor if there is a view.
 */
#include "game/world/ColorDevice.h"

#include "engine/io/XmlWriter.h"
#include "engine/ui/Container.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"

namespace game {

ColorDevice::ColorDevice(Level* owner, const char* element)
    : Device(owner)
    , m_element(element)
{
}

// Null until a view has been attached.
engine::Container* ColorDevice::getView() const
{
    return dynamic_cast<engine::Container*>(m_view.get());
}

void ColorDevice::buildView(GameScreen* screen)
{
    engine::Ref<engine::Container> view = new engine::Container();
    showView(view.get(), screen, ScreenLayer::Floor);
    // The view has to be shown first, because setColor finds it through m_view; setting the same
    // colour again paints the new, empty container.
    setColor(m_color);
}

void ColorDevice::attachGameView(GameScreen* screen)
{
    detachGameView();
    buildView(screen);
    GridObject::attachGameView(screen);
}

void ColorDevice::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    buildView(screen);
    GridObject::attachEditorView(screen);
}

void ColorDevice::setColor(FollowerColor color)
{
    // A value that isn't a follower colour is stored as None.
    m_color = isFollowerColor(color) ? color : FollowerColor::None;
    if (engine::Container* view = getView())
        showColor(*view);
}

std::unique_ptr<engine::AttributeSet> ColorDevice::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setString("color", colorName(m_color));
    return params;
}

void ColorDevice::readXml(const engine::AttributeSet& attributes)
{
    // A missing attribute keeps the current colour.
    setColor(colorFromName(attributes.getString("color", colorName(m_color))));
}

void ColorDevice::writeXml(engine::XmlWriter& writer)
{
    writer.startElement(m_element);
    writer.writeString("color", colorName(m_color));
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

} // namespace game
