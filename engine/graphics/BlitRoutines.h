#pragma once
// The variant routines of the blitters as tables, one per blend mode: the scalar reference that follows the
// pixel formulas one pixel at a time, and the fast routines the dispatchers use. Both give the same bytes.

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/graphics/AffineTransform.h"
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

// Mirror flags of the scaled routines.
constexpr uint32_t kMirrorX = 1;
constexpr uint32_t kMirrorY = 2;

const BlitRoutines<OpaqueParams>& referenceOpaqueRoutines();
const BlitRoutines<AlphaTestParams>& referenceAlphaTestRoutines();
const BlitRoutines<AlphaBlendParams>& referenceAlphaBlendRoutines();
const BlitRoutines<TintParams>& referenceAdditiveRoutines();
const BlitRoutines<TintParams>& referenceMultiplyRoutines();

const BlitRoutines<OpaqueParams>& fastOpaqueRoutines();
const BlitRoutines<AlphaTestParams>& fastAlphaTestRoutines();
const BlitRoutines<AlphaBlendParams>& fastAlphaBlendRoutines();
const BlitRoutines<TintParams>& fastAdditiveRoutines();
const BlitRoutines<TintParams>& fastMultiplyRoutines();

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

// The named variant routines, as the dispatchers run them.
void blitOpaqueUnscaled(const LockInfo& dst, const LockInfo& src, const OpaqueParams& params);
void blitOpaqueSubPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                        const OpaqueParams& params);
void blitOpaqueWave(const LockInfo& dst, const LockInfo& src, const OpaqueParams& params, const WaveEffect& effect,
                    int32_t firstRow);
void blitOpaqueScaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const OpaqueParams& params);
void blitOpaqueScaledFiltered(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, uint32_t mirror,
                              const OpaqueParams& params);
void blitOpaqueRotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                       const OpaqueParams& params);
void blitAlphaTestUnscaled(const LockInfo& dst, const LockInfo& src, const AlphaTestParams& params);
void blitAlphaTestSubPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                           const AlphaTestParams& params);
void blitAlphaTestWave(const LockInfo& dst, const LockInfo& src, const AlphaTestParams& params,
                       const WaveEffect& effect, int32_t firstRow);
void blitAlphaTestScaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const AlphaTestParams& params);
void blitAlphaTestScaledFiltered(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                                 uint32_t mirror, const AlphaTestParams& params);
void blitAlphaTestRotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                          const AlphaTestParams& params);
void blitAlphaBlendUnscaled(const LockInfo& dst, const LockInfo& src, const AlphaBlendParams& params);
void blitAlphaBlendSubPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                            const AlphaBlendParams& params);
void blitAlphaBlendWave(const LockInfo& dst, const LockInfo& src, const AlphaBlendParams& params,
                        const WaveEffect& effect, int32_t firstRow);
void blitAlphaBlendScaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror,
                          const AlphaBlendParams& params);
void blitAlphaBlendScaledFiltered(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                                  uint32_t mirror, const AlphaBlendParams& params);
void blitAlphaBlendRotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                           const AlphaBlendParams& params);
void blitAdditiveUnscaled(const LockInfo& dst, const LockInfo& src, const TintParams& params);
void blitAdditiveSubPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                          const TintParams& params);
void blitAdditiveWave(const LockInfo& dst, const LockInfo& src, const TintParams& params, const WaveEffect& effect,
                      int32_t firstRow);
void blitAdditiveScaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const TintParams& params);
void blitAdditiveScaledFiltered(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, uint32_t mirror,
                                const TintParams& params);
void blitAdditiveRotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                         const TintParams& params);
void blitMultiplyUnscaled(const LockInfo& dst, const LockInfo& src, const TintParams& params);
void blitMultiplySubPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy,
                          const TintParams& params);
void blitMultiplyWave(const LockInfo& dst, const LockInfo& src, const TintParams& params, const WaveEffect& effect,
                      int32_t firstRow);
void blitMultiplyScaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const TintParams& params);
void blitMultiplyScaledFiltered(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, uint32_t mirror,
                                const TintParams& params);
void blitMultiplyRotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform,
                         const TintParams& params);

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
