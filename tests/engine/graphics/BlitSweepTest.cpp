// Exhaustive sweeps over the channel values where a vector row stands in for the written formula with a
// faster one: every source channel, target channel and coverage, through the fast routines (with AVX2,
// SSSE3 and SSE2 alone) against the reference.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Ref.h"
#include "engine/graphics/BlitLevel.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/MemoryBitmap.h"

using namespace engine;

namespace {

constexpr int32_t kSide = 256;

// Every pair of source and target values occurs once per channel: blue (x, y), green (y, x),
// red (x ^ y, y); the target's alpha runs along x, the source's is the coverage, or with mixed set the
// coverage plus x, so that neighbours differ and every alpha meets every pair as the coverage runs.
void fillPair(MemoryBitmap& source, MemoryBitmap& target, uint32_t coverage, bool mixed)
{
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const uint32_t alpha = mixed ? (coverage + x) & 0xFF : coverage;
            source.pixels()[y * kSide + x] = (alpha << 24) | ((x ^ y) << 16) | (y << 8) | x;
            target.pixels()[y * kSide + x] = (x << 24) | (y << 16) | (x << 8) | y;
        }
}

// The levels a processor may have: AVX2, SSSE3 without AVX2, SSE2 alone.
constexpr BlitLevel kEveryLevel[] = {BlitLevel::Avx2, BlitLevel::Ssse3, BlitLevel::Sse2};

class LevelLimit {
public:
    explicit LevelLimit(BlitLevel level) { setBlitLevelLimit(level); }
    ~LevelLimit() { setBlitLevelLimit(BlitLevel::Avx2); }
};

// fast gives the routines of the level in use, taken again at each level.
template <typename Params>
void sweep(const char* mode, const BlitRoutines<Params>& reference, const FastBlitRoutines<Params>& (*fast)(),
           const Params& params, uint32_t coverageStep = 1, bool mixed = false)
{
    Ref<MemoryBitmap> source(new MemoryBitmap), expected(new MemoryBitmap), actual(new MemoryBitmap);
    source->allocate(kSide, kSide);
    expected->allocate(kSide, kSide);
    actual->allocate(kSide, kSide);
    for (uint32_t coverage = 0; coverage < 256; coverage += coverageStep) {
        fillPair(*source, *expected, coverage, mixed);
        reference.unscaled(expected->lock(), source->lock(), params);
        for (BlitLevel level : kEveryLevel) {
            LevelLimit use(level);
            fillPair(*source, *actual, coverage, mixed);
            fast().unscaled(actual->lock(), source->lock(), params);
            if (std::memcmp(expected->pixels(), actual->pixels(), size_t(kSide) * kSide * 4) == 0)
                continue;
            for (int32_t i = 0; i < kSide * kSide; ++i)
                ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                    << mode << " coverage " << coverage << " level " << int(level) << " at " << i % kSide << ","
                    << i / kSide;
        }
    }
}

} // namespace

// The alpha blend's weight is the product of alpha and opacity in sixteenths; at full opacity an opaque
// pixel among others takes the whole difference, and the SSSE3 rows take the difference from paired bytes.
TEST(BlitSweep, AlphaBlendMatchesTheReferenceForEveryChannelAndAlpha)
{
    sweep("alpha blend", referenceAlphaBlendRoutines(), fastAlphaBlendRoutines, AlphaBlendParams{255}, 1, true);
    sweep("alpha blend at 200", referenceAlphaBlendRoutines(), fastAlphaBlendRoutines, AlphaBlendParams{200}, 5,
          true);
}

// Additive without a tint blends in 16-bit lanes: r255 of the signed product as mulhi of either sign, or
// below AVX2 as one unsigned sum of products of the target and the source with 255 - k and k;
// at full strength the coverage is the source's alpha byte. With a tint, full coverage adds it to the source.
TEST(BlitSweep, AdditiveMatchesTheReferenceForEveryChannelAndCoverage)
{
    sweep("additive", referenceAdditiveRoutines(), fastAdditiveRoutines, TintParams{0, 0, 0, 255});
    // Below full strength the coverage is computed; every fifth source alpha reaches that path.
    sweep("additive at 200", referenceAdditiveRoutines(), fastAdditiveRoutines, TintParams{0, 0, 0, 200}, 5);
    sweep("additive tinted", referenceAdditiveRoutines(), fastAdditiveRoutines, TintParams{30, 100, 255, 255}, 5);
    // A tint below zero (the shadow's) takes what falls under zero off the blend.
    sweep("additive darkened", referenceAdditiveRoutines(), fastAdditiveRoutines, TintParams{-255, -255, -255, 255},
          3);
    sweep("additive darkened at 160", referenceAdditiveRoutines(), fastAdditiveRoutines,
          TintParams{-30, 0, -200, 160}, 5);
    // The largest tints the vector rows take: their sums still fit 16-bit lanes.
    sweep("additive at the tint limits", referenceAdditiveRoutines(), fastAdditiveRoutines,
          TintParams{16000, -16000, 255, 200}, 17);
}

