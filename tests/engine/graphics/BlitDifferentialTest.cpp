// The fast blitters against the scalar reference: random pictures, placements, scales, rotations, clips,
// source rectangles, alphas and tints, every mode and variant; the target bytes must be identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/graphics/BlitLevel.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/BlitSsse3.h"
#include "engine/graphics/MemoryBitmap.h"

using namespace engine;

namespace {

// The levels, the best first: AVX2, SSSE3 without AVX2, SSE2 alone, as processors have them.
constexpr BlitLevel kEveryLevel[] = {BlitLevel::Avx2, BlitLevel::Ssse3, BlitLevel::Sse2};

struct Scene {
    Ref<MemoryBitmap> source;
    Rect sourceRect;
    Rect clip;
    float x, y, sx, sy, rotation;
    uint32_t filter;
    Ref<WaveEffect> effect;
};

class Generator {
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    int32_t range(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(m_random); }
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }
    bool chance(int32_t percent) { return range(0, 99) < percent; }

    uint32_t pixel()
    {
        const uint32_t value = static_cast<uint32_t>(m_random());
        switch (range(0, 4)) {
        case 0: return value | 0xFF000000u;
        case 1: return value & 0x00FFFFFFu;
        default: return value;
        }
    }

    void fill(MemoryBitmap& bitmap)
    {
        uint32_t* p = bitmap.pixels();
        for (int32_t i = 0; i < bitmap.getWidth() * bitmap.getHeight(); ++i)
            p[i] = pixel();
    }

    Scene scene(int32_t targetWidth, int32_t targetHeight)
    {
        Scene s;
        s.source = new MemoryBitmap;
        s.source->allocate(range(1, 40), range(1, 40));
        if (chance(5))
            s.source->allocate(range(200, 320), range(1, 8));
        fill(*s.source);
        s.source->setPivot(range(-3, 10), range(-3, 10));
        const int32_t w = s.source->getWidth(), h = s.source->getHeight();
        s.sourceRect = Rect(range(0, w - 1), range(0, h - 1), 0, 0);
        s.sourceRect.right = range(s.sourceRect.left + 1, w);
        s.sourceRect.bottom = range(s.sourceRect.top + 1, h);
        if (chance(15))
            s.sourceRect = Rect(range(-8, 4), range(-8, 4), range(w - 4, w + 8), range(h - 4, h + 8));
        s.clip = Rect(range(-10, targetWidth / 2), range(-10, targetHeight / 2), range(targetWidth / 2, targetWidth + 10),
                      range(targetHeight / 2, targetHeight + 10));
        const bool fraction = chance(50);
        s.x = static_cast<float>(range(-40, targetWidth + 10)) + (fraction ? real(0.0f, 1.0f) : 0.0f);
        s.y = static_cast<float>(range(-40, targetHeight + 10)) + (fraction && chance(50) ? real(0.0f, 1.0f) : 0.0f);
        s.sx = s.sy = 1.0f;
        s.rotation = 0.0f;
        switch (range(0, 5)) {
        case 0: break;
        case 1: s.sx = real(0.2f, 3.5f), s.sy = real(0.2f, 3.5f); break;
        case 2: s.sx = chance(50) ? -1.0f : 2.0f, s.sy = chance(50) ? -1.0f : 0.5f; break;
        case 3: s.rotation = real(-6.3f, 6.3f); break;
        case 4: s.rotation = real(-3.2f, 3.2f), s.sx = real(-2.0f, 2.0f), s.sy = real(-2.0f, 2.0f); break;
        default: s.rotation = 1.0f / 8388608.0f; break;
        }
        s.filter = chance(50) ? 15 : 0;
        if (chance(30))
            s.effect = new WaveEffect(chance(80) ? 1 : 2, real(0.0f, 6.0f), real(-2.0f, 8.0f), real(0.0f, 1.0f));
        return s;
    }

private:
    std::mt19937 m_random;
};

