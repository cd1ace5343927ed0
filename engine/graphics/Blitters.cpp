// The five dispatchers: clip, place the picture, lock, and run the variant routine that fits the scale,
// rotation, sub-pixel position and wave effect. Also the process-wide blit statistics.

#include "engine/graphics/Blitters.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/Stopwatch.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/WaveEffect.h"

namespace engine {

namespace {

// Two float steps above 1. The same bound decides whether a scale counts as 1 and whether a
// rotation counts as none, so it chooses between the routine variants.
constexpr float kEpsilon = 1.0f / 4194304.0f;

// The one stopwatch shared by all dispatchers. As a function-local static it is built on first
// use, so no start-up order matters.
CountingStopwatch& blitStats()
{
    static CountingStopwatch stats;
    return stats;
}

bool aboutOne(float v)
{
    return std::fabs(v - 1.0f) < kEpsilon;
}

// Scales a channel and truncates it: 0.5 gives 127 and 2.0 gives 510. The bounds keep the
// float-to-integer cast in range. The first test is written negated so that NaN, which fails every
// comparison, also enters it and comes out as 0.
int32_t tintChannel(float value)
{
    const float v = value * 255.0f;
    if (!(v > -16000.0f))
        return v < 0.0f ? -16000 : 0;
    return v < 16000.0f ? static_cast<int32_t>(v) : 16000;
}

float clampTo(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Maps a rectangle relative to the picture's corner onto the target, scaling about the pivot. With
// edges 0 and 10, pivot 4, scale 2 and x 100, the edges go to -4 and 6, then -8 and 12, then 92
// and 112. A negative scale swaps the edges, so they are put back in order before the final move.
RectF placed(const RectF& r, float px, float py, float sx, float sy, float x, float y)
{
    RectF t = r;
    t.offset(-px, -py);
    t.scale(sx, sy);
    t.normalize();
    t.offset(x, y);
    return t;
}

// The common draw: a whole picture (its rectangle within the bitmap) unscaled at a whole pixel and inside
// the clip. Every value of the placement below is then a whole number well within a float's exact range,
// so it gives these rectangles exactly, and no sub-pixel position: they are worked out in whole numbers.
bool wholePlacement(const Rect& clip, const Rect& sourceRect, const Rect& bounded, const Point& pivot, float x,
                    float y, float sx, float sy, Rect& target)
{
    // The largest sum below stays under three times this limit, 12582912, which is less than 2^24,
    // up to which a float holds every whole number.
    constexpr int32_t kExact = 1 << 22;
    if (sx != 1.0f || sy != 1.0f || !(bounded == sourceRect) || !(std::fabs(x) < float(kExact)) ||
        !(std::fabs(y) < float(kExact)) || x != std::trunc(x) || y != std::trunc(y))
        return false;
    // Only the right and bottom edges need a check, because a source rectangle equal to its cut
    // version has no negative left or top.
    if (std::abs(pivot.x) >= kExact || std::abs(pivot.y) >= kExact || sourceRect.right >= kExact ||
        sourceRect.bottom >= kExact)
        return false;
    const int32_t left = static_cast<int32_t>(x) - pivot.x, top = static_cast<int32_t>(y) - pivot.y;
    target = Rect(left, top, left + sourceRect.width(), top + sourceRect.height());
    // The target is already written when this test fails, so the caller must overwrite it on a
    // false result.
    return target.left >= clip.left && target.top >= clip.top && target.right <= clip.right &&
           target.bottom <= clip.bottom;
}

// Draws through a transform from pixels of the locked source part to target pixels. The order
// matters: the pivot is moved to the origin first, so that scaling and rotation turn about it, and
// the picture is moved to x, y last.
template <typename Params>
void rotatedPath(const BlitRoutines<Params>& routines, Surface* target, Surface* source, const Rect& sourceRect,
                 const Rect& bounded, float x, float y, float sx, float sy, float rotation, const Params& params)
{
    const Point pivot = source->getPivot();
    AffineTransform transform;
    // The locked part starts at the cut rectangle, so the distance cut off is added back. With a
    // source left of -5 cut to 0 and a pivot of 8, the first locked pixel lies at -3 from the
    // pivot.
    transform.translate(static_cast<float>(bounded.left - sourceRect.left - pivot.x),
                        static_cast<float>(bounded.top - sourceRect.top - pivot.y));
    transform.scale(sx, sy);
    transform.rotate(rotation);
    transform.translate(x, y);
    CountingStopwatch& stats = blitStats();
    stats.start();
    const LockInfo src = source->lockRect(bounded);
    const LockInfo dst = target->lock();
    if (src.pixels && dst.pixels)
        routines.rotated(dst, src, transform, params);
    stats.stop();
    // Estimates the drawn area from the source size and scales, so 64 by 32 at scales 2 and -2
    // counts 8192. Beyond 1e15 nothing is added, which keeps the cast within 64 bits.
    const double pixels = std::fabs(double(src.width) * double(src.height) * double(sx) * double(sy));
    stats.count += pixels < 1e15 ? static_cast<int64_t>(pixels) : 0;
    target->unlock();
    source->unlock();
}

} // namespace

TintParams TintParams::fromColor(const Color& color, float alpha)
{
    TintParams p;
    p.red = tintChannel(color.r);
    p.green = tintChannel(color.g);
    p.blue = tintChannel(color.b);
    // Unlike the channels, alpha is clamped, because it has to fit a byte.
    p.alpha = static_cast<uint8_t>(clampTo(alpha * 255.0f, 0.0f, 255.0f));
    return p;
}

// Shared body of the dispatchers. It finds matching target and source rectangles, locks both and
// picks one routine from the table. A null surface, a non-finite number or an empty rectangle
// draws nothing.
template <typename Params>
void blitWith(const BlitRoutines<Params>& routines, Surface* target, const Rect& clip, Surface* source,
              const Rect& sourceRect, float x, float y, float sx, float sy, float rotation, uint32_t filter,
              const Params& params, const WaveEffect* effect)
{
    if (!target || !source || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sx) ||
        !std::isfinite(sy) || !std::isfinite(rotation))
        return;
    const int32_t sourceWidth = source->getWidth(), sourceHeight = source->getHeight();
    // Nothing outside the bitmap is ever read: the source rectangle is cut to it, and the part cut away
    // is not drawn, so what remains lands where it would have.
    Rect bounded;
    bounded.setIntersection(sourceRect, Rect(0, 0, sourceWidth, sourceHeight));
    if (bounded.isEmpty())
        return;
    if (std::fabs(rotation) >= kEpsilon) {
        rotatedPath(routines, target, source, sourceRect, bounded, x, y, sx, sy, rotation, params);
        return;
    }

