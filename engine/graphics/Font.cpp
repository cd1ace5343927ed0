/*
 * Measures text and lays out glyph rectangles on a font picture. Loading runs a handler over the
 * XML definition, which calls back to set the picture and then add glyphs one by one. A cursor
 * carries the layout from glyph to glyph, so the order of those calls decides each rectangle.
 */
#include "engine/graphics/Font.h"

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/graphics/FontHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"

namespace engine {

namespace {

// Keeps the layout arithmetic of hostile definitions within range.
int32_t bounded(int32_t v)
{
    constexpr int32_t kLimit = 1 << 20;
    return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

} // namespace

Font::Font(App* owner) : m_owner(owner)
{
    for (Rect& rect : m_rects)
        rect.clear();
}

int32_t Font::getStringWidth(const char* text) const
{
    if (!text)
        return 0;
    int32_t width = 0;
    // Bytes are read as unsigned so that codes above 127 index the glyph tables correctly. A
    // character without a glyph counts as a space.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const uint8_t c = *p;
        if (hasGlyph(c))
            width += getGlyphOffset(c) + getGlyphAdvance(c);
        else
            width += m_metrics.spaceWidth;
    }
    return width;
}

void Font::setImage(Bitmap* image, const FontMetrics& metrics)
{
    m_image = image;
    m_metrics = metrics;
    m_metrics.height = bounded(metrics.height);
    m_metrics.gap = bounded(metrics.gap);
    m_cursorX = 0;
    m_cursorY = 0;
}

void Font::addGlyph(uint8_t c, int32_t a, int32_t b, int32_t cAfter)
{
    a = bounded(a), b = bounded(b), cAfter = bounded(cAfter);
    m_a[c] = a;
    m_b[c] = b;
    m_c[c] = cAfter;
    const int32_t imageWidth = m_image ? m_image->getWidth() : 0;
    const int32_t gap = m_metrics.gap;
    // Wraps when the cell would pass the picture's edge. With width 64, gap 1 and glyphs 10 wide,
    // cells take 12, so the sixth, at 60, moves down a row.
    if (m_cursorX + 2 * gap + b > imageWidth) {
        m_cursorX = 0;
        m_cursorY += m_metrics.height + 2 * gap;
    }
    const int32_t left = m_cursorX + gap, top = m_cursorY + gap;
    m_rects[c].set(left, top, left + b, top + m_metrics.height);
    m_cursorX += b + 2 * gap;
}

void Font::load(const std::string& name)
{
    FontHandler handler(this);
    m_owner->parseXmlFile(name, &handler);
}

void Font::loadFromFile(const std::string& path)
{
    FontHandler handler(this);
    Ref<XmlInputSource> source = m_owner->openDiskXmlSource(path);
    if (!source)
        return;
    XmlParser::parse(&handler, source.get());
    source->close();
}

} // namespace engine
