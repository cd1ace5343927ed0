// The scalar reference of every variant routine: each destination pixel is computed on its own, straight
// from the sampling formulas, and handed to the pixel operation of its mode.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/BlitRoutines.h"

namespace engine {

namespace {

// ceil(k * span / count), for 0 <= k.
int32_t ceilStep(int64_t k, int64_t span, int64_t count)
{
    return static_cast<int32_t>((k * span + count - 1) / count);
}

int32_t sign(int32_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

template <typename Op>
void unscaled(const LockInfo& dst, const LockInfo& src, const Op& op)
{
    const int32_t w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            op(dst.row(i)[j], src.row(i)[j]);
}

// The four parts a source pixel is split into for a sub-pixel position; zero outside the area read.
struct SubPixelSplit {
    int32_t wdr, wd, wr;
    const LockInfo* src;
    int32_t rows, cols;

    uint32_t part(int32_t i, int32_t j, int32_t which) const
    {
        if (i < 0 || j < 0 || i >= rows || j >= cols)
            return 0;
        const uint32_t s = src->row(i)[j];
        int32_t out[4];
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t v = channel(s, c);
            const int32_t dr = (v * wdr) >> 8, d = (v * wd) >> 8, r = (v * wr) >> 8;
            int32_t main = std::max(0, v - dr);
            main = std::max(0, main - d);
            main = std::max(0, main - r);
            out[c] = which == 0 ? main : which == 1 ? r : which == 2 ? d : dr;
        }
        return packPixel(out[0], out[1], out[2], out[3]);
    }
};

template <typename Op>
void subPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, const Op& op)
{
    const int32_t w = std::min(dst.width, src.width + 1), h = std::min(dst.height, src.height + 1);
    const SubPixelSplit split{r255(fx * fy), r255((255 - fx) * fy), r255((255 - fy) * fx), &src, h - 1, w - 1};
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const uint32_t a = split.part(i, j, 0), b = split.part(i, j - 1, 1), c = split.part(i - 1, j, 2),
                           d = split.part(i - 1, j - 1, 3);
            int32_t out[4];
            for (int32_t k = 0; k < 4; ++k)
                out[k] = std::min(255, channel(a, k) + channel(b, k) + channel(c, k) + channel(d, k));
            op(dst.row(i)[j], packPixel(out[0], out[1], out[2], out[3]));
        }
    }
}

template <typename Op>
void wave(const LockInfo& dst, const LockInfo& src, const Op& op, const WaveEffect& effect, int32_t firstRow)
{
    const int32_t h = std::min(dst.height, src.height);
    if (src.width <= 0)
        return;
    const int32_t last = src.width - 1;
    for (int32_t i = 0; i < h; ++i) {
        const WaveRow row = waveRow(effect, firstRow + i, src.width);
        for (int32_t j = 0; j < dst.width; ++j) {
            const int32_t pos = std::min(last, row.start + j);
            const uint32_t s = src.row(i)[pos];
            const uint32_t prev = src.row(i)[j == 0 ? pos : std::min(last, row.start + j - 1)];
            int32_t out[4];
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t part = (channel(s, c) * row.weight) >> 8;
                const int32_t prevPart = (channel(prev, c) * row.weight) >> 8;
                out[c] = std::min(255, std::max(0, channel(s, c) - part) + prevPart);
            }
            op(dst.row(i)[j], packPixel(out[0], out[1], out[2], out[3]));
        }
    }
}

template <typename Op>
void scaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Op& op)
{
    const int32_t W = dst.width, H = dst.height, w = src.width, h = src.height;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return;
    for (int32_t i = 0; i < H; ++i) {
        const int32_t steps = static_cast<int32_t>(int64_t(i) * h / H);
        const int32_t row = (mirror & kMirrorY) ? h - 1 - steps : steps;
        for (int32_t j = 0; j < W; ++j) {
            const int32_t cs = static_cast<int32_t>(int64_t(j) * w / W);
            const int32_t col = (mirror & kMirrorX) ? w - 1 - cs : cs;
            op(dst.row(i)[j], src.row(row)[col]);
        }
    }
}