    const Point pivot = source->getPivot();
    Rect clipInt;
    // The clip is cut to the target too, so every later target rectangle lies inside the surface
    // and has no negative edge.
    clipInt.setIntersection(clip, Rect(0, 0, target->getWidth(), target->getHeight()));
    if (clipInt.isEmpty())
        return;
    Rect ti, oi;
    int32_t fx = 0, fy = 0;
    // On success the target rectangle is final and the sub-pixel fractions stay 0. Otherwise the
    // branch works out both rectangles in floats.
    if (!wholePlacement(clipInt, sourceRect, bounded, pivot, x, y, sx, sy, ti)) {
        const float px = static_cast<float>(pivot.x), py = static_cast<float>(pivot.y);
        RectF area(float(clipInt.left), float(clipInt.top), float(clipInt.right), float(clipInt.bottom));

        RectF o(float(sourceRect.left), float(sourceRect.top), float(sourceRect.right),
                float(sourceRect.bottom));
        // Where the whole requested source rectangle would land, including any part outside the
        // bitmap.
        RectF t = placed(RectF(0.0f, 0.0f, o.width(), o.height()), px, py, sx, sy, x, y);
        if (!(bounded == sourceRect)) {
            const RectF inside(float(bounded.left) - o.left, float(bounded.top) - o.top,
                               float(bounded.right) - o.left, float(bounded.bottom) - o.top);
            // Narrows the drawable area to where the part inside the bitmap lands. With a source
            // from -10 to 30, no pivot, scale 1 and x 100, only 110 to 140 remains.
            area.setIntersection(area, placed(inside, px, py, sx, sy, x, y));
        }
        if (!area.containsRect(t)) {
            t.setIntersection(t, area);
            if (t.isEmpty())
                return;
            // Undoes the placement to find which source part the clipped target shows. With a
            // source from 0 to 64, no pivot, scale 2 and x -20, the target -20 to 108 clipped to 0
            // to 100 maps back to 10 to 60.
            RectF back = t;
            back.offset(-x, -y);
            back.scale(1.0f / sx, 1.0f / sy);
            back.normalize();
            back.offset(px + o.left, py + o.top);
            o = back;
            if (aboutOne(sx) && aboutOne(sy)) {
                // The clip cut through a source pixel, so drawing starts at the next whole one and
                // the sub-pixel position is kept. A 10-wide picture at x -3.25 clipped at 0 has a
                // source left of 3.25; the target left becomes 0.75 and the source left 4.25,
                // later truncated to 4. Source pixel 4 does land at 0.75.
                if (o.left != std::trunc(o.left)) {
                    t.left += std::trunc(o.left) + 1.0f - o.left;
                    o.left += 1.0f;
                }
                if (o.top != std::trunc(o.top)) {
                    t.top += std::trunc(o.top) + 1.0f - o.top;
                    o.top += 1.0f;
                }
            }
        }
        const RectF limit(float(bounded.left), float(bounded.top), float(bounded.right), float(bounded.bottom));
        // Clamping before the cast stops float rounding from pushing an edge out of the area. The
        // edges are not negative, so truncation rounds down.
        ti = Rect(static_cast<int32_t>(clampTo(t.left, area.left, area.right)),
                  static_cast<int32_t>(clampTo(t.top, area.top, area.bottom)),
                  static_cast<int32_t>(clampTo(t.right, area.left, area.right)),
                  static_cast<int32_t>(clampTo(t.bottom, area.top, area.bottom)));
        // The same clamp against the cut source rectangle keeps the lock inside the bitmap.
        oi = Rect(static_cast<int32_t>(clampTo(o.left, limit.left, limit.right)),
                  static_cast<int32_t>(clampTo(o.top, limit.top, limit.bottom)),
                  static_cast<int32_t>(clampTo(o.right, limit.left, limit.right)),
                  static_cast<int32_t>(clampTo(o.bottom, limit.top, limit.bottom)));
        // A narrow result can vanish in truncation: 10.2 to 10.8 becomes 10 to 10.
        if (ti.isEmpty() || oi.isEmpty())
            return;
        // The fraction of the left edge in steps of 1/255, from 0 to 254, so 0.75 gives 191. A
        // fraction under one step gives 0 and counts as a whole pixel.
        fx = static_cast<int32_t>((t.left - std::floor(t.left)) * 255.0f);
        fy = static_cast<int32_t>((t.top - std::floor(t.top)) * 255.0f);
    } else {
        oi = sourceRect;
    }

