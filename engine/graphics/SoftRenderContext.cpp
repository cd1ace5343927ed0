/*
 * Draws images, rectangles, lines and circles into a Surface with the processor. Each operation
 * reads the top render state, adds its translation, locks the target or a part of it, and passes
 * the pixels to a fill, plot or blit routine. Images are sent to a blitter chosen by colour mode,
 * source alpha type and alpha, while shapes blend the current colour with the state's alpha as
 * opacity. Without a target the drawing calls do nothing.
 */
#include "engine/graphics/SoftRenderContext.h"

#include <cmath>
#include <cstdlib>

#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/Blitters.h"

namespace engine {

namespace {

// This is 2^-22, a few float steps around 1.0, so an alpha that picked up rounding from
// multiplications still counts as fully opaque.
constexpr float kEpsilon = 1.0f / 4194304.0f;

// Truncates rather than rounds, so 0.5 becomes 127. The negated comparison also sends NaN to 0.
uint8_t toByte(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled < 255.0f ? static_cast<uint8_t>(scaled) : 255;
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so NaN becomes 0
// and large values are held at one billion either way. Two such results can still be added within
// 32 bits.
int32_t toInt(float v)
{
    if (!(v > -1e9f))
        return v < 0.0f ? -1000000000 : 0;
    return v < 1e9f ? static_cast<int32_t>(v) : 1000000000;
}

// Checks every pixel against the lock, which lets the line and circle routines run past the edges
// without clipping of their own.
void blendAt(const LockInfo& lock, int32_t x, int32_t y, uint32_t color, uint8_t opacity)
{
    if (x < 0 || y < 0 || x >= lock.width || y >= lock.height)
        return;
    uint32_t& d = lock.row(y)[x];
    d = blendPixel(d, color, opacity);
}

int32_t stepOf(int32_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

void fillOpaque(const LockInfo& lock, uint32_t pixel)
{
    if (!lock.pixels)
        return;
    for (int32_t y = 0; y < lock.height; ++y) {
        uint32_t* row = lock.row(y);
        for (int32_t x = 0; x < lock.width; ++x)
            row[x] = pixel;
    }
}

// Feeds a solid colour through the image blend routine by way of a small source strip. The area is
// cut into columns of up to 64 pixels; a width of 150 gives 64, 64 and 22.
void fillBlend(const LockInfo& lock, uint32_t color, uint8_t opacity)
{
    if (!lock.pixels)
        return;
    const AlphaBlendParams params{opacity};
    const BlitRoutines<AlphaBlendParams>& routines = fastAlphaBlendRoutines();
    uint32_t source[64];
    for (uint32_t& p : source)
        p = color;
    for (int32_t x = 0; x < lock.width; x += 64) {
        const int32_t n = lock.width - x < 64 ? lock.width - x : 64;
        // A source pitch of 0 makes each row read the same strip again, so 64 pixels serve any
        // height.
        routines.unscaled(LockInfo{n, lock.height, lock.pitch, lock.pixels + x}, LockInfo{n, lock.height, 0, source},
                          params);
    }
}

void rectBorderBlend(const LockInfo& lock, uint32_t color, uint8_t opacity)
{
    if (!lock.pixels || lock.width <= 0 || lock.height <= 0)
        return;
    for (int32_t x = 0; x < lock.width; ++x)
        blendAt(lock, x, 0, color, opacity);
    for (int32_t x = 0; x < lock.width; ++x)
        blendAt(lock, x, lock.height - 1, color, opacity);
    for (int32_t y = 0; y < lock.height; ++y)
        blendAt(lock, 0, y, color, opacity);
    for (int32_t y = 0; y < lock.height; ++y)
        blendAt(lock, lock.width - 1, y, color, opacity);
}

// Bresenham's line: it steps one pixel at a time along the longer axis and uses an integer error
// term to decide when to move along the other. The end pixel is left out, so equal end points draw
// nothing. From (0,0) to (5,2) it plots (0,0), (1,0), (2,1), (3,1) and (4,2).
void lineBlend(const LockInfo& lock, uint32_t color, const Vec2& from, const Vec2& to, uint8_t opacity)
{
    const int32_t dx = toInt(to.x - from.x), dy = toInt(to.y - from.y);
    const int32_t stepX = stepOf(dx), stepY = stepOf(dy);
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t x0 = toInt(from.x), y0 = toInt(from.y), x1 = toInt(to.x), y1 = toInt(to.y);
    if (2 * ay < 2 * ax && stepX != 0) {
        int32_t error = 2 * ay - ax;
        int32_t y = y0;
        // The length is truncated from the float difference while the ends are truncated
        // separately, so the two can disagree by one. The counter bounds the loop independently of
        // reaching x1.
        for (int32_t x = x0, n = 0; x != x1 && n <= ax; x += stepX, ++n) {
            blendAt(lock, x, y, color, opacity);
            if (error >= 0) {
                y += stepY;
                error -= 2 * ax;
            }
            error += 2 * ay;
        }
    } else if (stepY != 0) {
        int32_t error = 2 * ax - ay;
        int32_t x = x0;
        for (int32_t y = y0, n = 0; y != y1 && n <= ay; y += stepY, ++n) {
            blendAt(lock, x, y, color, opacity);
            if (error >= 0) {
                x += stepX;
                error -= 2 * ay;
            }
            error += 2 * ax;
        }
    }
}

// Mirrors one computed offset into all eight octants, so the caller only walks an eighth of the
// circle. The offset (1,3) reaches the points at (±1,±3) and (±3,±1) from the centre.
void plotCircleOctants(const LockInfo& lock, uint32_t color, int32_t x, int32_t y, const Point& c, uint8_t opacity)
{
    blendAt(lock, c.x + x, c.y + y, color, opacity);
    blendAt(lock, c.x + y, c.y + x, color, opacity);
    blendAt(lock, c.x + y, c.y - x, color, opacity);
    blendAt(lock, c.x + x, c.y - y, color, opacity);
    blendAt(lock, c.x - x, c.y - y, color, opacity);
    blendAt(lock, c.x - y, c.y - x, color, opacity);
    blendAt(lock, c.x - y, c.y + x, color, opacity);
    blendAt(lock, c.x - x, c.y + y, color, opacity);
}

void circleOutline(const LockInfo& lock, uint32_t color, const Vec2& centre, float radius, uint8_t opacity)
{
    if (!lock.pixels)
        return;
    const Point c(toInt(centre.x), toInt(centre.y));
    const int32_t r = toInt(radius);
    // The midpoint method: d tells whether the next point may keep its y or has to move inward.
    // For radius 3 the offsets are (0,3), (1,3) and (2,2), with d going from -2 to 1 to 2.
    int32_t x = 0, y = r, d = 1 - r;
    // x grows every round and the loop ends once it reaches y.
    for (int32_t round = 0; round <= (r > 0 ? r : 0) + 1; ++round) {
        plotCircleOctants(lock, color, x, y, c, opacity);
        if (x >= y)
            break;
        // Uses x and y from before the step, so it has to be computed ahead of the changes below.
        const int32_t next = d < 0 ? d + 2 * x + 3 : d + 2 * x + 5 - 2 * y;
        if (d >= 0)
            --y;
        ++x;
        d = next;
    }
}

// The base state's clip rectangle starts empty, so it is opened to the whole target here.
SoftRenderContext::SoftRenderContext(Surface* target) : m_target(target)
{
    if (m_target)
        setClipRect(Rect(0, 0, m_target->getWidth(), m_target->getHeight()));
}

SoftRenderContext::~SoftRenderContext()
{
    m_target.reset();
}

uint8_t SoftRenderContext::opacity() const
{
    return toByte(getAlpha());
}

void SoftRenderContext::drawImage(Bitmap* bitmap, const Rect& sourceRect, float x, float y)
{
    // The result is null for a null bitmap and for one that is not a Surface; either way nothing
    // is drawn.
    Surface* source = dynamic_cast<Surface*>(bitmap);
    Surface* target = m_target.get();
    if (!source || !target)
        return;
    const RenderState& state = top();
    x += state.translation.x;
    y += state.translation.y;
    uint32_t filter = 0;
    if (getSmoothing()) {
        filter = 15;
    } else {
        // Without smoothing the image is placed on whole pixels. Floor keeps the direction the
        // same on both sides of zero: -0.5 goes to -1, where a cast would give 0.
        x = std::floor(x);
        y = std::floor(y);
    }
    const float sx = state.scale.x, sy = state.scale.y, rotation = state.rotation, alpha = state.alpha;
    const WaveEffect* effect = state.effect.get();
    const Rect clip = state.clipRect;
    const ColorMode colorMode = getColorMode();
    // Additive and multiply take the state's colour and alpha as a tint. The remaining branches do
    // not use the colour.
    if (colorMode == ColorMode::Additive) {
        blitAdditive(target, clip, source, sourceRect, x, y, sx, sy, rotation, filter,
                     TintParams::fromColor(state.color, alpha), effect);
    } else if (colorMode == ColorMode::Multiply) {
        blitMultiply(target, clip, source, sourceRect, x, y, sx, sy, rotation, filter,
                     TintParams::fromColor(state.color, alpha), effect);
    } else if (source->getAlphaType() != kAlphaBlend && std::fabs(alpha - 1.0f) < kEpsilon) {
        if (source->getAlphaType() == kAlphaTest)
            blitAlphaTest(target, clip, source, sourceRect, x, y, sx, sy, rotation, filter,
                          AlphaTestParams{source->getAlphaThreshold()}, effect);
        else
            blitOpaque(target, clip, source, sourceRect, x, y, sx, sy, rotation, filter, OpaqueParams{}, effect);
    } else {
        blitAlphaBlend(target, clip, source, sourceRect, x, y, sx, sy, rotation, filter,
                       AlphaBlendParams{toByte(alpha)}, effect);
    }
}

void SoftRenderContext::drawImageAt(Bitmap* bitmap, float x, float y)
{
    if (bitmap)
        drawImage(bitmap, Rect(0, 0, bitmap->getWidth(), bitmap->getHeight()), x, y);
}

void SoftRenderContext::drawImageAtOrigin(Bitmap* bitmap)
{
    drawImageAt(bitmap, 0.0f, 0.0f);
}

void SoftRenderContext::drawRect(const Rect& rect)
{
    Surface* target = m_target.get();
    if (!target)
        return;
    const Vec2 t = getTranslation();
    // The translation is truncated to whole pixels before it is added, so both sides move equally
    // and the rectangle keeps its size.
    Rect r(rect.left + toInt(t.x), rect.top + toInt(t.y), rect.right + toInt(t.x), rect.bottom + toInt(t.y));
    r.setIntersection(r, Rect(0, 0, target->getWidth(), target->getHeight()));
    if (r.isEmpty())
        return;
    // The lock begins at the corner of the clipped rectangle, so the border routine works from
    // (0,0).
    rectBorderBlend(target->lockRect(r), colorToPixel(getColor()), opacity());
}

void SoftRenderContext::drawRectSize(float w, float h)
{
    drawRect(Rect(0, 0, toInt(w), toInt(h)));
}

void SoftRenderContext::fillRect(const Rect& rect)
{
    Surface* target = m_target.get();
    if (!target)
        return;
    const Vec2 t = getTranslation();
    Rect r(rect.left + toInt(t.x), rect.top + toInt(t.y), rect.right + toInt(t.x), rect.bottom + toInt(t.y));
    // Clipped by the state's rectangle and then by the target, since a caller may set a clip that
    // reaches beyond the surface.
    r.setIntersection(r, getClipRect());
    r.setIntersection(r, Rect(0, 0, target->getWidth(), target->getHeight()));
    if (r.isEmpty())
        return;
    const LockInfo lock = target->lockRect(r);
    const uint32_t pixel = colorToPixel(getColor());
    // Overwriting is right only if both the state's alpha and the colour's own alpha are full;
    // otherwise the old pixels have to show through.
    if (std::fabs(getAlpha() - 1.0f) < kEpsilon && (pixel >> 24) == 255)
        fillOpaque(lock, pixel);
    else
        fillBlend(lock, pixel, opacity());
}

void SoftRenderContext::fillRectSize(float w, float h)
{
    fillRect(Rect(0, 0, toInt(w), toInt(h)));
}

void SoftRenderContext::drawLine(const Vec2& from, const Vec2& to)
{
    Surface* target = m_target.get();
    if (!target)
        return;
    const Vec2 t = getTranslation();
    const Vec2 a = from + t, b = to + t;
    const float w = static_cast<float>(target->getWidth()), h = static_cast<float>(target->getHeight());
    // A line with either end outside the target is skipped whole, not shortened. NaN fails these
    // comparisons and is rejected too. Ends exactly on the right or bottom limit pass, and blendAt
    // drops the pixels that fall outside.
    auto inside = [&](const Vec2& p) { return p.x >= 0.0f && p.y >= 0.0f && p.x <= w && p.y <= h; };
    if (!inside(a) || !inside(b))
        return;
    lineBlend(target->lock(), colorToPixel(getColor()), a, b, opacity());
}

void SoftRenderContext::drawCircle(const Vec2& centre, float radius)
{
    Surface* target = m_target.get();
    if (!target)
        return;
    // No bounds test is needed beforehand: a circle partly outside the target shows the part that
    // falls inside.
    circleOutline(target->lock(), colorToPixel(getColor()), centre + getTranslation(), radius, opacity());
}

} // namespace engine
