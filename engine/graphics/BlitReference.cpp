// The scalar reference of every variant routine: each destination pixel is computed on its own, straight
// from the sampling formulas, and handed to the pixel operation of its mode.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/BlitRoutines.h"

namespace engine {

namespace {

template <typename Op>
void unscaled(const LockInfo& dst, const LockInfo& src, const Op& op)
{
    // Only the overlap of the two locks is drawn, from the top left of both; target pixels beyond
    // it stay as they are.
    const int32_t w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            op(dst.row(i)[j], src.row(i)[j]);
}

// The four parts a source pixel is split into for a sub-pixel position; zero outside the area read.
struct SubPixelSplit {
    // Weights of the parts that go to the pixel diagonally below right, the one below and the one
    // to the right; what they leave stays in place.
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
            // The moved parts round down and the part that stays takes the rest, so the four add
            // up to v. At fx = fy = 128 the weights are 64 each: v = 255 moves 63 three times and
            // keeps 66.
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
    // A shifted picture spreads into one more column and row than it has, so the target may be
    // that much larger. The last column and row drawn hold only what spills over from their
    // neighbours, as the area read ends one short of them.
    const int32_t w = std::min(dst.width, src.width + 1), h = std::min(dst.height, src.height + 1);
    const SubPixelSplit split{r255(fx * fy), r255((255 - fx) * fy), r255((255 - fy) * fx), &src, h - 1, w - 1};
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            // Gathers instead of scattering: the pixel's own remainder, then what its left, upper
            // and upper left neighbours send here. Each target pixel is thus passed to op once,
            // with its final source value.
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
    // With no columns, last would be -1 and the clamped positions would index before the row.
    if (src.width <= 0)
        return;
    const int32_t last = src.width - 1;
    for (int32_t i = 0; i < h; ++i) {
        // firstRow counts only towards the wave's phase; the rows read still start at the top of
        // src.
        const WaveRow row = waveRow(effect, firstRow + i, src.width);
        for (int32_t j = 0; j < dst.width; ++j) {
            // Columns past the right end repeat the last pixel. No lower clamp is needed, since
            // waveRow gives a start of at least 0.
            const int32_t pos = std::min(last, row.start + j);
            const uint32_t s = src.row(i)[pos];
            // The first column pairs the pixel with itself, so it keeps its value; start - 1 would
            // be column -1 where the start is 0.
            const uint32_t prev = src.row(i)[j == 0 ? pos : std::min(last, row.start + j - 1)];
            int32_t out[4];
            for (int32_t c = 0; c < 4; ++c) {
                // The weight is the left neighbour's share. Taking the pixel's own part away and
                // adding the neighbour's, both rounded down alike, leaves a flat area unchanged.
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
        // The product is taken in 64 bits so that it can't overflow. For 3 source rows on 6 target
        // rows the steps are 0, 0, 1, 1, 2, 2, and mirrored the rows are 2, 2, 1, 1, 0, 0.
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
    // The filter reads two neighbours each way, so a source one pixel wide or high is drawn by
    // nearest sampling.
    if (w < 2 || h < 2) {
        scaled(dst, src, mirror, op);
        return;
    }
    // Steps in 1/256 pixel over the w - 1 gaps between source pixels, rounded down so that the
    // second neighbour stays in the source. For w = 4 and W = 8 the step is 96 and the last
    // position 672: column 2, with 3 as its neighbour.
    const int32_t stepX = ((w << 8) - 256) / W, stepY = ((h << 8) - 256) / H;
    const int32_t dirX = (mirror & kMirrorX) ? -1 : 1, dirY = (mirror & kMirrorY) ? -1 : 1;
    for (int32_t i = 0; i < H; ++i) {
        const int32_t posY = i * stepY;
        // Mirrored, the walk starts at the far end and the second neighbour lies before the first,
        // so the fraction keeps its meaning.
        const int32_t r0 = (mirror & kMirrorY) ? h - 1 - (posY >> 8) : posY >> 8, r1 = r0 + dirY;
        const int32_t fy = posY & 255;
        for (int32_t j = 0; j < W; ++j) {
            const int32_t posX = j * stepX;
            const int32_t c0 = (mirror & kMirrorX) ? w - 1 - (posX >> 8) : posX >> 8, c1 = c0 + dirX;
            const int32_t fx = posX & 255;
            const int32_t w11 = r255(fx * fy), w01 = r255((255 - fx) * fy), w10 = r255((255 - fy) * fx);
            // The first weight is what the other three leave of 255, so rounding can't change the
            // total: at fx = fy = 128 they are 64 each and this one 63.
            const int32_t w00 = 255 - w10 - w01 - w11;
            const uint32_t p[4] = {src.row(r0)[c0], src.row(r0)[c1], src.row(r1)[c0], src.row(r1)[c1]};
            const int32_t weight[4] = {w00, w10, w01, w11};
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t n = 0; n < 4; ++n) {
                // A neighbour counts by its alpha too, so the colour of a transparent one doesn't
                // bleed in; an opaque one keeps its whole weight.
                const int32_t wa = r255(weight[n] * channel(p[n], 3));
                for (int32_t c = 0; c < 4; ++c)
                    sum[c] += channel(p[n], c) * wa;
            }
            op(dst.row(i)[j], packPixel(clampByte(r255(sum[0])), clampByte(r255(sum[1])), clampByte(r255(sum[2])),
                                        clampByte(r255(sum[3]))));
        }
    }
}

// floor(n / d) for d > 0.
int64_t floorQuotient(int64_t n, int64_t d)
{
    // Division truncates towards zero, so -1 / 4 gives 0 where the floor is -1. Without the
    // correction, positions just before the source's origin would round the wrong way.
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Every target pixel on its own: it is drawn when its centre lies inside the quad (its points taken to
// 1/16 pixel), or on an edge that is a top or a left one; it shows the source pixel that its centre falls
// in through the parallelogram of the first, second and fourth points.
template <typename Op>
void drawQuad(const LockInfo& dst, const LockInfo& src, const Vec2* points, const Point* sourcePoints, int32_t count,
              const Op& op)
{
    // The limit also bounds the products below: differences reach about 2^20 in sixteenths, and
    // the largest products stay well within 64 bits.
    if (count != 4 || !dst.pixels || !src.pixels || src.width <= 0 || src.height <= 0 || dst.width > kQuadLimit ||
        dst.height > kQuadLimit)
        return;
    int64_t x[4], y[4];
    for (int32_t n = 0; n < 4; ++n) {
        // The comparison is negated so that a NaN coordinate, which fails every ordered
        // comparison, is rejected before llround.
        if (!(std::fabs(points[n].x) <= kQuadLimit) || !(std::fabs(points[n].y) <= kQuadLimit) ||
            std::abs(sourcePoints[n].x) > kQuadLimit || std::abs(sourcePoints[n].y) > kQuadLimit)
            return;
        x[n] = std::llround(points[n].x * 16.0f);
        y[n] = std::llround(points[n].y * 16.0f);
    }
    const int64_t ax = x[1] - x[0], ay = y[1] - y[0], bx = x[3] - x[0], by = y[3] - y[0];
    // Twice the signed area of the triangle of points 0, 1 and 3. Zero means that they lie on one
    // line, and the area divides below.
    const int64_t cross = ax * by - ay * bx;
    if (cross == 0)
        return;
    // A mirrored picture comes in the other winding: its edges are walked the other way round.
    const int64_t area = cross > 0 ? cross : -cross, turn = cross > 0 ? 1 : -1;
    // With this order the inside lies on the same side of the edges in either winding, so covers
    // needs only one sign test.
    const int32_t order[4] = {0, turn > 0 ? 1 : 3, 2, turn > 0 ? 3 : 1};
    auto covers = [&](int64_t cx, int64_t cy) {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t from = order[k], to = order[(k + 1) & 3];
            const int64_t dx = x[to] - x[from], dy = y[to] - y[from];
            const int64_t side = dx * (cy - y[from]) - dy * (cx - x[from]);
            // Left edges run upwards and top ones to the right in this walk. Two quads walk a
            // shared edge in opposite directions, so a centre exactly on it belongs to just one of
            // them.
            const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
            if (side < 0 || (side == 0 && !topOrLeft))
                return false;
        }
        return true;
    };
    const Point s0 = sourcePoints[0];
    const int64_t ux = sourcePoints[1].x - s0.x, uy = sourcePoints[1].y - s0.y;
    const int64_t vx = sourcePoints[3].x - s0.x, vy = sourcePoints[3].y - s0.y;
    for (int32_t row = 0; row < dst.height; ++row) {
        for (int32_t column = 0; column < dst.width; ++column) {
            // Pixel centres in the same sixteenths as the points: column 3 has its centre at 3.5,
            // which is 56.
            const int64_t cx = 16 * int64_t(column) + 8, cy = 16 * int64_t(row) + 8;
            if (!covers(cx, cy))
                continue;
            const int64_t rx = cx - x[0], ry = cy - y[0];
            // How far the centre lies along the first edge (a) and the fourth point's (b), in
            // units of area; turn keeps both positive inside. On an upright 2 x 2 quad at the
            // origin, area is 1024 and the centre of column 1 gives a = 768, so a source span of 2
            // yields floor(1536 / 1024) = 1.
            const int64_t a = turn * (rx * by - ry * bx), b = turn * (ax * ry - ay * rx);
            const int64_t sx = s0.x + floorQuotient(ux * a + vx * b, area);
            const int64_t sy = s0.y + floorQuotient(uy * a + vy * b, area);
            // Only three points define the mapping, so a fourth corner off the parallelogram, or
            // source points beyond the picture, can lead outside the source.
            const int32_t cs = static_cast<int32_t>(std::clamp<int64_t>(sx, 0, src.width - 1));
            const int32_t rs = static_cast<int32_t>(std::clamp<int64_t>(sy, 0, src.height - 1));
            op(dst.row(row)[column], src.row(rs)[cs]);
        }
    }
}

template <typename Op>
void rotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform, const Op& op)
{
    if (src.width <= 0 || src.height <= 0)
        return;
    // The target is walked and mapped back to the source, so enlarging or turning leaves no holes.
    const Quad quad = transformedQuad(src.width, src.height, transform);
    drawQuad(dst, src, quad.p, quad.s, 4, op);
}

// Fits the templates above to the table's signatures. The operation is built from the parameters
// once per call, not once per pixel.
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
    // The pointers are set by position, in the order BlitRoutines declares them. Being static, the
    // table outlives the calls that return references to it.
    static constexpr BlitRoutines<Params> table{unscaledOf, subPixelOf, waveOf, scaledOf, filteredOf, rotatedOf};
};

} // namespace

WaveRow waveRow(const WaveEffect& effect, int32_t sourceRow, int32_t sourceWidth)
{
    // Adding 1 to the sine keeps the offset from 0 to twice the amplitude, for an amplitude that
    // isn't negative.
    float offset = effect.getAmplitude() *
                   (std::sin(effect.getFrequency() * static_cast<float>(sourceRow) + effect.getPhase()) + 1.0f);
    // Written as a negation so that NaN becomes 0 along with negative offsets. Both limits come
    // before the cast, since converting a float outside the integer's range is undefined.
    if (!(offset > 0.0f))
        offset = 0.0f;
    if (offset > static_cast<float>(sourceWidth))
        offset = static_cast<float>(sourceWidth);
    const int32_t e = static_cast<int32_t>(offset);
    // The weight falls as the fraction grows: an offset of 2.25 gives start 2 and weight 191, a
    // whole offset 255.
    const int32_t weight = static_cast<int32_t>(255.0f - (offset - static_cast<float>(e)) * 255.0f);
    // An offset as large as the width would start one past the last column.
    return {std::min(e, sourceWidth - 1), weight};
}

Quad transformedQuad(int32_t width, int32_t height, const AffineTransform& transform)
{
    Quad quad;
    // The order matters: drawQuad takes its mapping from points 0, 1 and 3.
    quad.s[0] = {0, 0};
    quad.s[1] = {width, 0};
    quad.s[2] = {width, height};
    quad.s[3] = {0, height};
    // The transform takes pixel to pixel; a pixel's square reaches half a pixel either side of it.
    for (int32_t n = 0; n < 4; ++n) {
        // Moves from square corners to the pixel-centred coordinates of the transform, and back
        // afterwards. The identity thus returns the corners unchanged, while doubling a width of 4
        // spans -0.5 to 7.5, a width of 8.
        quad.p[n] = transform.transformPoint(static_cast<float>(quad.s[n].x) - 0.5f, static_cast<float>(quad.s[n].y) - 0.5f);
        quad.p[n].x += 0.5f;
        quad.p[n].y += 0.5f;
    }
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
    // The additive table has this same type, so the compiler wouldn't notice the two being
    // swapped.
    return Reference<MultiplyOp, TintParams>::table;
}

} // namespace engine
