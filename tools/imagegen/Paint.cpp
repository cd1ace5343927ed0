/*
 * Paints shapes, fills and textures into a bitmap's 32-bit pixels. A Shape answers how far a point
 * is from its edge; drawShape turns that distance into coverage, shading and outline for each
 * pixel near the shape, then composites through blend, which also rejects pixels outside the
 * picture. Fills and the noise and vignette passes walk the whole canvas instead. Noise draws its
 * lattice once, on construction, and is only read afterwards.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace imagegen {

namespace {

// Finer lattices than this add nothing a picture can show and only cost memory.
constexpr int32_t kMaxCells = 1024;

// NaN, which hostile numbers in a description can produce, counts as 0.
float clamp01(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// 1 well inside (d <= -edge), 0 well outside (d >= edge).
float softCoverage(float d, float edge)
{
    // A smoothstep across a band 2 * edge wide; edge must be above 0. With edge 2, d = 0 gives 0.5
    // and d = -1 gives t = 0.75, so about 0.84.
    const float t = clamp01((edge - d) / (2.0f * edge));
    return t * t * (3.0f - 2.0f * t);
}

float dot(const Vec2& a, const Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

// A pixel coordinate from a float that may lie anywhere (or be NaN), clamped to lo..hi before the cast.
int32_t pixelIndex(float v, int32_t lo, int32_t hi)
{
    // Written as a negated test so that NaN also lands on lo. On an empty canvas hi is -1, and the
    // 0 or -1 returned is then refused by blend.
    if (!(v > float(lo)))
        return lo;
    return v < float(hi) ? static_cast<int32_t>(v) : hi;
}

uint8_t toByte(float v)
{
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

// Distances of a shape drawn as a raised solid: the top face, and the silhouette swept down to the ground.
class Solid {
public:
    Solid(const Shape& shape, float height) : m_shape(shape), m_height(height)
    {
        // Rounding up keeps the sweep's samples at most one pixel apart: height 2.5 takes 3 steps
        // of about 0.83.
        m_steps = height > 0.0f ? static_cast<int32_t>(std::ceil(height)) : 0;
    }

    // The shape is moved up by testing a point further down, as y grows downwards.
    float top(const Vec2& p) const { return m_shape.distance(Vec2(p.x, p.y + m_height)); }
    float silhouette(const Vec2& p) const
    {
        // The smallest distance to several copies of the shape is the distance to their union. The
        // copies run from the ground position to the top face, which is the last step.
        float d = m_shape.distance(p);
        for (int32_t i = 1; i <= m_steps; ++i)
            d = std::min(d, m_shape.distance(Vec2(p.x, p.y + m_height * float(i) / float(m_steps))));
        return d;
    }

private:
    // Only borrowed: the shape must outlive the Solid.
    const Shape& m_shape;
    float m_height;
    int32_t m_steps;
};

} // namespace

float bounded(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v <= hi ? v : hi;
}

// t is not limited here, so a t outside 0..1 goes past the end colours.
Color mix(const Color& a, const Color& b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color lighten(const Color& c, float amount)
{
    const Color toward = amount >= 0.0f ? Color(1.0f, 1.0f, 1.0f, c.a) : Color(0.0f, 0.0f, 0.0f, c.a);
    return mix(c, toward, std::fabs(amount));
}

Noise::Noise(int32_t periodX, int32_t periodY, float scale, int32_t octaves)
    : m_periodX(std::max(1, periodX))
    , m_periodY(std::max(1, periodY))
{
    const float cell = bounded(scale, 1.0f, 65536.0f);
    // The lattice needs a whole number of cells per period, or the wrap in at() would leave a
    // seam. Period 64 at scale 10 gives 6.4, so 6 cells, then 12 and 24 in the next octaves.
    int32_t cellsX = pixelIndex(std::round(float(m_periodX) / cell), 1, kMaxCells);
    int32_t cellsY = pixelIndex(std::round(float(m_periodY) / cell), 1, kMaxCells);
    const int32_t count = std::clamp(octaves, 1, 6);
    for (int32_t o = 0; o < count; ++o) {
        Octave octave;
        octave.cellsX = cellsX;
        octave.cellsY = cellsY;
        octave.values.resize(static_cast<size_t>(cellsX) * cellsY);
        // Every value takes one draw from the shared random sequence, so a change to the lattice
        // sizes or octave count also shifts what later users of that sequence get.
        for (float& v : octave.values)
            v = engine::randomFloat(0.0f, 1.0f);
        m_octaves.push_back(std::move(octave));
        cellsX = std::min(cellsX * 2, kMaxCells);
        cellsY = std::min(cellsY * 2, kMaxCells);
    }
}

float Noise::at(float x, float y) const
{
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (const Octave& o : m_octaves) {
        const float fx = x / float(m_periodX) * float(o.cellsX);
        const float fy = y / float(m_periodY) * float(o.cellsY);
        const float ix = std::floor(fx), iy = std::floor(fy);
        float tx = fx - ix, ty = fy - iy;
        // Smoothing the fractions makes the slope zero at lattice points, which hides creases
        // between cells.
        tx = tx * tx * (3.0f - 2.0f * tx);
        ty = ty * ty * (3.0f - 2.0f * ty);
        // The remainder of a negative number is negative in C++, hence the second step: -1 in 6
        // cells gives -1 + 6 = 5, the last cell.
        auto wrap = [](int64_t v, int32_t n) { return static_cast<int32_t>(((v % n) + n) % n); };
        const int32_t x0 = wrap(static_cast<int64_t>(ix), o.cellsX), x1 = wrap(static_cast<int64_t>(ix) + 1, o.cellsX);
        const int32_t y0 = wrap(static_cast<int64_t>(iy), o.cellsY), y1 = wrap(static_cast<int64_t>(iy) + 1, o.cellsY);
        auto value = [&](int32_t cx, int32_t cy) { return o.values[static_cast<size_t>(cy) * o.cellsX + cx]; };
        const float top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * tx;
        const float bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * tx;
        sum += (top + (bottom - top) * ty) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1: three octaves weigh 1 + 0.5 +
    // 0.25 = 1.75.
    return weight > 0.0f ? sum / weight : 0.5f;
}

RoundRectShape::RoundRectShape(const RectF& rect, float radius)
    : m_rect(rect)
    , m_radius(bounded(radius, 0.0f, std::min(rect.width(), rect.height()) * 0.5f))
{
}

float RoundRectShape::distance(const Vec2& p) const
{
    // Folds the point into one quadrant and measures to the rectangle shrunk by the radius, then
    // subtracts the radius. For a 10 by 10 square at the origin with radius 2, the point (13, 5)
    // gives qx = 5 and qy = -3, so 5 - 2 = 3.
    const float cx = (m_rect.left + m_rect.right) * 0.5f, cy = (m_rect.top + m_rect.bottom) * 0.5f;
    const float qx = std::fabs(p.x - cx) - m_rect.width() * 0.5f + m_radius;
    const float qy = std::fabs(p.y - cy) - m_rect.height() * 0.5f + m_radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - m_radius;
}

EllipseShape::EllipseShape(const Vec2& centre, const Vec2& radii)
    : m_centre(centre)
    , m_radii(std::max(0.25f, radii.x), std::max(0.25f, radii.y))
{
}

float EllipseShape::distance(const Vec2& p) const
{
    const float x = p.x - m_centre.x, y = p.y - m_centre.y;
    // An estimate from the ellipse equation and its gradient, not the exact distance away from the
    // axes. With radii 4 and 2, the point (6, 0) gives k0 = 1.5 and k1 = 0.375, so 1.5 * 0.5 /
    // 0.375 = 2.
    const float k0 = std::sqrt((x / m_radii.x) * (x / m_radii.x) + (y / m_radii.y) * (y / m_radii.y));
    const float rx2 = m_radii.x * m_radii.x, ry2 = m_radii.y * m_radii.y;
    const float k1 = std::sqrt((x / rx2) * (x / rx2) + (y / ry2) * (y / ry2));
    // The gradient vanishes at the centre, where the nearest edge is the shorter radius away.
    if (k1 < 1e-6f)
        return -std::min(m_radii.x, m_radii.y);
    return k0 * (k0 - 1.0f) / k1;
}

RectF EllipseShape::bounds() const
{
    return RectF(m_centre.x - m_radii.x, m_centre.y - m_radii.y, m_centre.x + m_radii.x, m_centre.y + m_radii.y);
}

PolygonShape::PolygonShape(std::vector<Vec2> points) : m_points(std::move(points))
{
    if (m_points.empty())
        return;
    // Starts from the first point, so that the origin is not pulled into the bounds.
    m_bounds = RectF(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
    for (const Vec2& p : m_points) {
        m_bounds.left = std::min(m_bounds.left, p.x);
        m_bounds.top = std::min(m_bounds.top, p.y);
        m_bounds.right = std::max(m_bounds.right, p.x);
        m_bounds.bottom = std::max(m_bounds.bottom, p.y);
    }
}

float PolygonShape::distance(const Vec2& p) const
{
    // Fewer than three points enclose nothing, so every pixel counts as far outside.
    if (m_points.size() < 3)
        return 1e6f;
    float best = dot(p - m_points[0], p - m_points[0]);
    float sign = 1.0f;
    const size_t n = m_points.size();
    // j trails i and starts at the last point, which includes the closing edge.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = m_points[j] - m_points[i];
        const Vec2 w = p - m_points[i];
        // Clamping keeps the nearest point on the edge itself. The small divisor limit covers
        // repeated points: the edge then has no length and the distance is to the point.
        const float t = clamp01(dot(w, e) / std::max(dot(e, e), 1e-9f));
        const Vec2 b(w.x - e.x * t, w.y - e.y * t);
        best = std::min(best, dot(b, b));
        // Each edge that crosses the point's row on one side flips the sign, so an odd count means
        // inside, for either winding. One end is tested with >= and the other with <, so a vertex
        // shared by two edges is not counted twice.
        const bool c1 = p.y >= m_points[i].y, c2 = p.y < m_points[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            sign = -sign;
    }
    return sign * std::sqrt(best);
}

CapsuleShape::CapsuleShape(const Vec2& from, const Vec2& to, float radius) : m_from(from), m_to(to), m_radius(radius)
{
}

float CapsuleShape::distance(const Vec2& p) const
{
    const Vec2 e = m_to - m_from, w = p - m_from;
    const float t = clamp01(dot(w, e) / std::max(dot(e, e), 1e-9f));
    const Vec2 b(w.x - e.x * t, w.y - e.y * t);
    return b.length() - m_radius;
}

RectF CapsuleShape::bounds() const
{
    return RectF(std::min(m_from.x, m_to.x) - m_radius, std::min(m_from.y, m_to.y) - m_radius,
                 std::max(m_from.x, m_to.x) + m_radius, std::max(m_from.y, m_to.y) + m_radius);
}

// Keeps the bitmap's pixel pointer, so the bitmap must outlive the canvas. Without pixels the size
// is 0 and whole-canvas loops do nothing.
Canvas::Canvas(engine::MemoryBitmap& bitmap)
    : m_pixels(bitmap.pixels())
    , m_width(bitmap.pixels() ? bitmap.getWidth() : 0)
    , m_height(bitmap.pixels() ? bitmap.getHeight() : 0)
{
}

// Neither get nor set checks the range; the caller must stay inside the picture.
Color Canvas::get(int32_t x, int32_t y) const
{
    const uint32_t v = *pixel(x, y);
    return Color(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f,
                 float(v >> 24) / 255.0f);
}

void Canvas::set(int32_t x, int32_t y, const Color& c)
{
    *pixel(x, y) = (uint32_t(toByte(c.a)) << 24) | (uint32_t(toByte(c.r)) << 16) | (uint32_t(toByte(c.g)) << 8) |
                   uint32_t(toByte(c.b));
}

void Canvas::blend(int32_t x, int32_t y, const Color& c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const float sa = clamp01(c.a * coverage);
    // Beyond saving work, this keeps oa above 0 for the divisions below.
    if (sa <= 0.0f)
        return;
    const Color d = get(x, y);
    // Over a fully transparent pixel keep is 0, so the new colour is stored undiluted and edges
    // get no dark fringe.
    const float keep = d.a * (1.0f - sa);
    const float oa = sa + keep;
    set(x, y, Color((c.r * sa + d.r * keep) / oa, (c.g * sa + d.g * keep) / oa, (c.b * sa + d.b * keep) / oa, oa));
}

// The shadow is painted first, so the body covers it. Each body pixel is then built up in a fixed
// order: face gradient, bevel, gloss, front face, texture, outline.
void Canvas::drawShape(const Shape& shape, const Style& style, const Noise* texture)
{
    const Solid solid(shape, style.height);
    const RectF base = shape.bounds();
    RectF face = base;
    face.offset(0.0f, -style.height);
    // Soft coverage reaches style.soft pixels beyond the edge, so a smaller margin would cut it
    // off. The area runs from the raised face's top to the base's bottom.
    const float margin = 2.0f + style.soft + style.outlineWidth;
    const int32_t x0 = pixelIndex(std::floor(base.left - margin), 0, m_width - 1);
    const int32_t x1 = pixelIndex(std::ceil(base.right + margin), 0, m_width - 1);
    const int32_t y0 = pixelIndex(std::floor(face.top - margin), 0, m_height - 1);
    const int32_t y1 = pixelIndex(std::ceil(base.bottom + margin), 0, m_height - 1);

    if (style.shadow && style.shadowAlpha > 0.0f) {
        const float blur = bounded(style.shadowBlur, 0.5f, 64.0f);
        const Vec2 off = style.shadowOffset;
        const int32_t sx0 = pixelIndex(std::floor(base.left + std::min(0.0f, off.x) - blur - 2.0f), 0, m_width - 1);
        const int32_t sx1 = pixelIndex(std::ceil(base.right + std::max(0.0f, off.x) + blur + 2.0f), 0, m_width - 1);
        const int32_t sy0 = pixelIndex(std::floor(face.top + std::min(0.0f, off.y) - blur - 2.0f), 0, m_height - 1);
        const int32_t sy1 = pixelIndex(std::ceil(base.bottom + std::max(0.0f, off.y) + blur + 2.0f), 0, m_height - 1);
        for (int32_t y = sy0; y <= sy1; ++y)
            for (int32_t x = sx0; x <= sx1; ++x) {
                // Subtracting the offset moves the shadow by it: with offset 2, 2 the pixel centre
                // (10.5, 10.5) tests the solid at (8.5, 8.5).
                const float d = solid.silhouette(Vec2(float(x) + 0.5f - off.x, float(y) + 0.5f - off.y));
                blend(x, y, Color(0.0f, 0.0f, 0.0f, style.shadowAlpha), softCoverage(d, blur));
            }
    }

    const Color topLight = lighten(style.fill, style.light), topDark = lighten(style.fill, -style.light);
    const Color sideLight = lighten(style.side, style.light * 0.5f), sideDark = lighten(style.side, -style.light);
    const float fw = std::max(1.0f, face.width()), fh = std::max(1.0f, face.height());
    const Vec2 glossCentre(face.left + fw * 0.34f, face.top + fh * 0.3f);
    const Vec2 glossRadii(fw * 0.24f, fh * 0.17f);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            const float sil = solid.silhouette(p);
            // The crisp edge is one pixel wide: full at -0.5, half at 0, none at 0.5.
            const float coverage = style.soft > 0.0f ? softCoverage(sil, style.soft) : clamp01(0.5f - sil);
            if (coverage <= 0.0f)
                continue;
            const float top = style.height > 0.0f ? solid.top(p) : sil;
            const float u = clamp01(((p.x - face.left) / fw + (p.y - face.top) / fh) * 0.5f);
            Color colour = mix(topLight, topDark, u);
            if (style.bevel > 0.0f && top > -style.bevel) {
                // Differences across one pixel give the direction in which the distance grows,
                // which is the outward normal of the nearest edge.
                const float dx = solid.top(Vec2(p.x + 0.5f, p.y)) - solid.top(Vec2(p.x - 0.5f, p.y));
                const float dy = solid.top(Vec2(p.x, p.y + 0.5f)) - solid.top(Vec2(p.x, p.y - 0.5f));
                const float len = std::sqrt(dx * dx + dy * dy);
                if (len > 1e-6f) {
                    // The normal's product with the up-left direction: 1 for an edge facing the
                    // light, -1 for one facing away. The effect fades inwards: with bevel 4 and
                    // top = -1, k is 0.75.
                    const float lit = -(dx + dy) / len * 0.70710678f;
                    const float k = clamp01(1.0f + top / style.bevel);
                    colour = lighten(colour, lit * k * 0.38f);
                }
            }
            if (style.gloss > 0.0f) {
                const float gx = (p.x - glossCentre.x) / glossRadii.x, gy = (p.y - glossCentre.y) / glossRadii.y;
                const float r = std::sqrt(gx * gx + gy * gy);
                // Full out to 0.6 of the gloss radius and gone at 1. The last factor below keeps
                // gloss off the face's outermost pixel.
                const float g = clamp01((1.0f - r) * 2.5f);
                colour = mix(colour, Color(1.0f, 1.0f, 1.0f, colour.a), style.gloss * g * clamp01(-top - 1.0f));
            }
            if (style.height > 0.0f) {
                const float across = clamp01((p.x - base.left) / std::max(1.0f, base.width()));
                const float down = clamp01((top) / std::max(1.0f, style.height));
                const Color side = mix(mix(sideLight, sideDark, across), sideDark, down * 0.5f);
                // The face's own coverage picks between face and front. Mixing after bevel and
                // gloss keeps those off the front, while the texture below affects both.
                colour = mix(side, colour, clamp01(0.5f - top));
            }
            if (texture && style.texture > 0.0f) {
                const float f = 1.0f + (texture->at(p.x, p.y) - 0.5f) * 2.0f * style.texture;
                colour = Color(colour.r * f, colour.g * f, colour.b * f, colour.a);
            }
            if (style.outlineWidth > 0.0f) {
                // The outline lies inside the silhouette: at width 2 it is full at sil = -1, half
                // at -2 and gone at -2.5.
                float ink = clamp01(sil + style.outlineWidth + 0.5f);
                // A raised solid also gets a thinner line along the top face's edge, on both sides
                // of it.
                if (style.height > 0.0f)
                    ink = std::max(ink, clamp01(style.outlineWidth * 0.4f + 0.5f - std::fabs(top)));
                colour = mix(colour, style.outline, ink * style.outline.a);
                colour.a = style.fill.a;
            }
            blend(x, y, Color(colour.r, colour.g, colour.b, style.fill.a * style.alpha), coverage);
        }
    }
}

void Canvas::gradient(const Color& top, const Color& bottom, float diagonal)
{
    const float w = float(std::max(1, m_width)), h = float(std::max(1, m_height));
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            // diagonal 0 runs straight down; 1 averages across and down, so the two side corners
            // come out about halfway.
            const float t = (1.0f - diagonal) * (float(y) / h) + diagonal * (float(x) / w + float(y) / h) * 0.5f;
            blend(x, y, mix(top, bottom, clamp01(t)), 1.0f);
        }
}

void Canvas::checker(float cell, const Vec2& offset, const Color& a, const Color& b)
{
    const float size = bounded(cell, 1.0f, 65536.0f);
    // The limits keep the casts to int64_t in range, even for NaN.
    const float ox = bounded(offset.x, -65536.0f, 65536.0f), oy = bounded(offset.y, -65536.0f, 65536.0f);
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            // Floor, not truncation, as truncation would make the cells on both sides of the
            // offset share index 0.
            const int64_t cx = static_cast<int64_t>(std::floor((float(x) - ox) / size));
            const int64_t cy = static_cast<int64_t>(std::floor((float(y) - oy) / size));
            blend(x, y, ((cx + cy) & 1) ? b : a, 1.0f);
        }
}

void Canvas::noise(const Noise& noise, float amount)
{
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            Color c = get(x, y);
            if (c.a <= 0.0f)
                continue;
            // Noise of 0.5 leaves a pixel as it is. With amount 0.1, noise 1 gives 1.1 and noise 0
            // gives 0.9.
            const float f = 1.0f + (noise.at(float(x) + 0.5f, float(y) + 0.5f) - 0.5f) * 2.0f * amount;
            set(x, y, Color(c.r * f, c.g * f, c.b * f, c.a));
        }
}

void Canvas::vignette(float amount, float reach)
{
    const float r = bounded(reach, 1.0f, 65536.0f);
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            const float edge = float(std::min(std::min(x, m_width - 1 - x), std::min(y, m_height - 1 - y)));
            // Squared below so the darkening eases in: with reach 20 and amount 0.5, a pixel 10
            // from the nearest border has k = 0.5 and keeps 1 - 0.125 = 0.875 of its brightness.
            const float k = clamp01(1.0f - edge / r);
            const Color c = get(x, y);
            const float f = 1.0f - amount * k * k;
            set(x, y, Color(c.r * f, c.g * f, c.b * f, c.a));
        }
}

} // namespace imagegen
