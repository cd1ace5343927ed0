/*
 * Turns drawing calls into DrawCall entries: record takes a snapshot of the render state, the
 * drawing method adds its own arguments, and the entry goes to the end of calls, which so keeps
 * the drawing order. Fields a method has no argument for keep their defaults. Bitmaps, fonts and
 * effects are kept as bare pointers, so they must still be alive if a test looks into them.
 */
#include "support/RecordingRenderContext.h"

namespace test {

// Copies the state as it stands now, so later changes to the context leave the entry alone. It
// does not append; the caller does that once its arguments are filled in.
DrawCall RecordingRenderContext::record(const std::string& kind)
{
    DrawCall call;
    call.kind = kind;
    call.translation = getTranslation();
    call.scale = engine::Vec2(getScaleX(), getScaleY());
    call.rotation = getRotation();
    call.alpha = getAlpha();
    call.color = getColor();
    call.colorMode = getColorMode();
    call.font = getFont();
    call.effect = getEffect();
    call.smoothing = getSmoothing();
    call.modeWord = getModeWord();
    return call;
}

void RecordingRenderContext::drawImage(engine::Bitmap* bitmap, const engine::Rect& source, float x, float y)
{
    DrawCall call = record("image");
    call.bitmap = bitmap;
    call.source = source;
    call.at = engine::Vec2(x, y);
    calls.push_back(call);
}

void RecordingRenderContext::drawImageAt(engine::Bitmap* bitmap, float x, float y)
{
    DrawCall call = record("imageAt");
    call.bitmap = bitmap;
    call.at = engine::Vec2(x, y);
    calls.push_back(call);
}

void RecordingRenderContext::drawImageAtOrigin(engine::Bitmap* bitmap)
{
    DrawCall call = record("imageAtOrigin");
    call.bitmap = bitmap;
    calls.push_back(call);
}

void RecordingRenderContext::drawText(const char* text, float x, float y)
{
    DrawCall call = record("text");
    // Building a std::string from a null pointer is undefined, so null is kept as empty text.
    call.text = text ? text : "";
    call.at = engine::Vec2(x, y);
    calls.push_back(call);
}

void RecordingRenderContext::drawTextAtOrigin(const char* text)
{
    // Kept as an ordinary "text" call at (0,0); the place on the screen is then in the
    // translation.
    drawText(text, 0.0f, 0.0f);
}

void RecordingRenderContext::drawRect(const engine::Rect& rect)
{
    DrawCall call = record("rect");
    call.source = rect;
    calls.push_back(call);
}

void RecordingRenderContext::drawRectSize(float w, float h)
{
    // Shares its kind with drawRect, but the size is in `to` and `source` stays zero.
    DrawCall call = record("rect");
    call.to = engine::Vec2(w, h);
    calls.push_back(call);
}

void RecordingRenderContext::fillRect(const engine::Rect& rect)
{
    DrawCall call = record("fillRect");
    call.source = rect;
    calls.push_back(call);
}

void RecordingRenderContext::fillRectSize(float w, float h)
{
    DrawCall call = record("fillRect");
    call.to = engine::Vec2(w, h);
    calls.push_back(call);
}

void RecordingRenderContext::drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    DrawCall call = record("line");
    call.at = from;
    call.to = to;
    calls.push_back(call);
}

void RecordingRenderContext::drawCircle(const engine::Vec2& centre, float radius)
{
    DrawCall call = record("circle");
    call.at = centre;
    // The radius is put in both parts of `to`, as DrawCall has no field for it.
    call.to = engine::Vec2(radius, radius);
    calls.push_back(call);
}

std::vector<DrawCall> RecordingRenderContext::callsOf(const std::string& kind) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& call : calls) {
        if (call.kind == kind)
            out.push_back(call);
    }
    return out;
}

} // namespace test