template <typename Params>
void compare(const char* mode, const BlitRoutines<Params>& reference, const BlitRoutines<Params>& fast,
             const Params& params, Generator& random, int32_t round)
{
    const int32_t width = random.range(1, 90), height = random.range(1, 70);
    Ref<MemoryBitmap> expected(new MemoryBitmap), actual(new MemoryBitmap);
    expected->allocate(width, height);
    actual->allocate(width, height);
    random.fill(*expected);
    std::memcpy(actual->pixels(), expected->pixels(), size_t(width) * height * 4);
    const Scene s = random.scene(width, height);
    blitWith(reference, expected.get(), s.clip, s.source.get(), s.sourceRect, s.x, s.y, s.sx, s.sy, s.rotation,
             s.filter, params, s.effect.get());
    blitWith(fast, actual.get(), s.clip, s.source.get(), s.sourceRect, s.x, s.y, s.sx, s.sy, s.rotation, s.filter,
             params, s.effect.get());
    for (int32_t i = 0; i < width * height; ++i) {
        if (expected->pixels()[i] != actual->pixels()[i]) {
            FAIL() << mode << " round " << round << " pixel (" << i % width << "," << i / width << ") expected "
                   << std::hex << expected->pixels()[i] << " got " << actual->pixels()[i] << std::dec << " scene x "
                   << s.x << " y " << s.y << " scale " << s.sx << "," << s.sy << " rotation " << s.rotation
                   << " filter " << s.filter << " source " << s.source->getWidth() << "x" << s.source->getHeight();
        }
    }
}

TintParams randomTint(Generator& random)
{
    TintParams p;
    p.alpha = static_cast<uint8_t>(random.chance(30) ? 255 : random.range(0, 255));
    // No tint and a white one have rows of their own.
    if (random.chance(25))
        return p;
    if (random.chance(20)) {
        p.red = p.green = p.blue = 255;
        return p;
    }
    const int32_t limit = random.chance(20) ? 600 : 255;
    p.red = random.range(random.chance(10) ? -limit : 0, limit);
    p.green = random.range(0, limit);
    p.blue = random.range(0, limit);
    return p;
}

} // namespace

