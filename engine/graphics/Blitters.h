#pragma once
// The software blitters: copy a rectangle of one 32-bit surface onto another with one of five blend modes
// (opaque, alpha test, alpha blend, additive tint, multiplicative tint), unscaled, at a sub-pixel position,
// with a row wave, scaled (nearest or filtered) or rotated. Every blit is timed and its pixels counted.

#include <cstdint>

#include "engine/core/Geometry.h"

namespace engine {

class Surface;
class WaveEffect;

struct OpaqueParams {
    uint8_t unused = 0;
};

struct AlphaTestParams {
    uint8_t threshold = 0;
};

struct AlphaBlendParams {
    int32_t opacity = 255;
};

// Tint channels are a colour channel times 255, truncated and not clamped to a byte.
struct TintParams {
    int32_t red = 0, green = 0, blue = 0;
    uint8_t alpha = 255;

    static TintParams fromColor(const Color& color, float alpha);
};

// Filter flag bit that selects filtered scaling.
constexpr uint32_t kFilterBilinear = 4;

void blitOpaque(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                float sx, float sy, float rotation, uint32_t filter, const OpaqueParams& params,
                const WaveEffect* effect);
void blitAlphaTest(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                   float sx, float sy, float rotation, uint32_t filter, const AlphaTestParams& params,
                   const WaveEffect* effect);
void blitAlphaBlend(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x,
                    float y, float sx, float sy, float rotation, uint32_t filter, const AlphaBlendParams& params,
                    const WaveEffect* effect);
void blitAdditive(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                  float sx, float sy, float rotation, uint32_t filter, const TintParams& params,
                  const WaveEffect* effect);
void blitMultiply(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                  float sx, float sy, float rotation, uint32_t filter, const TintParams& params,
                  const WaveEffect* effect);

// Called at the start of every frame.
void resetFrameBlitStats();
// Pixels written per second by this frame's blits; 0 before any blit ran.
int64_t pixelsPerSecond();

} // namespace engine
