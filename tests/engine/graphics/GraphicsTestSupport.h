#pragma once
// Small helpers shared by the graphics tests: bitmaps filled from a function and pixel access.

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"

namespace test {

inline engine::Ref<engine::MemoryBitmap> makeBitmap(int32_t w, int32_t h,
                                                    const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    engine::Ref<engine::MemoryBitmap> bitmap(new engine::MemoryBitmap);
    bitmap->allocate(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap->pixels()[y * w + x] = pixel(x, y);
    return bitmap;
}

inline engine::Ref<engine::MemoryBitmap> solidBitmap(int32_t w, int32_t h, uint32_t value)
{
    return makeBitmap(w, h, [value](int32_t, int32_t) { return value; });
}

inline uint32_t pixelAt(engine::MemoryBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.pixels()[y * bitmap.getWidth() + x];
}

// A distinct opaque value per position.
inline uint32_t patternPixel(int32_t x, int32_t y)
{
    return 0xFF000000u | (uint32_t(x * 7 + 1) << 16) | (uint32_t(y * 13 + 2) << 8) | uint32_t((x ^ y) & 0xFF);
}

} // namespace test