template <typename Op>
void scaledFiltered(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Op& op)
{
    const int32_t W = dst.width, H = dst.height, w = src.width, h = src.height;
    if (W < 1 || H < 1)
        return;
    if (w < 2 || h < 2) {
        scaled(dst, src, mirror, op);
        return;
    }
    const int32_t stepX = ((w << 8) - 256) / W, stepY = ((h << 8) - 256) / H;
    const int32_t dirX = (mirror & kMirrorX) ? -1 : 1, dirY = (mirror & kMirrorY) ? -1 : 1;
    for (int32_t i = 0; i < H; ++i) {
        const int32_t posY = i * stepY;
        const int32_t r0 = (mirror & kMirrorY) ? h - 1 - (posY >> 8) : posY >> 8, r1 = r0 + dirY;
        const int32_t fy = posY & 255;
        for (int32_t j = 0; j < W; ++j) {
            const int32_t posX = j * stepX;
            const int32_t c0 = (mirror & kMirrorX) ? w - 1 - (posX >> 8) : posX >> 8, c1 = c0 + dirX;
            const int32_t fx = posX & 255;
            const int32_t w11 = r255(fx * fy), w01 = r255((255 - fx) * fy), w10 = r255((255 - fy) * fx);
            const int32_t w00 = 255 - w10 - w01 - w11;
            const uint32_t p[4] = {src.row(r0)[c0], src.row(r0)[c1], src.row(r1)[c0], src.row(r1)[c1]};
            const int32_t weight[4] = {w00, w10, w01, w11};
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t n = 0; n < 4; ++n) {
                const int32_t wa = r255(weight[n] * channel(p[n], 3));
                for (int32_t c = 0; c < 4; ++c)
                    sum[c] += channel(p[n], c) * wa;
            }
            op(dst.row(i)[j], packPixel(clampByte(r255(sum[0])), clampByte(r255(sum[1])), clampByte(r255(sum[2])),
                                        clampByte(r255(sum[3]))));
        }
    }
}

// One edge of a quad chain, evaluated in closed form after k scanlines.
struct QuadEdge {
    int32_t end = 0, count = 0, k = 0;
    int32_t x0 = 0, x1 = 0, sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;

    static int32_t at(int32_t from, int32_t to, int32_t k, int32_t count)
    {
        return from + sign(to - from) * ceilStep(k, std::abs(int64_t(to) - from), count);
    }
    int32_t x() const { return at(x0, x1, k, count); }
    int32_t sx() const { return at(sx0, sx1, k, count); }
    int32_t sy() const { return at(sy0, sy1, k, count); }
};

QuadEdge makeEdge(const Vec2* p, const Point* s, int32_t u, int32_t v)
{
    QuadEdge e;
    e.end = v;
    const float span = p[v].y - p[u].y + 1.0f;
    e.count = span >= 1.0f ? (span < 1e8f ? static_cast<int32_t>(span) : 100000000) : 0;
    e.x0 = static_cast<int32_t>(p[u].x);
    e.x1 = static_cast<int32_t>(p[v].x);
    e.sx0 = s[u].x, e.sx1 = s[v].x, e.sy0 = s[u].y, e.sy1 = s[v].y;
    return e;
}

template <typename Op>
void drawQuad(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints, int32_t count,
              const Op& op)
{
    if (count != 4 || !dst.pixels || !src.pixels)
        return;
    Vec2 p[4] = {points[0], points[1], points[2], points[3]};
    Point s[4] = {sourcePoints[0], sourcePoints[1], sourcePoints[2], sourcePoints[3]};
    // A mirrored picture comes in the other winding; turn it back so the left chain stays on the left.
    float area = 0.0f;
    for (int32_t n = 0; n < 4; ++n)
        area += p[n].x * p[(n + 1) & 3].y - p[(n + 1) & 3].x * p[n].y;
    if (area < 0.0f) {
        std::swap(p[1], p[3]);
        std::swap(s[1], s[3]);
    }
    for (int32_t n = 0; n < 4; ++n)
        if (!std::isfinite(p[n].x) || !std::isfinite(p[n].y) || std::fabs(p[n].x) > 1e8f || std::fabs(p[n].y) > 1e8f)
            return;
    int32_t top = 0;
    for (int32_t n = 1; n < 4; ++n)
        if (p[n].y < p[top].y)
            top = n;
    QuadEdge left = makeEdge(p, s, top, (top + 3) & 3), right = makeEdge(p, s, top, (top + 1) & 3);
    int32_t y = static_cast<int32_t>(p[top].y);
    for (int32_t changes = 0; changes < 8 && y < dst.height;) {
        if (right.k >= right.count) {
            if (right.end == left.end)
                break;
            right = makeEdge(p, s, right.end, (right.end + 1) & 3);
            ++changes;
            continue;
        }
        if (left.k >= left.count) {
            if (left.end == right.end)
                break;
            left = makeEdge(p, s, left.end, (left.end + 3) & 3);
            ++changes;
            continue;
        }
        if (y < 0) {
            const int32_t skip = std::min({-y, left.count - left.k, right.count - right.k});
            y += skip, left.k += skip, right.k += skip;
            continue;
        }
        const int32_t xl = left.x(), xr = right.x();
        if (xl <= xr) {
            const int32_t n = xr - xl + 1;
            const int32_t lsx = left.sx(), lsy = left.sy(), rsx = right.sx(), rsy = right.sy();
            for (int32_t k = 0; k < n; ++k) {
                const int32_t x = xl + k;
                if (x < 0 || x >= dst.width)
                    continue;
                const int32_t sx = QuadEdge::at(lsx, rsx, k, n), sy = QuadEdge::at(lsy, rsy, k, n);
                op(dst.row(y)[x], src.row(sy)[sx]);
            }
        }
        ++y, ++left.k, ++right.k;
    }
}

