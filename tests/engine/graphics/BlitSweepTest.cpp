// Exhaustive sweeps over the channel values where a vector row stands in for the written formula with a
// faster one: every source channel, target channel and coverage, through the fast routines (with AVX2
// and with SSE2 alone) against the reference.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Ref.h"
#include "engine/graphics/BlitAvx2.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/MemoryBitmap.h"

using namespace engine;

namespace {

constexpr int32_t kSide = 256;

// Every pair of source and target values occurs once per channel: blue (x, y), green (y, x),
// red (x ^ y, y); the target's alpha runs along x, the source's is the coverage.
void fillPair(MemoryBitmap& source, MemoryBitmap& target, uint32_t coverage)
{
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            source.pixels()[y * kSide + x] = (coverage << 24) | ((x ^ y) << 16) | (y << 8) | x;
            target.pixels()[y * kSide + x] = (x << 24) | (y << 16) | (x << 8) | y;
        }
}

class AvxSwitch {
public:
    explicit AvxSwitch(bool enabled) { setAvx2Enabled(enabled); }
    ~AvxSwitch() { setAvx2Enabled(true); }
};

template <typename Params>
void sweep(const char* mode, const BlitRoutines<Params>& reference, const BlitRoutines<Params>& fast,
           const Params& params, uint32_t coverageStep = 1)
{
    Ref<MemoryBitmap> source(new MemoryBitmap), expected(new MemoryBitmap), actual(new MemoryBitmap);
    source->allocate(kSide, kSide);
    expected->allocate(kSide, kSide);
    actual->allocate(kSide, kSide);
    for (uint32_t coverage = 0; coverage < 256; coverage += coverageStep) {
        fillPair(*source, *expected, coverage);
        reference.unscaled(expected->lock(), source->lock(), params);
        for (bool avx2 : {true, false}) {
            AvxSwitch use(avx2);
            fillPair(*source, *actual, coverage);
            fast.unscaled(actual->lock(), source->lock(), params);
            if (std::memcmp(expected->pixels(), actual->pixels(), size_t(kSide) * kSide * 4) == 0)
                continue;
            for (int32_t i = 0; i < kSide * kSide; ++i)
                ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                    << mode << " coverage " << coverage << " avx2 " << avx2 << " at " << i % kSide << ","
                    << i / kSide;
        }
    }
}

} // namespace

// Additive without a tint blends in 16-bit lanes: r255 of the signed product as mulhi of either sign;
// at full strength the coverage is the source's alpha byte.
TEST(BlitSweep, UntintedAdditiveMatchesTheReferenceForEveryChannelAndCoverage)
{
    sweep("additive", referenceAdditiveRoutines(), fastAdditiveRoutines(), TintParams{0, 0, 0, 255});
    // Below full strength the coverage is computed; every fifth source alpha reaches that path.
    sweep("additive at 200", referenceAdditiveRoutines(), fastAdditiveRoutines(), TintParams{0, 0, 0, 200}, 5);
}

// Multiply blends its tinted source the same way; a white tint skips the tint product.
TEST(BlitSweep, MultiplyMatchesTheReferenceForEveryChannelAndCoverage)
{
    sweep("multiply white", referenceMultiplyRoutines(), fastMultiplyRoutines(), TintParams{255, 255, 255, 255});
    sweep("multiply tinted", referenceMultiplyRoutines(), fastMultiplyRoutines(), TintParams{128, 0, 255, 255});
    sweep("multiply at 77", referenceMultiplyRoutines(), fastMultiplyRoutines(), TintParams{255, 255, 255, 77}, 5);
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
                for (bool avx2 : {true, false}) {
                    AvxSwitch use(avx2);
                    std::memset(expected->pixels(), 0, size_t(columns) * 256 * 4);
                    std::memset(actual->pixels(), 0, size_t(columns) * 256 * 4);
                    referenceOpaqueRoutines().scaledFiltered(expected->lock(), source->lock(), 0, 0, mirror, {});
                    fastOpaqueRoutines().scaledFiltered(actual->lock(), source->lock(), 0, 0, mirror, {});
                    ASSERT_EQ(0, std::memcmp(expected->pixels(), actual->pixels(), size_t(columns) * 256 * 4))
                        << "width " << width << " alpha " << std::hex << alphaMask << " mirror " << mirror
                        << " avx2 " << avx2;
                }
            }
        }
    }
}