    const LockInfo dst = target->lockRect(ti);
    const LockInfo src = source->lockRect(oi);
    CountingStopwatch& stats = blitStats();
    stats.start();
    if (dst.pixels && src.pixels) {
        if (aboutOne(sx) && aboutOne(sy)) {
            // A sub-pixel position takes precedence over the wave, so the effect applies only at
            // whole pixels and unit scale. The wave routine is also given the first source row,
            // because the locked source begins there when the top is clipped.
            if (fx != 0 || fy != 0)
                routines.subPixel(dst, src, fx, fy, params);
            else if (effect && effect->getType() == WaveEffect::kRowWave)
                routines.wave(dst, src, params, *effect, oi.top);
            else
                routines.unscaled(dst, src, params);
        } else {
            // The rectangles were put in order above, so the sign of a scale survives only in
            // these flags. A scale of -1 is not near 1 and therefore comes this way.
            const uint32_t mirror = (sx < 0.0f ? kMirrorX : 0u) | (sy < 0.0f ? kMirrorY : 0u);
            // Only the filtered routine receives the fractions; the other one draws from the
            // truncated corner.
            if (filter & kFilterBilinear)
                routines.scaledFiltered(dst, src, fx, fy, mirror, params);
            else
                routines.scaled(dst, src, mirror, params);
        }
    }
    stats.stop();
    // One operand is widened first so that the product is formed in 64 bits.
    stats.count += int64_t(dst.width) * dst.height;
    target->unlock();
    source->unlock();
}

// The template body lives here, so each parameter type it is used with elsewhere must be
// instantiated here. Additive and multiply share the tint one, and the mode name is only a label.
#define ENGINE_BLIT_DISPATCHER(Mode, Params)                                                                        \
    template void blitWith<Params>(const BlitRoutines<Params>&, Surface*, const Rect&, Surface*, const Rect&,      \
                                   float, float, float, float, float, uint32_t, const Params&, const WaveEffect*);

ENGINE_BLIT_DISPATCHER(Opaque, OpaqueParams)
ENGINE_BLIT_DISPATCHER(AlphaTest, AlphaTestParams)
ENGINE_BLIT_DISPATCHER(AlphaBlend, AlphaBlendParams)
ENGINE_BLIT_DISPATCHER(Tint, TintParams)

#undef ENGINE_BLIT_DISPATCHER

void blitOpaque(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                float sx, float sy, float rotation, uint32_t filter, const OpaqueParams& params,
                const WaveEffect* effect)
{
    blitWith(fastOpaqueRoutines(), target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, params, effect);
}

void blitAlphaTest(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                   float sx, float sy, float rotation, uint32_t filter, const AlphaTestParams& params,
                   const WaveEffect* effect)
{
    blitWith(fastAlphaTestRoutines(), target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, params,
             effect);
}

void blitAlphaBlend(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x,
                    float y, float sx, float sy, float rotation, uint32_t filter, const AlphaBlendParams& params,
                    const WaveEffect* effect)
{
    blitWith(fastAlphaBlendRoutines(), target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, params,
             effect);
}

// Takes the same parameters as the multiply dispatcher; the routine table alone decides the blend.
void blitAdditive(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                  float sx, float sy, float rotation, uint32_t filter, const TintParams& params,
                  const WaveEffect* effect)
{
    blitWith(fastAdditiveRoutines(), target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, params,
             effect);
}

void blitMultiply(Surface* target, const Rect& clip, Surface* source, const Rect& sourceRect, float x, float y,
                  float sx, float sy, float rotation, uint32_t filter, const TintParams& params,
                  const WaveEffect* effect)
{
    blitWith(fastMultiplyRoutines(), target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, params,
             effect);
}

void resetFrameBlitStats()
{
    blitStats().clear();
}

int64_t pixelsPerSecond()
{
    const double seconds = blitStats().seconds();
    // Avoids a division by zero when no time has been measured.
    if (!(seconds > 0.0))
        return 0;
    return static_cast<int64_t>(static_cast<double>(blitStats().count) / seconds);
}

} // namespace engine
