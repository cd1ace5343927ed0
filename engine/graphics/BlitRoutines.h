#pragma once
// The variant routines of the blitters as tables, one per blend mode: the scalar reference that follows the
// pixel formulas one pixel at a time, and the fast routines the dispatchers use. Both give the same bytes.

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/graphics/AffineTransform.h"
#include "engine/graphics/BlitLevel.h"
#include "engine/graphics/Blitters.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/WaveEffect.h"

namespace engine {

template <typename Params>
struct BlitRoutines {
    void (*unscaled)(const LockInfo& dst, const LockInfo& src, const Params& params);
    void (*subPixel)(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, const Params& params);
    void (*wave)(const LockInfo& dst, const LockInfo& src, const Params& params, const WaveEffect& effect,
                 int32_t firstRow);
    void (*scaled)(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Params& params);
    void (*scaledFiltered)(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, uint32_t mirror,
                           const Params& params);
    void (*rotated)(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                    const Params& params);
};

// A table of the fast routines, which names the level whose routines it holds.
template <typename Params>
struct FastBlitRoutines : BlitRoutines<Params> {
    BlitLevel level;
};

// Mirror flags of the scaled routines.
constexpr uint32_t kMirrorX = 1;
constexpr uint32_t kMirrorY = 2;

const BlitRoutines<OpaqueParams>& referenceOpaqueRoutines();
const BlitRoutines<AlphaTestParams>& referenceAlphaTestRoutines();
const BlitRoutines<AlphaBlendParams>& referenceAlphaBlendRoutines();
const BlitRoutines<TintParams>& referenceAdditiveRoutines();
const BlitRoutines<TintParams>& referenceMultiplyRoutines();

// The fast routines of the active level (BlitLevel.h).
const FastBlitRoutines<OpaqueParams>& fastOpaqueRoutines();
const FastBlitRoutines<AlphaTestParams>& fastAlphaTestRoutines();
const FastBlitRoutines<AlphaBlendParams>& fastAlphaBlendRoutines();
const FastBlitRoutines<TintParams>& fastAdditiveRoutines();
const FastBlitRoutines<TintParams>& fastMultiplyRoutines();

// The dispatcher over a given table: clips, places the picture and calls the routine that fits.
template <typename Params>
void blitWith(const BlitRoutines<Params>& routines, Surface* target, const Rect& clip, Surface* source,
              const Rect& sourceRect, float x, float y, float sx, float sy, float rotation, uint32_t filter,
              const Params& params, const WaveEffect* effect);

// Source pixel offsets of one wave row: the first column and the interpolation weight.
struct WaveRow {
    int32_t start;
    int32_t weight;
};
WaveRow waveRow(const WaveEffect& effect, int32_t sourceRow, int32_t sourceWidth);

// The corners of a picture's pixel squares drawn through a transform, in drawing order (clockwise on the
// screen): source points (0, 0), (w, 0), (w, h), (0, h), where source pixel (i, j) covers [i, i + 1) x
// [j, j + 1), and the target points they land on, in the target's pixel squares.
struct Quad {
    Vec2 p[4];
    Point s[4];
};
Quad transformedQuad(int32_t width, int32_t height, const AffineTransform& transform);

// Textured quads: four destination points with the source points that go with them, both on the pixel
// squares' corners. A target pixel is drawn when its centre lies inside the quad (its points taken to
// 1/16 pixel), or on a top or left edge of it, so quads that share an edge share no pixel and leave none
// out; it shows the source pixel its centre falls in through the parallelogram of the first, second and
// fourth points (nearest, kept within the source lock). Nothing is drawn when a point or a lock's side
// lies beyond kQuadLimit pixels, where the exact integer walk ends.
constexpr int32_t kQuadLimit = 1 << 15;
void drawQuadOpaque(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints,
                    int32_t count, const OpaqueParams& params);
void drawQuadAlphaTest(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints,
                       int32_t count, const AlphaTestParams& params);
void drawQuadAlphaBlend(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints,
                        int32_t count, const AlphaBlendParams& params);
void drawQuadAdditive(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints,
                      int32_t count, const TintParams& params);
void drawQuadMultiply(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints,
                      int32_t count, const TintParams& params);

} // namespace engine
