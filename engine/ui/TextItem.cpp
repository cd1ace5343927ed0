/*
 * Breaks text into lines, measures them and draws them aligned about the position. The text
 * setters fill m_lines and recompute the bounds, and the number and time setters format a string
 * and take the single-line route. draw() runs drawLines() once for the text and, with the shadow
 * style, once before it for the shadow. The font held here supplies the metrics, and without one
 * the lines have no height or width.
 */
#include "engine/ui/TextItem.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/App.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

TextItem::TextItem()
{
    setOwnFlags(Visible);
    addFlags(BoundsDirty);
}

TextItem::~TextItem() = default;

void TextItem::setText(const std::string& text)
{
    m_text = text;
    m_lines.clear();
    size_t start = 0;
    // The separator is the two characters backslash and n, not a newline character, hence the step
    // of 2. An empty text still gives one empty line, and a trailing separator adds an empty last
    // line that counts towards the height.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", start)) {
        m_lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    m_lines.push_back(text.substr(start));
    recalcBounds();
    // Must follow recalcBounds(), which clears this flag.
    addFlags(BoundsDirty);
}

void TextItem::setSingleLine(const std::string& text)
{
    m_text = text;
    m_lines.assign(1, text);
    recalcBounds();
    addFlags(BoundsDirty);
}

void TextItem::setXAlign(int32_t align)
{
    m_xAlign = align;
    addFlags(BoundsDirty);
}

void TextItem::setYAlign(int32_t align)
{
    m_yAlign = align;
    addFlags(BoundsDirty);
}

void TextItem::setFontName(const std::string& name)
{
    // Without an App the item keeps the font it has.
    if (App* app = getApp())
        setFont(app->getFont(name));
    addFlags(BoundsDirty);
}

void TextItem::setShadow(float opacity, float offsetX, float offsetY)
{
    m_shadowOpacity = opacity;
    m_shadowOffset.set(offsetX, offsetY);
}

std::string TextItem::groupDigits(const std::string& digits)
{
    const size_t first = !digits.empty() && digits[0] == '-' ? 1 : 0;
    std::string out = digits.substr(0, first);
    const size_t count = digits.size() - first;
    for (size_t i = 0; i < count; ++i) {
        // A comma goes in where the digits still to come are a multiple of three; i > 0 prevents a
        // leading one. "1234567" has 7 digits, so commas precede indexes 1 and 4: "1,234,567".
        if (i > 0 && (count - i) % 3 == 0)
            out += ',';
        out += digits[first + i];
    }
    return out;
}

void TextItem::setNumber(int32_t value, const std::string& prefix)
{
    setSingleLine(prefix + groupDigits(std::to_string(value)));
}

void TextItem::setZeroPaddedNumber(uint32_t value, int32_t padMode)
{
    char text[32];
    switch (padMode) {
    case 1:
        // Zeros are added before the grouping, so they are grouped too: 42 becomes "000042" and
        // then "000,042". The width is a minimum, and a longer value keeps all its digits.
        std::snprintf(text, sizeof text, "%06u", value);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%09u", value);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%012u", value);
        break;
    default:
        std::snprintf(text, sizeof text, "%u", value);
        break;
    }
    setSingleLine(groupDigits(text));
}

// A negative time (a countdown that overshot by a frame) shows as zero rather than as "0:-1".
void TextItem::setTime(int32_t seconds, bool showHours)
{
    seconds = std::max(seconds, 0);
    // 3725 seconds give h = 1, m = 2, s = 5 and print as "1:02:05". Without hours, 65 prints as
    // "01:05" and 5 as "0:05".
    const int32_t s = seconds % 60, m = (seconds / 60) % 60, h = seconds / 3600;
    const char* padS = s < 10 ? "0" : "";
    const char* padM = m < 10 ? "0" : "";
    char text[48];
    if (h > 0 || showHours)
        std::snprintf(text, sizeof text, "%d:%s%d:%s%d", h, padM, m, padS, s);
    else if (m > 0)
        std::snprintf(text, sizeof text, "%s%d:%s%d", padM, m, padS, s);
    else
        std::snprintf(text, sizeof text, "0:%s%d", padS, s);
    setSingleLine(text);
}