// Multiply blends its tinted source the same way; a white tint skips the tint product, full strength the
// coverage product.
TEST(BlitSweep, MultiplyMatchesTheReferenceForEveryChannelAndCoverage)
{
    sweep("multiply white", referenceMultiplyRoutines(), fastMultiplyRoutines, TintParams{255, 255, 255, 255});
    sweep("multiply tinted", referenceMultiplyRoutines(), fastMultiplyRoutines, TintParams{128, 0, 255, 255});
    sweep("multiply at 77", referenceMultiplyRoutines(), fastMultiplyRoutines, TintParams{255, 255, 255, 77}, 5);
    sweep("multiply tinted at 77", referenceMultiplyRoutines(), fastMultiplyRoutines, TintParams{40, 200, 255, 77}, 5);
}

// A two-pixel-wide step of one 256th walks every column fraction along a row and every row fraction down
// the picture. Opaque neighbourhoods skip the alpha weighting (r255(255 w) is w), and upscales read their
// columns by one load and a permute: both against the reference for every fraction pair, opaque and not.
TEST(BlitSweep, FilteredUpscaleMatchesTheReferenceForEveryFractionPair)
{
    for (uint32_t alphaMask : {0xFF000000u, 0x00000000u}) {
        for (int32_t width : {2, 9}) {
            Ref<MemoryBitmap> source(new MemoryBitmap), expected(new MemoryBitmap), actual(new MemoryBitmap);
            source->allocate(width, 2);
            uint32_t seed = 12345u + uint32_t(width);
            for (int32_t i = 0; i < width * 2; ++i) {
                seed = seed * 1664525u + 1013904223u;
                source->pixels()[i] = seed | alphaMask;
            }
            const int32_t columns = (width - 1) * 256;
            expected->allocate(columns, 256);
            actual->allocate(columns, 256);
            for (uint32_t mirror : {0u, kMirrorX}) {
                for (BlitLevel level : kEveryLevel) {
                    LevelLimit use(level);
                    std::memset(expected->pixels(), 0, size_t(columns) * 256 * 4);
                    std::memset(actual->pixels(), 0, size_t(columns) * 256 * 4);
                    referenceOpaqueRoutines().scaledFiltered(expected->lock(), source->lock(), 0, 0, mirror, {});
                    fastOpaqueRoutines().scaledFiltered(actual->lock(), source->lock(), 0, 0, mirror, {});
                    ASSERT_EQ(0, std::memcmp(expected->pixels(), actual->pixels(), size_t(columns) * 256 * 4))
                        << "width " << width << " alpha " << std::hex << alphaMask << " mirror " << mirror
                        << " level " << int(level);
                }
            }
        }
    }
}

namespace {

// Scales a two-row source to 256 target columns per source column and the given number of rows, so the
// target walks every column fraction between each pair of neighbouring columns; the fast routine, with AVX2
// SSSE3 and SSE2 alone, against the reference.
void filteredSweep(const std::string& what, MemoryBitmap& source, int32_t rows, uint32_t mirror = 0)
{
    const int32_t columns = (source.getWidth() - 1) * 256;
    Ref<MemoryBitmap> expected(new MemoryBitmap), actual(new MemoryBitmap);
    expected->allocate(columns, rows);
    actual->allocate(columns, rows);
    std::memset(expected->pixels(), 0, size_t(columns) * rows * 4);
    referenceOpaqueRoutines().scaledFiltered(expected->lock(), source.lock(), 0, 0, mirror, {});
    for (BlitLevel level : kEveryLevel) {
        LevelLimit use(level);
        std::memset(actual->pixels(), 0, size_t(columns) * rows * 4);
        fastOpaqueRoutines().scaledFiltered(actual->lock(), source.lock(), 0, 0, mirror, {});
        if (std::memcmp(expected->pixels(), actual->pixels(), size_t(columns) * rows * 4) == 0)
            continue;
        for (int32_t i = 0; i < columns * rows; ++i)
            ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                << what << " level " << int(level) << " mirror " << mirror << " at " << i % columns << ","
                << i / columns;
    }
}

// An opaque nine-by-two source whose blue, green and red channels are given per row and column.
template <typename Channel>
void fillOpaque(MemoryBitmap& source, Channel&& channel)
{
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 9; ++column)
            source.pixels()[row * 9 + column] = 0xFF000000u | (channel(2, row, column) << 16) |
                                                (channel(1, row, column) << 8) | channel(0, row, column);
}

