/*
 * Streams XML to a file as calls arrive, building no tree. A start tag stays open after
 * startElement so that the typed writers can add attributes to it; the next startElement,
 * endElement or write call closes it, so attributes must come first. The stack of names supplies
 * the end tags, and the depth sets the tab indent.
 */
#include "engine/io/XmlWriter.h"

#include <algorithm>
#include <cmath>

#include "engine/io/NumberText.h"

namespace engine {

XmlWriter::XmlWriter(const std::string& path)
    : FileOutputStream(path)
{
}

XmlWriter::XmlWriter(std::FILE* file)
    : FileOutputStream(file)
{
}

// An apostrophe passes through unchanged because writeAttribute puts values in double quotes.
std::string XmlWriter::escape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The parser drops raw tabs and line breaks inside values; references keep them.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The base class is called by name: this class's write would call closeStartTag, which calls back
// here while the tag still counts as open, and so recurse without end.
void XmlWriter::writeText(const std::string& text)
{
    FileOutputStream::write(text.data(), static_cast<int32_t>(text.size()));
}

void XmlWriter::writeIndent()
{
    // The clamp matters because a negative depth cast to size_t would ask for an enormous string.
    writeText(std::string(static_cast<size_t>(std::max(m_depth, 0)), '\t'));
}

void XmlWriter::closeStartTag()
{
    if (!m_startTagOpen)
        return;
    writeText(">\n");
    ++m_depth;
    m_startTagOpen = false;
}

void XmlWriter::writeAttribute(const std::string& name, const std::string& value)
{
    writeText(name + "=\"" + escape(value) + "\" ");
}

void XmlWriter::startElement(const std::string& name)
{
    // Must precede writeIndent, since closing the parent's tag raises the depth this element is
    // indented by.
    closeStartTag();
    m_names.push_back(name);
    writeIndent();
    writeText("<" + name + " ");
    m_startTagOpen = true;
}

// An element with no content ends as "/>" and never touches the depth. Root "r" holding an empty
// "a" gives "<r >", then a tab and "<a />", then "</r>" back at depth 0. A call with no element
// open does nothing.
void XmlWriter::endElement()
{
    if (m_names.empty())
        return;
    if (m_startTagOpen) {
        writeText("/>\n");
        m_startTagOpen = false;
    } else {
        --m_depth;
        writeIndent();
        writeText("</" + m_names.back() + ">\n");
    }
    m_names.pop_back();
}

void XmlWriter::writeFloatRange(const std::string& name, const FloatRange& value)
{
    writeAttribute(name, formatRange(formatFloat(value.min), formatFloat(value.max)));
}

void XmlWriter::writeIntRange(const std::string& name, const IntRange& value)
{
    writeAttribute(name, formatRange(formatInt(value.min), formatInt(value.max)));
}

void XmlWriter::writeChar(const std::string& name, char value)
{
    writeAttribute(name, std::string(1, value));
}

void XmlWriter::writeVec2(const std::string& name, const Vec2& value)
{
    writeAttribute(name, formatFloat(value.x) + "," + formatFloat(value.y));
}

void XmlWriter::writePoint(const std::string& name, const Point& value)
{
    writeAttribute(name, formatInt(value.x) + "," + formatInt(value.y));
}

void XmlWriter::writeBool(const std::string& name, bool value)
{
    writeAttribute(name, value ? "true" : "false");
}

void XmlWriter::writeFloat(const std::string& name, float value)
{
    writeAttribute(name, formatFloat(value));
}

void XmlWriter::writeInt(const std::string& name, int32_t value)
{
    writeAttribute(name, formatInt(value));
}

void XmlWriter::writeString(const std::string& name, const std::string& value)
{
    writeAttribute(name, value);
}

void XmlWriter::writeTime(const std::string& name, float seconds)
{
    // Truncated toward zero, clamped so that a huge or invalid time cannot overflow.
    int32_t whole = 0;
    // NaN and infinities keep 0. The bounds are the largest floats that fit int32_t.
    if (std::isfinite(seconds))
        whole = static_cast<int32_t>(std::fmax(std::fmin(seconds, 2147483520.0f), -2147483520.0f));
    // Seconds aren't padded and both parts carry the sign: 125.9 gives "2:5", -75 gives "-1:-15".
    writeAttribute(name, formatInt(whole / 60) + ":" + formatInt(whole % 60));
}

// Raw content goes out unescaped, after the open start tag is ended.
int32_t XmlWriter::write(const void* data, int32_t count)
{
    closeStartTag();
    return FileOutputStream::write(data, count);
}

} // namespace engine