void TextItem::recalcBounds()
{
    if (!m_font) {
        m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
        removeFlags(BoundsDirty);
        return;
    }
    int32_t widest = 0;
    for (const std::string& line : m_lines)
        widest = std::max(widest, m_font->getStringWidth(line));
    const float width = static_cast<float>(widest);
    const float height = static_cast<float>(m_lines.size()) * static_cast<float>(m_font->getLineHeight());
    float left = m_position.x, top = m_position.y;
    // The position is the anchor: a centred text 100 wide at x = 200 starts at 150, a
    // right-aligned one at 100.
    if (m_xAlign == 1)
        left -= width * 0.5f;
    else if (m_xAlign == 2)
        left -= width;
    if (m_yAlign == 1)
        top -= height * 0.5f;
    else if (m_yAlign == 2)
        top -= height;
    m_bounds.set(left, top, left + width, top + height);
    removeFlags(BoundsDirty);
}

void TextItem::draw(RenderContext& context)
{
    if (m_text.empty() || !isVisible())
        return;
    if (m_style & Shadow) {
        // drawLines() moves the translation, so the shadow pass needs a saved state; otherwise the
        // text itself would start shifted.
        context.pushState();
        context.translate(m_shadowOffset.x, m_shadowOffset.y);
        // Adding -1 to each colour channel turns the glyphs black whatever their own colour.
        context.setColorRGBA(-1.0f, -1.0f, -1.0f, 1.0f);
        context.setColorMode(ColorMode::Additive);
        // Scaled by the current alpha, so the shadow fades together with its surroundings.
        context.setAlpha(context.getAlpha() * m_shadowOpacity);
        drawLines(context);
        context.popState();
    }
    drawLines(context);
}

void TextItem::drawLines(RenderContext& context)
{
    context.setTextAlignX(static_cast<uint32_t>(m_xAlign));
    context.setTextAlignY(static_cast<uint32_t>(m_yAlign));
    const int32_t lh = m_font ? m_font->getLineHeight() : 0;
    // The height of all lines but one, since the context's vertical alignment already places a
    // single line. Three lines of 20 give 40: a centred block moves up by 20, a bottom-aligned one
    // by 40.
    const float blockRise = static_cast<float>(static_cast<int32_t>(m_lines.size()) * lh - lh);
    if (m_yAlign == 1)
        context.translate(0.0f, -blockRise * 0.5f);
    else if (m_yAlign == 2)
        context.translate(0.0f, -blockRise);
    for (const std::string& line : m_lines) {
        context.drawTextAtOrigin(line.c_str());
        if (m_style & (Strikethrough | Underline)) {
            const int32_t w = m_font ? m_font->getStringWidth(line) : 0;
            const float fw = static_cast<float>(w);
            if (m_style & Strikethrough) {
                const float x0 = m_xAlign == 2 ? -fw : (m_xAlign == 1 ? -fw * 0.5f : 0.0f);
                // The middle of the line as seen from its anchor, which is its top, centre or
                // bottom depending on the alignment.
                const float yy = static_cast<float>(m_yAlign == 0 ? lh / 2 : (m_yAlign == 1 ? 0 : -(lh / 2)));
                context.drawLine(Vec2(x0, yy), Vec2(x0 + fw, yy));
            }
            if (m_style & Underline) {
                const float x0 = m_xAlign == 2 ? -fw : (m_xAlign == 1 ? static_cast<float>(-(w / 2)) : 0.0f);
                // The bottom edge of the line, measured from the same anchor.
                const float yy = static_cast<float>(m_yAlign == 0 ? lh : (m_yAlign == 1 ? lh / 2 : 0));
                context.drawLine(Vec2(x0, yy), Vec2(x0 + fw, yy));
            }
        }
        // Not undone after the last line; a caller that needs the old translation has to save it.
        context.translate(0.0f, static_cast<float>(lh));
    }
}

} // namespace engine