// A nine-by-two source for a round of the translucent sweeps: alphas 0, 1, 128, 254 and 255 for each pixel,
// or on even rounds for each column; with extremes set, every third round's colours are all 0 or all 255.
void fillTranslucent(MemoryBitmap& source, int32_t round, uint32_t& seed, bool extremes)
{
    const uint32_t alphas[] = {0, 1, 128, 254, 255, 0, 255};
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const bool perColumn = round % 2 == 0;
    uint32_t columnAlpha[9];
    for (uint32_t& a : columnAlpha)
        a = alphas[(next() >> 16) % 7];
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 9; ++column) {
            const uint32_t alpha = perColumn ? columnAlpha[column] : alphas[(next() >> 16) % 7];
            uint32_t colour = next() & 0x00FFFFFFu;
            if (extremes && round % 3 == 0)
                colour = (next() >> 8) & 1u ? 0x00FFFFFFu : 0u;
            source.pixels()[row * 9 + column] = (alpha << 24) | colour;
        }
}

} // namespace

// Translucent neighbourhoods weigh each neighbour by r255 of its weight and its alpha: sources whose
// alphas are 0, 1, 128, 254 and 255 (per pixel, or per column so that whole groups are opaque or
// transparent) and whose channels are 0, 255 or any byte, at every column fraction and every sixteenth
// row fraction, walked from the left and mirrored.
TEST(BlitSweep, FilteredTranslucentNeighbourhoodsMatchTheReference)
{
    Ref<MemoryBitmap> source(new MemoryBitmap);
    source->allocate(9, 2);
    uint32_t seed = 99u;
    for (int32_t round = 0; round < 24 && !HasFailure(); ++round) {
        fillTranslucent(*source, round, seed, true);
        filteredSweep("translucent round " + std::to_string(round), *source, 16);
        filteredSweep("translucent round " + std::to_string(round), *source, 16, kMirrorX);
    }
}

// Opaque neighbourhoods sum the four products of signed channels (each less 128) and byte weights in 16-bit
// lanes. For fixed weights each pair's sum is linear in its channels, so its extremes lie where the channels
// are 0 or 255: every one of the sixteen such corners of a neighbourhood runs at every fraction pair (a de
// Bruijn sequence of the four top and bottom choices along the columns, blue and green covering half each,
// red their complements). Then every channel value in each of the four places, with the other three at 0 or
// 255, at every column fraction and every sixteenth row fraction.
TEST(BlitSweep, FilteredOpaqueNeighbourhoodsMatchTheReferenceForEveryCornerAndChannel)
{
    Ref<MemoryBitmap> source(new MemoryBitmap);
    source->allocate(9, 2);
    const uint32_t sequence[17] = {0, 0, 1, 0, 2, 0, 3, 1, 1, 2, 1, 3, 2, 2, 3, 3, 0};
    fillOpaque(*source, [&](int32_t c, int32_t row, int32_t column) {
        const uint32_t symbol = sequence[column + (c == 1 ? 8 : 0)];
        const uint32_t value = (symbol >> row) & 1u ? 255u : 0u;
        return c == 2 ? 255u - value : value;
    });
    filteredSweep("corners", *source, 256);
    for (uint32_t v = 0; v < 256 && !HasFailure(); ++v) {
        // Alternate columns put v left and right of a neighbourhood; the channels pick the row and what
        // the other three hold.
        fillOpaque(*source, [v](int32_t c, int32_t row, int32_t column) {
            const uint32_t others[3] = {0u, 0u, 255u};
            const int32_t valueRow = c == 1 ? 1 : 0;
            return row == valueRow && column % 2 == 0 ? v : others[c];
        });
        filteredSweep("value " + std::to_string(v) + " above", *source, 16);
        fillOpaque(*source, [v](int32_t c, int32_t row, int32_t column) {
            const uint32_t others[3] = {255u, 255u, 0u};
            const int32_t valueRow = c == 1 ? 0 : 1;
            return row == valueRow && column % 2 == 0 ? v : others[c];
        });
        filteredSweep("value " + std::to_string(v) + " below", *source, 16);
    }
}

