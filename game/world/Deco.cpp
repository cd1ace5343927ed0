/*
 * Holds a named image that can report right clicks to one listener and write its name and pixel
 * position as a "deco" element.
 */
#include "game/world/Deco.h"

#include "engine/io/XmlWriter.h"

namespace game {

// The wall test is a case-sensitive substring search: "wallTop" counts, "WallTop" does not.
Deco::Deco(const std::string& name, engine::Bitmap* bitmap, bool missingImage)
    : Image(bitmap)
    , m_name(name)
    , m_missingImage(missingImage)
    , m_wallDeco(name.find("wall") != std::string::npos || name.find("corner") != std::string::npos)
{
}

Deco::~Deco() = default;

void Deco::setClickListener(DecoClickListener* listener)
{
    // The signal is connected once, so later calls just swap the listener; null silences the
    // clicks.
    setOwnFlags(Input);
    if (!isConnectedTo(&rightDownSignal))
        rightDownSignal.connect(this, &Deco::rightDown);
    m_clickListener = listener;
}

void Deco::onRightClick()
{
    if (m_clickListener)
        m_clickListener->decoClicked(*this);
}

void Deco::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("deco");
    writer.writeString("decoName", m_name);
    writer.writeVec2("pos", getPosition());
    writer.endElement();
}

void Deco::rightDown(engine::MouseEvent*)
{
    onRightClick();
}

} // namespace game
