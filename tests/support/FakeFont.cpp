/*
 * Builds a font from metrics alone, with a null image, and returns the pointer it allocated.
 */
#include "support/FakeFont.h"

namespace test {

engine::Font* makeFixedWidthFont(engine::App* owner, int32_t charWidth, int32_t lineHeight)
{
    auto* font = new engine::Font(owner);
    engine::FontMetrics metrics;
    metrics.height = lineHeight;
    metrics.spaceWidth = charWidth;
    font->setImage(nullptr, metrics);
    return font;
}

} // namespace test
