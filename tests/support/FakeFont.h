#pragma once
// A fixed-width font for tests: every character is `charWidth` pixels wide and a line `lineHeight` high.
// It has no glyph picture, so it measures text but draws no glyphs.

#include <cstdint>

#include "engine/graphics/Font.h"

namespace test {

engine::Font* makeFixedWidthFont(engine::App* owner, int32_t charWidth, int32_t lineHeight);

} // namespace test