template <typename Op>
void rotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform, const Op& op)
{
    if (src.width <= 0 || src.height <= 0)
        return;
    const Quad quad = transformedQuad(src.width, src.height, transform);
    drawQuad(dst, src, quad.p, quad.s, 4, op);
}

template <typename Op, typename Params>
struct Reference {
    static void unscaledOf(const LockInfo& d, const LockInfo& s, const Params& p) { unscaled(d, s, Op(p)); }
    static void subPixelOf(const LockInfo& d, const LockInfo& s, int32_t fx, int32_t fy, const Params& p)
    {
        subPixel(d, s, fx, fy, Op(p));
    }
    static void waveOf(const LockInfo& d, const LockInfo& s, const Params& p, const WaveEffect& e, int32_t row)
    {
        wave(d, s, Op(p), e, row);
    }
    static void scaledOf(const LockInfo& d, const LockInfo& s, uint32_t m, const Params& p) { scaled(d, s, m, Op(p)); }
    static void filteredOf(const LockInfo& d, const LockInfo& s, int32_t, int32_t, uint32_t m, const Params& p)
    {
        scaledFiltered(d, s, m, Op(p));
    }
    static void rotatedOf(const LockInfo& d, const LockInfo& s, const AffineTransform& t, const Params& p)
    {
        rotated(d, s, t, Op(p));
    }
    static constexpr BlitRoutines<Params> table{unscaledOf, subPixelOf, waveOf, scaledOf, filteredOf, rotatedOf};
};

} // namespace

WaveRow waveRow(const WaveEffect& effect, int32_t sourceRow, int32_t sourceWidth)
{
    float offset = effect.getAmplitude() *
                   (std::sin(effect.getFrequency() * static_cast<float>(sourceRow) + effect.getPhase()) + 1.0f);
    if (!(offset > 0.0f))
        offset = 0.0f;
    if (offset > static_cast<float>(sourceWidth))
        offset = static_cast<float>(sourceWidth);
    const int32_t e = static_cast<int32_t>(offset);
    const int32_t weight = static_cast<int32_t>(255.0f - (offset - static_cast<float>(e)) * 255.0f);
    return {std::min(e, sourceWidth - 1), weight};
}

Quad transformedQuad(int32_t width, int32_t height, const AffineTransform& transform)
{
    Quad quad;
    quad.s[0] = {0, 0};
    quad.s[1] = {width - 1, 0};
    quad.s[2] = {width - 1, height - 1};
    quad.s[3] = {0, height - 1};
    for (int32_t n = 0; n < 4; ++n)
        quad.p[n] = transform.transformPoint(static_cast<float>(quad.s[n].x), static_cast<float>(quad.s[n].y));
    return quad;
}

const BlitRoutines<OpaqueParams>& referenceOpaqueRoutines()
{
    return Reference<OpaqueOp, OpaqueParams>::table;
}
const BlitRoutines<AlphaTestParams>& referenceAlphaTestRoutines()
{
    return Reference<AlphaTestOp, AlphaTestParams>::table;
}
const BlitRoutines<AlphaBlendParams>& referenceAlphaBlendRoutines()
{
    return Reference<AlphaBlendOp, AlphaBlendParams>::table;
}
const BlitRoutines<TintParams>& referenceAdditiveRoutines()
{
    return Reference<AdditiveOp, TintParams>::table;
}
const BlitRoutines<TintParams>& referenceMultiplyRoutines()
{
    return Reference<MultiplyOp, TintParams>::table;
}

} // namespace engine