// The game's smoothed sprites: the alpha blend over filtered samples of a translucent picture. Sources whose
// alphas are 0, 1, 128, 254 and 255 (per pixel or per column) are scaled as filteredSweep scales them, onto
// targets whose every channel runs through every byte along a row, at full opacity and below it, through
// every level of vector rows against the reference.
TEST(BlitSweep, FilteredBlendOfTranslucentSamplesMatchesTheReference)
{
    Ref<MemoryBitmap> source(new MemoryBitmap), expected(new MemoryBitmap), actual(new MemoryBitmap);
    source->allocate(9, 2);
    const int32_t columns = 8 * 256, rows = 16;
    expected->allocate(columns, rows);
    actual->allocate(columns, rows);
    auto fillTarget = [&](MemoryBitmap& target, int32_t round) {
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x) {
                const uint32_t v = uint32_t(x + round * 37 + y * 11);
                target.pixels()[y * columns + x] =
                    ((v * 3u) & 0xFFu) << 24 | ((v ^ 0x5Au) & 0xFFu) << 16 | ((v * 7u) & 0xFFu) << 8 | (v & 0xFFu);
            }
    };
    uint32_t seed = 4711u;
    for (int32_t round = 0; round < 24 && !HasFailure(); ++round) {
        fillTranslucent(*source, round, seed, false);
        const AlphaBlendParams params{round % 3 == 2 ? 200 : 255};
        const uint32_t mirror = round % 4 == 3 ? kMirrorY : 0u;
        fillTarget(*expected, round);
        referenceAlphaBlendRoutines().scaledFiltered(expected->lock(), source->lock(), 0, 0, mirror, params);
        for (BlitLevel level : kEveryLevel) {
            LevelLimit use(level);
            fillTarget(*actual, round);
            fastAlphaBlendRoutines().scaledFiltered(actual->lock(), source->lock(), 0, 0, mirror, params);
            if (std::memcmp(expected->pixels(), actual->pixels(), size_t(columns) * rows * 4) == 0)
                continue;
            for (int32_t i = 0; i < columns * rows; ++i)
                ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                    << "round " << round << " level " << int(level) << " at " << i % columns << "," << i / columns;
        }
    }
}

// The same draw as the game makes it: a picture of transparent, opaque and translucent pixels doubled
// with smoothing through the dispatcher, whole and cut by the clip, mirrored or not, at every level.
TEST(BlitSweep, DoubledTranslucentSpritesBlendAsTheReference)
{
    Ref<MemoryBitmap> source(new MemoryBitmap), expected(new MemoryBitmap), actual(new MemoryBitmap);
    constexpr int32_t kPicture = 40, kTarget = 96;
    source->allocate(kPicture, kPicture);
    expected->allocate(kTarget, kTarget);
    actual->allocate(kTarget, kTarget);
    uint32_t seed = 2026u;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int32_t i = 0; i < kPicture * kPicture; ++i) {
        const uint32_t x = next(), pick = (x >> 8) & 3;
        const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : x >> 24;
        source->pixels()[i] = (alpha << 24) | (next() & 0x00FFFFFFu);
    }
    struct Case {
        Rect picture, clip;
        float x, y, sx, sy;
        int32_t opacity;
    };
    const Case cases[] = {
        {Rect(0, 0, 32, 32), Rect(0, 0, kTarget, kTarget), 8, 8, 2, 2, 255},
        {Rect(3, 5, 40, 40), Rect(0, 0, kTarget, kTarget), 0, 0, 2, 2, 255},
        {Rect(0, 0, 32, 32), Rect(10, 7, 70, 61), 4, 2, 2, 2, 255},
        {Rect(0, 0, 32, 32), Rect(0, 0, kTarget, kTarget), 72, 9, -2, 2, 255},
        {Rect(0, 0, 32, 32), Rect(0, 0, kTarget, kTarget), 5, 80, 2, -2, 255},
        {Rect(0, 0, 40, 40), Rect(0, 0, kTarget, kTarget), 1.5f, 2.25f, 2, 2, 180},
        {Rect(0, 0, 40, 40), Rect(0, 0, kTarget, kTarget), 0, 0, 2.3f, 1.7f, 255},
    };
    for (const Case& c : cases) {
        for (BlitLevel level : kEveryLevel) {
            for (int32_t i = 0; i < kTarget * kTarget; ++i)
                expected->pixels()[i] = actual->pixels()[i] = next();
            LevelLimit use(level);
            blitWith(referenceAlphaBlendRoutines(), expected.get(), c.clip, source.get(), c.picture, c.x, c.y, c.sx,
                     c.sy, 0, 15, AlphaBlendParams{c.opacity}, nullptr);
            blitWith(fastAlphaBlendRoutines(), actual.get(), c.clip, source.get(), c.picture, c.x, c.y, c.sx, c.sy, 0,
                     15, AlphaBlendParams{c.opacity}, nullptr);
            for (int32_t i = 0; i < kTarget * kTarget; ++i)
                ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                    << "at " << c.x << "," << c.y << " scale " << c.sx << "," << c.sy << " level " << int(level)
                    << " pixel " << i % kTarget << "," << i / kTarget;
        }
    }
}
