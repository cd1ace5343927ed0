/*
 * Keeps the drawing settings in a stack of records, where setters and getters work on the top one.
 * Callers bracket their changes with pushState and popState: the push copies the current record,
 * so nested drawing starts from the caller's values, and the pop brings those back. Small settings
 * share one mode word, packed and unpacked by the masks in RenderState.
 */
#pragma once
// The graphics context handed to every draw of a frame: a stack of render states (translation, scale,
// rotation, alpha, colour and colour mode, font, effect, clip rectangle, alignment, smoothing) and the
// drawing operations, which SoftRenderContext implements. The text operations are drawn here, glyph by glyph.

#include <cstdint>
#include <deque>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/graphics/ColorMode.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/WaveEffect.h"

namespace engine {

class Bitmap;

// The values are stored directly in the mode word and index the alignment factors in drawText, so
// they must stay 0, 1 and 2.
enum class TextAlignX : uint32_t { Left = 0, Center = 1, Right = 2 };
enum class TextAlignY : uint32_t { Top = 0, Middle = 1, Bottom = 2 };

// Copied whole by pushState, so a new member is saved and restored without further code. One that
// holds a reference also needs releasing in popState.
struct RenderState {
    Vec2 translation{0.0f, 0.0f};
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    float alpha = 1.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    Ref<Font> font;
    Ref<WaveEffect> effect;
    // Empty until a derived context or a caller sets it, and an empty clip lets no fill through.
    Rect clipRect{0, 0, 0, 0};
    uint32_t mode = 0;

    // The masks must not overlap, and each has to agree with the shift its callers pass: 0 and 2
    // for alignment, 4 for the colour mode, 6 for smoothing.
    static constexpr uint32_t kAlignXMask = 0x03, kAlignYMask = 0x0C, kColorModeMask = 0x30, kSmoothingMask = 0x40;

    uint32_t field(uint32_t mask, int shift) const { return (mode & mask) >> shift; }
    // Bits of the value that do not fit the mask are discarded, so a neighbouring field is not
    // disturbed. With mode 0x01, storing 2 under mask 0x0C and shift 2 gives 0x09.
    void setField(uint32_t mask, int shift, uint32_t value) { mode = (mode & ~mask) | ((value << shift) & mask); }
};

class RenderContext : public Object {
public:
    RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    ~RenderContext() override;

    // Text drawing calls this for each glyph with a position that does not yet include the
    // translation; the implementation adds it.
    virtual void drawImage(Bitmap* bitmap, const Rect& source, float x, float y) = 0;
    virtual void drawImageAt(Bitmap* bitmap, float x, float y) = 0;
    virtual void drawImageAtOrigin(Bitmap* bitmap) = 0;
    virtual void drawText(const char* text, float x, float y);
    virtual void drawTextAtOrigin(const char* text);
    virtual void drawChar(char c);
    virtual void drawRect(const Rect& rect) = 0;
    virtual void drawRectSize(float w, float h) = 0;
    virtual void fillRect(const Rect& rect) = 0;
    virtual void fillRectSize(float w, float h) = 0;
    virtual void drawLine(const Vec2& from, const Vec2& to) = 0;
    virtual void drawCircle(const Vec2& centre, float radius) = 0;

    void pushState();
    // The base state is never popped.
    void popState();
    // Counts the base state, so it is 1 when nothing has been pushed.
    size_t stateDepth() const { return m_depth; }

    void setTranslation(float x, float y) { top().translation.set(x, y); }
    void translate(float dx, float dy) { top().translation.translate(dx, dy); }
    Vec2 getTranslation() const { return top().translation; }
    void setScale(float sx, float sy) { top().scale.set(sx, sy); }
    // Multiplies into the current scale and leaves the translation as it is.
    void scale(float sx, float sy)
    {
        top().scale.x *= sx;
        top().scale.y *= sy;
    }
    float getScaleX() const { return top().scale.x; }
    float getScaleY() const { return top().scale.y; }
    void rotate(float r) { top().rotation += r; }
    float getRotation() const { return top().rotation; }
    void setAlpha(float a) { top().alpha = a; }
    void multiplyAlpha(float a) { top().alpha *= a; }
    float getAlpha() const { return top().alpha; }
    void setColor(const Color& color) { top().color = color; }
    void setColorRGB(float r, float g, float b) { top().color.setRGB(r, g, b); }
    void setColorRGBA(float r, float g, float b, float a) { top().color = Color(r, g, b, a); }
    Color getColor() const { return top().color; }
    void setColorMode(ColorMode mode)
    {
        top().setField(RenderState::kColorModeMask, 4, static_cast<uint32_t>(mode));
    }
    ColorMode getColorMode() const
    {
        return static_cast<ColorMode>(top().field(RenderState::kColorModeMask, 4));
    }
    void setFont(Font* font) { top().font = font; }
    Font* getFont() const { return top().font.get(); }
    void setEffect(WaveEffect* effect) { top().effect = effect; }
    WaveEffect* getEffect() const { return top().effect.get(); }
    void setTextAlignX(uint32_t align) { top().setField(RenderState::kAlignXMask, 0, align); }
    void setTextAlignY(uint32_t align) { top().setField(RenderState::kAlignYMask, 2, align); }
    // Only the lowest bit of the argument is kept, so pass 0 or 1; a value of 2 would switch
    // smoothing off.
    void setSmoothing(uint32_t on) { top().setField(RenderState::kSmoothingMask, 6, on); }
    bool getSmoothing() const { return top().field(RenderState::kSmoothingMask, 6) != 0; }
    void setClipRect(const Rect& rect) { top().clipRect = rect; }
    Rect getClipRect() const { return top().clipRect; }
    uint32_t getModeWord() const { return top().mode; }

protected:
    // Valid because the constructor pushes a base record and popState stops at depth 1. A
    // reference taken here refers to that record even after a push, not to the new top.
    RenderState& top() { return *m_states[m_depth - 1]; }
    const RenderState& top() const { return *m_states[m_depth - 1]; }

private:
    // Records above the depth stay allocated for the next push.
    std::deque<RenderState*> m_states;
    // Number of records in use, which can be less than m_states.size(). The current state is at
    // index m_depth - 1.
    size_t m_depth = 0;
};

} // namespace engine
