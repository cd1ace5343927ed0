/*
 * Manages the stack of render states and lays out text on top of the abstract drawImage. Drawing
 * text reads the font, scale and alignment from the top state, works out the starting point, then
 * walks the bytes and draws one image rectangle per glyph.
 */
#include "engine/graphics/RenderContext.h"

#include "engine/graphics/Bitmap.h"

namespace engine {

RenderContext::RenderContext()
{
    m_states.push_back(new RenderState);
    m_depth = 1;
}

RenderContext::~RenderContext()
{
    for (RenderState* state : m_states)
        delete state;
}

// Reuses a record left over from an earlier pop when there is one. The reference to the current
// record survives push_back, because the deque holds pointers.
void RenderContext::pushState()
{
    const RenderState& current = top();
    if (m_depth < m_states.size())
        *m_states[m_depth] = current;
    else
        m_states.push_back(new RenderState(current));
    ++m_depth;
}

void RenderContext::popState()
{
    if (m_depth <= 1)
        return;
    RenderState& state = top();
    // The record stays allocated, so its references are dropped here; otherwise it would keep the
    // font and effect alive until a later push overwrote them.
    state.font.reset();
    state.effect.reset();
    --m_depth;
}

void RenderContext::drawText(const char* text, float x, float y)
{
    const RenderState& state = top();
    Font* font = state.font.get();
    if (!font || !text)
        return;
    // The font and image stay alive through the state's reference while glyphs are drawn.
    Ref<Font> hold(font);
    const float sx = state.scale.x, sy = state.scale.y;
    // Indexed by the two-bit alignment, so the spare value 3 acts like 0. Centring a string 40
    // wide at scale 2 moves x left by 40 * 2 * 0.5 = 40.
    static const float kFactors[4] = {0.0f, 0.5f, 1.0f, 0.0f};
    const uint32_t alignX = state.field(RenderState::kAlignXMask, 0);
    const uint32_t alignY = state.field(RenderState::kAlignYMask, 2);
    x -= static_cast<float>(font->getStringWidth(text)) * sx * kFactors[alignX];
    y -= static_cast<float>(font->getHeight()) * sy * kFactors[alignY];
    if (alignY == 0)
        y += static_cast<float>(font->getTopOffset()) * sy;
    else if (alignY == 2)
        y -= static_cast<float>(font->getTopOffset()) * sy;
    Bitmap* image = font->getImage();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const uint8_t c = *p;
        if (font->hasGlyph(c)) {
            x += static_cast<float>(font->getGlyphOffset(c)) * sx;
            // Without an image the pen still advances.
            if (image)
                drawImage(image, font->getGlyphRect(c), x, y);
            x += static_cast<float>(font->getGlyphAdvance(c)) * sx;
        } else {
            // A byte without a glyph, line breaks included, only moves the pen by the space width.
            x += static_cast<float>(font->getSpaceWidth()) * sx;
        }
    }
}

void RenderContext::drawTextAtOrigin(const char* text)
{
    drawText(text, 0.0f, 0.0f);
}

void RenderContext::drawChar(char c)
{
    const char text[2] = {c, '\0'};
    drawTextAtOrigin(text);
}

} // namespace engine