TEST(BlitDifferential, FastRoutinesMatchTheReferenceInEveryMode)
{
    Generator random(20261215);
    for (int32_t round = 0; round < 1800; ++round) {
        // The second third runs the SSE2 rows alone, the last the SSSE3 ones, as processors without AVX2 do.
        setBlitLevelLimit(round < 600 ? BlitLevel::Avx2 : round < 1200 ? BlitLevel::Sse2 : BlitLevel::Ssse3);
        compare("opaque", referenceOpaqueRoutines(), fastOpaqueRoutines(), OpaqueParams{}, random, round);
        compare("alphaTest", referenceAlphaTestRoutines(), fastAlphaTestRoutines(),
                AlphaTestParams{static_cast<uint8_t>(random.range(0, 255))}, random, round);
        const int32_t opacity = random.chance(30) ? 255 : random.range(0, 255);
        compare("alphaBlend", referenceAlphaBlendRoutines(), fastAlphaBlendRoutines(), AlphaBlendParams{opacity},
                random, round);
        compare("additive", referenceAdditiveRoutines(), fastAdditiveRoutines(), randomTint(random), random, round);
        compare("multiply", referenceMultiplyRoutines(), fastMultiplyRoutines(), randomTint(random), random, round);
        if (HasFailure())
            break;
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}

// The limit chooses the routines of each level the processor runs, each level its own, and never a level
// above the processor's. Every mode's table at a level is the one built for that level, which it names:
// two levels' tables swapped would still differ from each other.
TEST(BlitDifferential, TheLevelLimitChoosesEachLevelsOwnRoutines)
{
    const BlitLevel best = supportedBlitLevel();
    const void* seen[3] = {};
    for (BlitLevel level : kEveryLevel) {
        setBlitLevelLimit(level);
        const BlitLevel active = std::min(level, best);
        EXPECT_EQ(active, activeBlitLevel()) << int(level);
        const std::pair<const char*, BlitLevel> tables[] = {
            {"opaque", fastOpaqueRoutines().level},
            {"alpha test", fastAlphaTestRoutines().level},
            {"alpha blend", fastAlphaBlendRoutines().level},
            {"additive", fastAdditiveRoutines().level},
            {"multiply", fastMultiplyRoutines().level},
        };
        for (const auto& [mode, built] : tables)
            EXPECT_EQ(int(built), int(active)) << mode << " at level " << int(level);
        seen[int(active)] = &fastAdditiveRoutines();
    }
    setBlitLevelLimit(BlitLevel::Avx2);
    EXPECT_EQ(best, activeBlitLevel());
    for (int32_t a = 0; a <= int(best); ++a)
        for (int32_t b = a + 1; b <= int(best); ++b)
            EXPECT_NE(seen[a], seen[b]) << a << " " << b;
}

// Sub-pixel offsets are reached through the dispatcher only at some positions; here every offset pair runs
// directly on full locks.
TEST(BlitDifferential, SubPixelAndFilteredVariantsMatchForEveryOffset)
{
    Generator random(7);
    Ref<MemoryBitmap> source(new MemoryBitmap);
    source->allocate(37, 9);
    random.fill(*source);
    for (int32_t fx = 0; fx < 255; fx += 17) {
        for (int32_t fy = 0; fy < 255; fy += 23) {
            for (uint32_t mirror = 0; mirror < 4; ++mirror) {
                Ref<MemoryBitmap> a(new MemoryBitmap), b(new MemoryBitmap);
                a->allocate(38, 10);
                b->allocate(38, 10);
                random.fill(*a);
                std::memcpy(b->pixels(), a->pixels(), 38 * 10 * 4);
                const AlphaBlendParams params{200};
                referenceAlphaBlendRoutines().subPixel(a->lock(), source->lock(), fx, fy, params);
                fastAlphaBlendRoutines().subPixel(b->lock(), source->lock(), fx, fy, params);
                referenceAlphaBlendRoutines().scaledFiltered(a->lock(), source->lock(), fx, fy, mirror, params);
                fastAlphaBlendRoutines().scaledFiltered(b->lock(), source->lock(), fx, fy, mirror, params);
                ASSERT_EQ(0, std::memcmp(a->pixels(), b->pixels(), 38 * 10 * 4)) << fx << "," << fy << " " << mirror;
            }
        }
    }
}

TEST(BlitDifferential, RowsWiderThanAThousandPixelsAreBlitWhole)
{
    Generator random(99);
    Ref<MemoryBitmap> source(new MemoryBitmap), a(new MemoryBitmap), b(new MemoryBitmap);
    source->allocate(1500, 3);
    random.fill(*source);
    a->allocate(1600, 5);
    b->allocate(1600, 5);
    random.fill(*a);
    std::memcpy(b->pixels(), a->pixels(), 1600 * 5 * 4);
    Ref<WaveEffect> wave(new WaveEffect(1, 0.5f, 3.0f, 0.2f));
    const Rect clip(0, 0, 1600, 5), rect(0, 0, 1500, 3);
    for (float x : {10.5f, 20.0f}) {
        blitWith(referenceAlphaBlendRoutines(), a.get(), clip, source.get(), rect, x, 1.25f, 1, 1, 0, 15,
                 AlphaBlendParams{180}, nullptr);
        blitWith(fastAlphaBlendRoutines(), b.get(), clip, source.get(), rect, x, 1.25f, 1, 1, 0, 15,
                 AlphaBlendParams{180}, nullptr);
        blitWith(referenceOpaqueRoutines(), a.get(), clip, source.get(), rect, x, 1, 1, 1, 0, 0, OpaqueParams{},
                 wave.get());
        blitWith(fastOpaqueRoutines(), b.get(), clip, source.get(), rect, x, 1, 1, 1, 0, 0, OpaqueParams{}, wave.get());
        blitWith(referenceAdditiveRoutines(), a.get(), clip, source.get(), rect, x, 1, 1.07f, 1, 0, 15,
                 TintParams::fromColor(Color(0.2f, 0.4f, 0.6f), 0.8f), nullptr);
        blitWith(fastAdditiveRoutines(), b.get(), clip, source.get(), rect, x, 1, 1.07f, 1, 0, 15,
                 TintParams::fromColor(Color(0.2f, 0.4f, 0.6f), 0.8f), nullptr);
    }
    EXPECT_EQ(0, std::memcmp(a->pixels(), b->pixels(), 1600 * 5 * 4));
    Ref<MemoryBitmap> wideA(new MemoryBitmap), wideB(new MemoryBitmap);
    wideA->allocate(2100, 2);
    wideB->allocate(2100, 2);
    random.fill(*wideA);
    std::memcpy(wideB->pixels(), wideA->pixels(), 2100 * 2 * 4);
    for (uint32_t mirror = 0; mirror < 4; ++mirror) {
        referenceMultiplyRoutines().scaledFiltered(wideA->lock(), source->lock(), 0, 0, mirror,
                                                   TintParams::fromColor(Color(0.5f, 1, 0.25f), 1));
        fastMultiplyRoutines().scaledFiltered(wideB->lock(), source->lock(), 0, 0, mirror,
                                              TintParams::fromColor(Color(0.5f, 1, 0.25f), 1));
        referenceAlphaTestRoutines().scaled(wideA->lock(), source->lock(), mirror, AlphaTestParams{77});
        fastAlphaTestRoutines().scaled(wideB->lock(), source->lock(), mirror, AlphaTestParams{77});
    }
    EXPECT_EQ(0, std::memcmp(wideA->pixels(), wideB->pixels(), 2100 * 2 * 4));
    // The sub-pixel blit reached the far end of the row.
    EXPECT_NE(0u, a->pixels()[1600 + 1505] & 0x00FFFFFF);
}

// Whole groups of transparent or opaque pixels at full strength, with the AVX2 rows and with SSE2 alone.
TEST(BlitDifferential, UniformCoverageShortcutsMatchTheReference)
{
    Generator random(5);
    for (bool avx2 : {true, false}) {
        setBlitLevelLimit(avx2 ? BlitLevel::Avx2 : BlitLevel::Ssse3);
        for (uint32_t alphaBits : {0xFF000000u, 0x00000000u}) {
            for (const Color& tint : {Color(0.1f, 0.5f, 1.0f), Color(1.5f, -0.2f, 0.3f), Color(0, 0, 0)}) {
            Ref<MemoryBitmap> source(new MemoryBitmap), a(new MemoryBitmap), b(new MemoryBitmap);
            source->allocate(37, 6);
            random.fill(*source);
            for (int32_t i = 0; i < 37 * 6; ++i)
                source->pixels()[i] = (source->pixels()[i] & 0x00FFFFFFu) | alphaBits;
            a->allocate(40, 8);
            b->allocate(40, 8);
            random.fill(*a);
            std::memcpy(b->pixels(), a->pixels(), 40 * 8 * 4);
            const TintParams params = TintParams::fromColor(tint, 1.0f);
            referenceAdditiveRoutines().unscaled(a->lock(), source->lock(), params);
            fastAdditiveRoutines().unscaled(b->lock(), source->lock(), params);
            referenceAlphaBlendRoutines().unscaled(a->lock(), source->lock(), AlphaBlendParams{255});
            fastAlphaBlendRoutines().unscaled(b->lock(), source->lock(), AlphaBlendParams{255});
            referenceMultiplyRoutines().unscaled(a->lock(), source->lock(), params);
            fastMultiplyRoutines().unscaled(b->lock(), source->lock(), params);
            EXPECT_EQ(0, std::memcmp(a->pixels(), b->pixels(), 40 * 8 * 4)) << std::hex << alphaBits << " avx2 " << avx2;
            }
        }
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}

// The copy and blend rows at the ends of rows: every width up to seventeen at every start within a
// vector, over groups of four and eight that are all transparent, all opaque, all but one pixel so, mixed or
// uniform but translucent, with each level of rows.
TEST(BlitDifferential, BlendRowsMatchTheReferenceAtEveryWidthAndStart)
{
    Generator random(38);
    const uint32_t alphas[][8] = {{0, 0, 0, 0, 0, 0, 0, 0},         {255, 255, 255, 255, 255, 255, 255, 255},
                                  {255, 255, 255, 255, 0, 0, 0, 0}, {0, 0, 0, 0, 255, 255, 255, 255},
                                  {0, 0, 0, 0, 90, 0, 0, 0},        {255, 7, 0, 128, 0, 255, 0, 255},
                                  {90, 90, 90, 90, 90, 90, 90, 90}, {1, 254, 16, 15, 255, 255, 255, 254},
                                  {255, 255, 255, 255, 255, 255, 255, 254}, {0, 0, 0, 0, 0, 0, 0, 1}};
    const TintParams tints[] = {TintParams{0, 0, 0, 255}, TintParams{0, 0, 0, 130}, TintParams{255, 255, 255, 255},
                                TintParams{200, 40, 255, 255}, TintParams{30, 100, 255, 77},
                                TintParams{-255, -255, -255, 255}, TintParams{-40, 0, -200, 130}};
    constexpr int32_t kWidth = 28;
    Ref<MemoryBitmap> source(new MemoryBitmap), a(new MemoryBitmap), b(new MemoryBitmap);
    source->allocate(kWidth, 1);
    a->allocate(kWidth, 1);
    b->allocate(kWidth, 1);
    for (int32_t level = 0; level < 3; ++level) {
        setBlitLevelLimit(kEveryLevel[level]);
        for (const auto& pattern : alphas)
            for (int32_t width = 0; width <= 17; ++width)
                for (int32_t start = 0; start < 4; ++start) {
                    random.fill(*source);
                    for (int32_t i = 0; i < kWidth; ++i)
                        source->pixels()[i] = (source->pixels()[i] & 0x00FFFFFFu) | (pattern[i % 8] << 24);
                    const LockInfo from = source->lockRect(Rect(start, 0, start + width, 1));
                    // Each mode on a fresh target, so that no later blend covers what an earlier one wrote.
                    auto check = [&](const char* mode, auto&& blend) {
                        random.fill(*a);
                        std::memcpy(b->pixels(), a->pixels(), kWidth * 4);
                        const Rect place(3 - start, 0, 3 - start + width, 1);
                        blend(true, a->lockRect(place), from);
                        blend(false, b->lockRect(place), from);
                        ASSERT_EQ(0, std::memcmp(a->pixels(), b->pixels(), kWidth * 4))
                            << mode << " level " << level << " alphas from " << pattern[0] << " width " << width
                            << " start " << start;
                    };
                    check("opaque", [&](bool reference, const LockInfo& to, const LockInfo& s) {
                        (reference ? referenceOpaqueRoutines() : fastOpaqueRoutines()).unscaled(to, s, {});
                    });
                    for (int32_t opacity : {255, 128})
                        check("alpha blend", [&](bool reference, const LockInfo& to, const LockInfo& s) {
                            (reference ? referenceAlphaBlendRoutines() : fastAlphaBlendRoutines())
                                .unscaled(to, s, AlphaBlendParams{opacity});
                        });
                    for (const TintParams& tint : tints) {
                        check("additive", [&](bool reference, const LockInfo& to, const LockInfo& s) {
                            (reference ? referenceAdditiveRoutines() : fastAdditiveRoutines()).unscaled(to, s, tint);
                        });
                        check("multiply", [&](bool reference, const LockInfo& to, const LockInfo& s) {
                            (reference ? referenceMultiplyRoutines() : fastMultiplyRoutines()).unscaled(to, s, tint);
                        });
                    }
                    if (HasFatalFailure()) {
                        setBlitLevelLimit(BlitLevel::Avx2);
                        return;
                    }
                }
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}

// Opaque copies of short rows go by vectors from the target's first 16-byte boundary (32-byte with AVX2)
// and end on the row's last vector as it falls: every width up to three such steps, from every start to
// every place within a vector, over a few rows of other pitches, each pixel around the block left as it
// was, with AVX2 and with SSE2 alone.
TEST(BlitDifferential, OpaqueCopiesMatchTheReferenceAtEveryWidthStartAndPlace)
{
    Generator random(71);
    constexpr int32_t kWidth = 60, kRows = 3, kPlaces = 8;
    Ref<MemoryBitmap> source(new MemoryBitmap), a(new MemoryBitmap), b(new MemoryBitmap);
    source->allocate(kWidth, kRows);
    a->allocate(kWidth + kPlaces, kRows + 1);
    b->allocate(kWidth + kPlaces, kRows + 1);
    const size_t bytes = size_t(kWidth + kPlaces) * (kRows + 1) * 4;
    for (bool avx2 : {true, false}) {
        setBlitLevelLimit(avx2 ? BlitLevel::Avx2 : BlitLevel::Ssse3);
        for (int32_t width = 0; width <= kWidth - 4; ++width)
            for (int32_t start = 0; start < 4; ++start)
                for (int32_t place = 0; place < kPlaces; ++place) {
                    random.fill(*source);
                    random.fill(*a);
                    std::memcpy(b->pixels(), a->pixels(), bytes);
                    const LockInfo from = source->lockRect(Rect(start, 0, start + width, kRows));
                    const Rect to(place, 1, place + width, 1 + kRows);
                    referenceOpaqueRoutines().unscaled(a->lockRect(to), from, {});
                    fastOpaqueRoutines().unscaled(b->lockRect(to), from, {});
                    ASSERT_EQ(0, std::memcmp(a->pixels(), b->pixels(), bytes))
                        << "width " << width << " start " << start << " place " << place << " avx2 " << avx2;
                }
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}

// Filtered scaling over pictures that are opaque throughout, opaque with a few translucent pixels (so
// groups of eight neighbourhoods mix the two), translucent, or in patches of three by two pixels that are
// each transparent, opaque or translucent (so groups of four of translucent rows are opaque or
// transparent throughout, or mixed), at upscales (the rows read by loads and
// permutes, and near the right edge by loads that end at the row's last pixel), exact doubles, mirrors and
// downscales (the rows read by gathers), through every mode with AVX2, SSSE3 and SSE2 alone.
TEST(BlitDifferential, FilteredScalingMatchesOverOpaqueAndTranslucentNeighbourhoods)
{
    struct Case {
        const char* name;
        int32_t translucentPercent;
        float minScale, maxScale;
        bool mirror;
        bool patches = false;
    };
    const Case cases[] = {
        {"opaque upscale", 0, 1.0f, 4.0f, false},    {"opaque double", 0, 2.0f, 2.0f, false},
        {"speckled upscale", 2, 1.0f, 3.0f, false},  {"translucent upscale", 100, 1.0f, 3.0f, false},
        {"opaque mirrored", 0, 1.0f, 3.0f, true},    {"opaque downscale", 0, 0.3f, 1.0f, false},
        {"speckled downscale", 2, 0.3f, 1.0f, true}, {"patchy upscale", 0, 1.0f, 3.0f, false, true},
        {"patchy double", 0, 2.0f, 2.0f, false, true},
    };
    Generator random(4242);
    for (const Case& c : cases) {
        for (int32_t round = 0; round < 160; ++round) {
            setBlitLevelLimit(kEveryLevel[round % 3]);
            Ref<MemoryBitmap> source(new MemoryBitmap);
            source->allocate(random.range(2, 45), random.range(2, 20));
            const int32_t w = source->getWidth(), h = source->getHeight();
            for (int32_t i = 0; i < w * h; ++i) {
                const uint32_t p = random.pixel();
                source->pixels()[i] = random.chance(c.translucentPercent) ? p : (p | 0xFF000000u);
            }
            for (int32_t top = 0; c.patches && top < h; top += 2)
                for (int32_t left = 0; left < w; left += 3) {
                    const int32_t kind = random.range(0, 2);
                    for (int32_t y = top; y < std::min(h, top + 2); ++y)
                        for (int32_t x = left; x < std::min(w, left + 3); ++x) {
                            uint32_t& p = source->pixels()[y * w + x];
                            p = kind == 0 ? p & 0x00FFFFFFu : kind == 1 ? p | 0xFF000000u : random.pixel();
                        }
                }
            const int32_t width = random.range(8, 120), height = random.range(2, 40);
            Ref<MemoryBitmap> expected(new MemoryBitmap), actual(new MemoryBitmap);
            expected->allocate(width, height);
            actual->allocate(width, height);
            random.fill(*expected);
            std::memcpy(actual->pixels(), expected->pixels(), size_t(width) * height * 4);
            Rect rect(random.range(0, w - 2), random.range(0, h - 2), 0, 0);
            rect.right = random.range(rect.left + 2, w);
            rect.bottom = random.range(rect.top + 2, h);
            const Rect clip = random.chance(30) ? Rect(random.range(0, 10), random.range(0, 5), width - random.range(0, 10),
                                                       height - random.range(0, 5))
                                                : Rect(0, 0, width, height);
            float sx = random.real(c.minScale, c.maxScale), sy = random.real(c.minScale, c.maxScale);
            if (c.mirror)
                (random.chance(50) ? sx : sy) *= -1.0f;
            const float x = float(random.range(-20, width)), y = float(random.range(-10, height));
            auto run = [&](auto&& reference, auto&& fast, const auto& params, const char* mode) {
                blitWith(reference, expected.get(), clip, source.get(), rect, x, y, sx, sy, 0, 15, params, nullptr);
                blitWith(fast, actual.get(), clip, source.get(), rect, x, y, sx, sy, 0, 15, params, nullptr);
                for (int32_t i = 0; i < width * height; ++i)
                    ASSERT_EQ(expected->pixels()[i], actual->pixels()[i])
                        << c.name << " " << mode << " round " << round << " at " << i % width << "," << i / width
                        << " scale " << sx << "," << sy << " source " << w << "x" << h;
            };
            run(referenceOpaqueRoutines(), fastOpaqueRoutines(), OpaqueParams{}, "opaque");
            run(referenceAlphaBlendRoutines(), fastAlphaBlendRoutines(), AlphaBlendParams{random.range(0, 255)},
                "alphaBlend");
            run(referenceAdditiveRoutines(), fastAdditiveRoutines(), randomTint(random), "additive");
            run(referenceMultiplyRoutines(), fastMultiplyRoutines(), randomTint(random), "multiply");
            if (HasFailure()) {
                setBlitLevelLimit(BlitLevel::Avx2);
                return;
            }
        }
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}

// A planned group of four loads four pixels of a row from its base: only where all its columns and their
// right neighbours lie within those four and within the row.
TEST(BlitDifferential, GroupsOfFourArePlannedOnlyWhereOneLoadHoldsTheirColumns)
{
    struct Case {
        int32_t columns[4];
        int32_t width;
        int32_t base;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 9, 0},   // a double from the left edge
        {{3, 3, 4, 5}, 9, 3},   // three columns and the right neighbour of the last
        {{3, 4, 5, 6}, 9, -1},  // five columns
        {{6, 6, 7, 7}, 9, 5},   // the load ends at the row's last pixel
        {{7, 7, 7, 8}, 9, -1},  // the last right neighbour leaves the row
        {{2, 1, 1, 1}, 9, -1},  // falling columns
        {{0, 0, 0, 0}, 3, -1},  // a row narrower than a load
        {{0, 1, 2, 2}, 4, 0},   // exactly one load wide
    };
    if (supportedBlitLevel() < BlitLevel::Ssse3)
        GTEST_SKIP() << "the plans serve the SSSE3 and AVX2 rows";
    for (const Case& c : cases) {
        FilterGroup group[1];
        planFilterGroups(group, c.columns, 4, c.width);
        EXPECT_EQ(c.base, group[0].base) << c.columns[0] << " " << c.columns[3] << " in " << c.width;
        if (group[0].base < 0)
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            // Each pixel's bytes alternate between its column and the next, channel by channel.
            const uint8_t* pick = group[0].pick[k / 2] + (k & 1) * 8;
            const int32_t left = 4 * (c.columns[k] - c.base);
            EXPECT_EQ(left, pick[0]);
            EXPECT_EQ(left + 4, pick[1]);
            EXPECT_EQ(left + 3, pick[6]);
            EXPECT_EQ(left + 7, pick[7]);
            // Its left and right neighbours' alphas, each a 16-bit lane.
            const uint8_t* alphas = group[0].pick[2] + 4 * k;
            EXPECT_EQ(left + 3, alphas[0]);
            EXPECT_EQ(0x80, alphas[1]);
            EXPECT_EQ(left + 7, alphas[2]);
            EXPECT_EQ(0x80, alphas[3]);
        }
    }
}

// A surface blended onto itself, one row down and a few columns over, so that each row's last pixels
// are what the next row reads: the rows must go one after another, as the reference goes, at every
// level, whatever the width, for both modes whose rows take whole blocks.
TEST(BlitDifferential, BlendsOfASurfaceOntoItselfFinishEachRowBeforeTheNext)
{
    Generator random(1216);
    constexpr int32_t kWidth = 24, kRows = 6;
    TintParams plain, tinted;
    tinted.red = 40, tinted.green = 200, tinted.blue = 0, tinted.alpha = 180;
    struct Mode {
        const char* name;
        const BlitRoutines<TintParams>& reference;
        const FastBlitRoutines<TintParams>& (*fast)();
    };
    const Mode modes[] = {{"additive", referenceAdditiveRoutines(), fastAdditiveRoutines},
                          {"multiply", referenceMultiplyRoutines(), fastMultiplyRoutines}};
    Ref<MemoryBitmap> a(new MemoryBitmap), b(new MemoryBitmap);
    a->allocate(kWidth + 8, kRows + 1);
    b->allocate(kWidth + 8, kRows + 1);
    const size_t bytes = size_t(kWidth + 8) * (kRows + 1) * 4;
    for (int32_t level = 0; level < 3; ++level) {
        setBlitLevelLimit(kEveryLevel[level]);
        for (const Mode& mode : modes)
            for (const TintParams* params : {&plain, &tinted})
                for (int32_t width = 1; width <= kWidth; ++width)
                    for (int32_t shift : {-5, 5}) {
                        random.fill(*a);
                        std::memcpy(b->pixels(), a->pixels(), bytes);
                        const int32_t left = shift < 0 ? -shift : 0;
                        const Rect from(left, 0, left + width, kRows);
                        const Rect to(left + shift, 1, left + shift + width, 1 + kRows);
                        mode.reference.unscaled(a->lockRect(to), a->lockRect(from), *params);
                        mode.fast().unscaled(b->lockRect(to), b->lockRect(from), *params);
                        ASSERT_EQ(0, std::memcmp(a->pixels(), b->pixels(), bytes))
                            << mode.name << " width " << width << " shift " << shift << " level " << level;
                    }
    }
    setBlitLevelLimit(BlitLevel::Avx2);
}
