/*
 * Draws small pictures into small surfaces through the blit functions and compares the result,
 * pixel by pixel, with values worked out in the test itself. The usual path is to build a
 * patterned or solid picture, fill a target with a known colour, call a blit, then walk the target
 * and check drawn pixels against the source and the rest against the fill. Other tests run a pixel
 * operation on a single value, or draw quads straight into locked surfaces. Targets are built
 * inside each test, while the blit statistics outlive a test, so the one that reads them resets
 * them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "GraphicsTestSupport.h"
#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/Blitters.h"

using namespace engine;
using test::makeBitmap;
using test::patternPixel;
using test::pixelAt;
using test::solidBitmap;

namespace {

// Larger than the 32 by 32 and 8 by 6 targets it is used with, so the target's own edges are the
// limit there, not the clip.
const Rect kWide(0, 0, 64, 64);
// Neither zero nor opaque, so a stray write of a cleared or an opaque pixel shows up, and a change
// to the alpha alone does too.
constexpr uint32_t kBackground = 0x80204060u;

// A surface that locks exactly the rectangle it is asked for, as its contract lets it, over pixels one row
// taller than the surface: a blit reaching past the right edge writes into the next row, and past the last
// row into the spare one.
class ExactLockSurface : public MemoryBitmap {
public:
    ExactLockSurface(int32_t width, int32_t height, uint32_t value)
        : m_height(height)
    {
        // One row more than the surface admits to. A write just past the last row then lands in
        // memory the test owns and can inspect.
        allocate(width, height + 1);
        // The fill takes in the spare row, so a later change there can be told from its starting
        // value.
        std::fill(pixels(), pixels() + width * (height + 1), value);
    }

    // Reports the height without the spare row; a blit that asks the surface for its size must not
    // learn of that row.
    int32_t getHeight() override { return m_height; }
    LockInfo lockRect(const Rect& rect) override
    {
        // Checks the request itself, so a rectangle that is too large is reported even when no
        // wrong pixel gets written.
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= getWidth() && rect.bottom <= m_height)
            << "locked " << rect.left << "," << rect.top << " to " << rect.right << "," << rect.bottom;
        // Rows follow each other without padding, so the width is also the pitch. On a surface 8
        // wide, a lock starting at (5, 3) begins at index 3 * 8 + 5 = 29.
        uint32_t* first = pixels() + rect.top * getWidth() + rect.left;
        return m_lock = LockInfo{rect.width(), rect.height(), getWidth(), first};
    }
    LockInfo lock() override { return lockRect(Rect(0, 0, getWidth(), m_height)); }
    // Row m_height is the spare one.
    uint32_t at(int32_t x, int32_t y) { return pixels()[y * getWidth() + x]; }

private:
    int32_t m_height;
};

} // namespace

TEST(Blitter, OpaqueCopyAtWholePixelsIsExact)
{
    auto target = solidBitmap(32, 32, kBackground);
    // The mask clears the top bit and keeps alpha at 127 or less. An exact match then proves that
    // the opaque mode copies alpha as it is and does not blend by it.
    auto picture = makeBitmap(10, 10, [](int32_t x, int32_t y) { return patternPixel(x, y) & 0x7FFFFFFF; });
    // After the source rectangle come the position, the x and y scale, the angle in radians, the
    // filter setting (0 for nearest, 15 for filtered in these tests), the parameters of the mode
    // and an optional wave.
    blitOpaque(target.get(), kWide, picture.get(), Rect(0, 0, 10, 10), 3.0f, 4.0f, 1, 1, 0, 0, {}, nullptr);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 4 && y < 14;
            ASSERT_EQ(inside ? pixelAt(*picture, x - 3, y - 4) : kBackground, pixelAt(*target, x, y)) << x << "," << y;
        }
}

// Whole pixels placed about a pivot, from a part of the picture: inside the clip, touching its edges, cut
// by them on each side and wholly outside, each pixel of the clip where the picture's lands and the rest
// left as it was.
TEST(Blitter, OpaqueCopyAboutAPivotAtWholePixelsIsCutExactlyByTheClip)
{
    auto picture = makeBitmap(9, 7, [](int32_t x, int32_t y) { return patternPixel(x, y); });
    // The pivot counts from the corner of the part drawn, not of the whole bitmap: the part starts
    // at (1, 1), yet its first pixel lands at (x - 2, y - 3).
    picture->setPivot(2, 3);
    const Rect part(1, 1, 8, 6), clip(3, 4, 17, 15);
    // The part is 7 by 5 pixels. At x = -6 it covers columns -8 to -2 and at x = 24 it starts at
    // column 22, so the sweep goes from wholly outside on one side to wholly outside on the other.
    // Vertically it does the same with respect to the clip.
    for (int32_t y = -6; y <= 22; ++y)
        for (int32_t x = -6; x <= 24; ++x) {
            // A fresh target for each position, or pixels of the previous one would pass for drawn
            // ones.
            auto target = solidBitmap(20, 20, kBackground);
            blitOpaque(target.get(), clip, picture.get(), part, float(x), float(y), 1, 1, 0, 0, {}, nullptr);
            for (int32_t j = 0; j < 20; ++j)
                for (int32_t i = 0; i < 20; ++i) {
                    // The part's pixel (u, v) lands at (x - 2 + u, y - 3 + v).
                    const int32_t u = i - (x - 2), v = j - (y - 3);
                    const bool drawn = u >= 0 && u < part.width() && v >= 0 && v < part.height() && i >= clip.left &&
                                       i < clip.right && j >= clip.top && j < clip.bottom;
                    ASSERT_EQ(drawn ? pixelAt(*picture, part.left + u, part.top + v) : kBackground,
                              pixelAt(*target, i, j))
                        << "at " << x << "," << y << " pixel " << i << "," << j;
                }
        }
}

TEST(Blitter, HalfPixelPositionSplatsWithFx127)
{
    auto target = solidBitmap(32, 32, 0);
    auto picture = solidBitmap(10, 10, 0xFFFFFFFFu);
    blitOpaque(target.get(), kWide, picture.get(), Rect(0, 0, 10, 10), 3.5f, 4.0f, 1, 1, 0, 0, {}, nullptr);
    // fx 127, fy 0: Wr = r255(255 * 127) = 127, so the first column keeps 255 - 126 and the next ones sum up.
    const uint32_t first = pixelAt(*target, 3, 4);
    // 255 * 127 = 32385, and shifted right by 8 that is 126, so the first column holds 129.
    EXPECT_EQ(255u - ((255u * 127u) >> 8), first & 0xFF);
    // A column inside the picture keeps 129 of its own pixel and receives 126 from its left
    // neighbour, which gives back the full 255: a solid picture shows no seams.
    EXPECT_EQ(255u, pixelAt(*target, 5, 4) & 0xFF);
    EXPECT_EQ(0u, pixelAt(*target, 2, 4));
}

TEST(Blitter, ClippedPictureMatchesTheUnclippedOne)
{
    auto picture = makeBitmap(20, 12, patternPixel);
    auto whole = solidBitmap(40, 40, kBackground);
    auto cut = solidBitmap(40, 40, kBackground);
    blitOpaque(whole.get(), Rect(0, 0, 40, 40), picture.get(), Rect(0, 0, 20, 12), 5, 6, 1, 1, 0, 0, {}, nullptr);
    // The picture spans columns 5 to 24 and the clip keeps 5 to 14. Cutting must not shift the
    // source, so the kept columns have to equal those of the uncut draw.
    const Rect clip(0, 0, 15, 40);
    blitOpaque(cut.get(), clip, picture.get(), Rect(0, 0, 20, 12), 5, 6, 1, 1, 0, 0, {}, nullptr);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(x < 15 ? pixelAt(*whole, x, y) : kBackground, pixelAt(*cut, x, y));
}

// A clip wider and taller than the target bounds nothing: the target does. Pictures that cross its right
// and bottom edges, in each one-to-one and scaled variant, draw up to the edges and not a pixel past them.
TEST(Blitter, APictureCrossingTheTargetsEdgesUnderAWiderClipStopsAtThem)
{
    auto picture = makeBitmap(5, 4, patternPixel);
    // With black at full strength the additive mode yields an opaque source unchanged, and white
    // does the same for multiply, so drawn pixels take on the picture's colours and differ from
    // the background.
    const TintParams add = TintParams::fromColor(Color(0, 0, 0), 1.0f);
    const TintParams multiply = TintParams::fromColor(Color(1, 1, 1), 1.0f);
    const Rect whole(0, 0, 5, 4);
    Surface* const source = picture.get();
    const struct {
        const char* what;
        std::function<void(Surface*)> blit;
        // The part of the target that must change, already cut to 8 by 6. Unscaled, the picture
        // placed at (5, 3) would reach (10, 7); doubled at (4, 2) it would reach (14, 10).
        Rect drawn;
    } cases[] = {
        {"whole pixels, blended",
         [&](Surface* t) { blitAlphaBlend(t, kWide, source, whole, 5, 3, 1, 1, 0, 0, {200}, nullptr); },
         Rect(5, 3, 8, 6)},
        // The last row is the carry row, written by the opaque mode.
        {"a half pixel, opaque",
         [&](Surface* t) { blitOpaque(t, kWide, source, whole, 5.5f, 3, 1, 1, 0, 15, {}, nullptr); },
         Rect(5, 3, 8, 6)},
        {"scaled, nearest, additive",
         [&](Surface* t) { blitAdditive(t, kWide, source, whole, 4, 2, 2, 2, 0, 0, add, nullptr); },
         Rect(4, 2, 8, 6)},
        {"scaled, filtered, multiplied",
         [&](Surface* t) { blitMultiply(t, kWide, source, whole, 4, 2, 2, 2, 0, 15, multiply, nullptr); },
         Rect(4, 2, 8, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ExactLockSurface> target(new ExactLockSurface(8, 6, kBackground));
        c.blit(target.get());
        // Runs to row 6 inclusive, which is the spare row. No expected rectangle contains it, so
        // any write there fails.
        for (int32_t y = 0; y <= 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const Rect& d = c.drawn;
                const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
                // Compares changed with unchanged, not exact colours, since the modes mix them
                // differently. This needs pattern pixels that never come out equal to the
                // background.
                ASSERT_EQ(inside, target->at(x, y) != kBackground) << "pixel " << x << "," << y;
            }
    }
}

TEST(Blitter, SourceRectangleOutsideTheBitmapReadsNothingOutside)
{
    auto picture = makeBitmap(8, 8, patternPixel);
    auto target = solidBitmap(40, 40, kBackground);
    // The rectangle reaches 4 pixels past every side; only the bitmap's own pixels land, where they belong.
    blitOpaque(target.get(), Rect(0, 0, 40, 40), picture.get(), Rect(-4, -4, 12, 12), 10, 10, 1, 1, 0, 0, {},
               nullptr);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The rectangle starts at -4 and is placed at 10, so the bitmap's column 0 belongs at
            // 10 + 4 = 14 and its last, column 7, at 21. Trimming the source must move the
            // destination by the same amount.
            const bool inside = x >= 14 && x < 22 && y >= 14 && y < 22;
            ASSERT_EQ(inside ? pixelAt(*picture, x - 14, y - 14) : kBackground, pixelAt(*target, x, y));
        }
    // Asks for rows up to 30 of an 8-row bitmap while scaled, turned and filtered. No pixel is
    // compared afterwards; the call just has to come back.
    blitAlphaBlend(target.get(), Rect(0, 0, 40, 40), picture.get(), Rect(2, 6, 8, 30), 1.5f, 0.5f, 2, 3, 0.7f, 15,
                   {200}, nullptr);
}

TEST(Blitter, PixelOperationsFollowTheirFormulas)
{
    // Mode 0 runs the blend with param as its opacity; mode 1 runs the alpha test with param as
    // its threshold. The threshold itself does not pass: 129 beats 128, but 128 does not.
    struct Case {
        const char* name;
        uint32_t source, dest, expected;
        int32_t mode;
        int32_t param;
    };
    const Case cases[] = {
        {"blend opaque source full opacity", 0xFF123456u, 0x80ABCDEFu, 0xFF123456u, 0, 255},
        {"blend alpha 0", 0x00123456u, 0x80ABCDEFu, 0x80ABCDEFu, 0, 255},
        {"blend opacity 0", 0xFF123456u, 0x80ABCDEFu, 0x80ABCDEFu, 0, 0},
        {"test alpha 129 passes 128", 0x81102030u, 0xFF000000u, 0x81102030u, 1, 128},
        {"test alpha 128 fails 128", 0x80102030u, 0xFF000000u, 0xFF000000u, 1, 128},
    };
    for (const Case& c : cases) {
        // The operations write their result through the first argument, so each case works on a
        // copy of its destination.
        uint32_t d = c.dest;
        if (c.mode == 0)
            AlphaBlendOp(AlphaBlendParams{c.param})(d, c.source);
        else
            AlphaTestOp(AlphaTestParams{uint8_t(c.param)})(d, c.source);
        EXPECT_EQ(c.expected, d) << c.name;
    }
}

TEST(Blitter, TintsKeepBlackAndWhiteAndSingleChannels)
{
    const uint32_t source = 0xFF406080u, dest = 0x20112233u;
    uint32_t d = dest;
    AdditiveOp(TintParams::fromColor(Color(0, 0, 0), 1.0f))(d, source);
    EXPECT_EQ(source, d);
    d = dest;
    // Full white added to each colour channel saturates it at 255 instead of wrapping round.
    AdditiveOp(TintParams::fromColor(Color(1, 1, 1), 1.0f))(d, source);
    EXPECT_EQ(0xFFFFFFFFu, d);
    d = dest;
    MultiplyOp(TintParams::fromColor(Color(1, 1, 1), 1.0f))(d, source);
    EXPECT_EQ(source, d);
    d = dest;
    // A pure red tint leaves the red 0x40 and takes green and blue to zero, while the opaque alpha
    // stays.
    MultiplyOp(TintParams::fromColor(Color(1, 0, 0), 1.0f))(d, source);
    EXPECT_EQ(0xFF400000u, d);
    d = dest;
    MultiplyOp(TintParams::fromColor(Color(1, 1, 1), 0.5f))(d, 0x80406080u);
    // An opacity of 0.5 counts as 127, as 127.5 loses its fraction. Only alpha is compared,
    // because the colour channels also depend on the destination.
    EXPECT_EQ(uint32_t(r255(0x80 * 127)), d >> 24);
}

TEST(Blitter, TinyRotationStaysOnTheAxisPathAndRealRotationIgnoresTheClip)
{
    auto picture = solidBitmap(4, 4, 0xFF00FF00u);
    auto target = solidBitmap(20, 20, 0);
    const Rect clip(0, 0, 2, 2);
    // The angle is 2 to the power of -23: not zero, yet small enough to be drawn as unturned. The
    // clip therefore holds, and nothing appears at (6, 6), which lies outside it.
    blitOpaque(target.get(), clip, picture.get(), Rect(0, 0, 4, 4), 5, 5, 1, 1, 1.0f / 8388608.0f, 0, {}, nullptr);
    EXPECT_EQ(0u, pixelAt(*target, 6, 6));
    // At 0.01 radians the picture takes the rotated path, which draws outside the clip passed in.
    // Code that turns pictures cannot count on that rectangle to contain them.
    blitOpaque(target.get(), clip, picture.get(), Rect(0, 0, 4, 4), 5, 5, 1, 1, 0.01f, 0, {}, nullptr);
    EXPECT_EQ(0xFF00FF00u, pixelAt(*target, 6, 6));
}

TEST(Blitter, WaveWithAmplitudeZeroShiftsRowsByAlmostAPixel)
{
    auto picture = makeBitmap(6, 3, patternPixel);
    auto target = solidBitmap(6, 3, 0);
    // The third number is the amplitude and the fourth the frequency. The Ref keeps the effect
    // alive while the blit uses the plain pointer.
    Ref<WaveEffect> wave(new WaveEffect(1, 0.3f, 0.0f, 0.5f));
    blitOpaque(target.get(), Rect(0, 0, 6, 3), picture.get(), Rect(0, 0, 6, 3), 0, 0, 1, 1, 0, 0, {}, wave.get());
    for (int32_t y = 0; y < 3; ++y) {
        // Column 0 has no left neighbour to take from and still has to show its full value.
        EXPECT_EQ(pixelAt(*picture, 0, y), pixelAt(*target, 0, y));
        for (int32_t x = 1; x < 6; ++x) {
            const uint32_t s = pixelAt(*picture, x, y), p = pixelAt(*picture, x - 1, y), got = pixelAt(*target, x, y);
            for (int32_t c = 0; c < 4; ++c) {
                // The shift is 255/256 of a pixel, so nearly all of the value comes from the left
                // neighbour. For 200 with 100 on its left: 200 - 199 + 99 = 100. Each product is
                // cut down separately, and the order of these steps decides the last bit.
                const int32_t v = channel(s, c) - ((channel(s, c) * 255) >> 8) + ((channel(p, c) * 255) >> 8);
                ASSERT_EQ(std::min(v, 255), channel(got, c)) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(Blitter, WaveWithFrequencyZeroSamplesEveryRowAlike)
{
    // The source rows are all alike, so any difference between target rows could come only from
    // the wave.
    auto picture = makeBitmap(10, 4, [](int32_t x, int32_t) { return patternPixel(x, 0); });
    auto target = solidBitmap(10, 4, 0);
    Ref<WaveEffect> wave(new WaveEffect(1, 0.7f, 2.0f, 0.0f));
    blitOpaque(target.get(), Rect(0, 0, 10, 4), picture.get(), Rect(0, 0, 10, 4), 0, 0, 1, 1, 0, 0, {}, wave.get());
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(pixelAt(*target, x, 0), pixelAt(*target, x, y));
}

TEST(Blitter, NearestScalingRepeatsPixelsAndMirrors)
{
    auto picture = makeBitmap(4, 4, patternPixel);
    auto target = solidBitmap(8, 8, 0);
    blitOpaque(target.get(), Rect(0, 0, 8, 8), picture.get(), Rect(0, 0, 4, 4), 0, 0, 2, 2, 0, 0, {}, nullptr);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(pixelAt(*picture, x / 2, y / 2), pixelAt(*target, x, y));
    auto mirrored = solidBitmap(8, 8, 0);
    // With a negative scale the picture extends to the left of its position, so it is placed at 4
    // to fill columns 0 to 3, and column 0 shows source column 3.
    blitOpaque(mirrored.get(), Rect(0, 0, 8, 8), picture.get(), Rect(0, 0, 4, 4), 4, 0, -1, 1, 0, 0, {}, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            ASSERT_EQ(pixelAt(*picture, 3 - x, y), pixelAt(*mirrored, x, y));
}

TEST(Blitter, FilteredScalingKeepsOpaqueAlphaAndDoesNotBleedTransparentColour)
{
    auto picture = makeBitmap(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0xFF0000FFu : 0xFFFF0000u; });
    auto target = solidBitmap(8, 8, 0);
    blitOpaque(target.get(), Rect(0, 0, 8, 8), picture.get(), Rect(0, 0, 2, 2), 0, 0, 4, 4, 0, 15, {}, nullptr);
    EXPECT_EQ(0xFF0000FFu, pixelAt(*target, 0, 0));
    // Column 4 is where the enlarged blue and red halves meet, so both colours must be present
    // while alpha stays at 255.
    const uint32_t middle = pixelAt(*target, 4, 0);
    EXPECT_EQ(0xFFu, middle >> 24);
    EXPECT_GT(channel(middle, 2), 0);
    EXPECT_GT(channel(middle, 0), 0);
    auto holey = makeBitmap(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0xFF0000FFu : 0x00FF0000u; });
    blitOpaque(target.get(), Rect(0, 0, 8, 8), holey.get(), Rect(0, 0, 2, 2), 0, 0, 4, 4, 0, 15, {}, nullptr);
    // The earlier draw left red in this pixel. Zero here means both that the transparent pixel's
    // hidden red was kept out of the mix and that the old value was replaced.
    EXPECT_EQ(0, channel(pixelAt(*target, 4, 0), 2));
}

TEST(Blitter, OnePixelWideSourceFallsBackToNearestWhenFiltered)
{
    auto picture = solidBitmap(1, 4, 0xFF336699u);
    auto target = solidBitmap(8, 8, 0);
    // A source one column wide has no second column to filter with. Scaled by 3 and 2 it covers 3
    // by 8 pixels, so (2, 7) is its last pixel and column 3 stays empty.
    blitOpaque(target.get(), Rect(0, 0, 8, 8), picture.get(), Rect(0, 0, 1, 4), 0, 0, 3, 2, 0, 15, {}, nullptr);
    EXPECT_EQ(0xFF336699u, pixelAt(*target, 2, 7));
    EXPECT_EQ(0u, pixelAt(*target, 3, 0));
}

TEST(Blitter, QuarterTurnPutsTheTopRightCornerBelowThePivot)
{
    auto picture = makeBitmap(5, 3, patternPixel);
    auto target = solidBitmap(20, 20, 0);
    const float pi = 3.14159265f;
    blitOpaque(target.get(), Rect(0, 0, 20, 20), picture.get(), Rect(0, 0, 5, 3), 10, 5, 1, 1, pi / 2, 0, {}, nullptr);
    EXPECT_EQ(pixelAt(*picture, 0, 0), pixelAt(*target, 10, 5));
    // Rows grow downwards, so a positive quarter turn sends the source's x axis down the screen:
    // column 4 lands four rows below the pivot, at 5 + 4 = 9.
    EXPECT_EQ(pixelAt(*picture, 4, 0), pixelAt(*target, 10, 9));
}

TEST(Blitter, MirroredPictureOnTheRotatedPathStillDraws)
{
    auto picture = makeBitmap(6, 6, patternPixel);
    auto plain = solidBitmap(30, 30, 0);
    auto mirrored = solidBitmap(30, 30, 0);
    blitOpaque(plain.get(), Rect(0, 0, 30, 30), picture.get(), Rect(0, 0, 6, 6), 10, 10, 1, 1, 0.3f, 0, {}, nullptr);
    // Mirroring reverses the order in which the corners go round. A fill that accepted one
    // direction only would leave this target empty.
    blitOpaque(mirrored.get(), Rect(0, 0, 30, 30), picture.get(), Rect(0, 0, 6, 6), 10, 10, -1, 1, 0.3f, 0, {},
               nullptr);
    int32_t drawn = 0, drawnPlain = 0;
    for (int32_t i = 0; i < 900; ++i) {
        drawn += mirrored->pixels()[i] != 0;
        drawnPlain += plain->pixels()[i] != 0;
    }
    EXPECT_GT(drawnPlain, 25);
    // The mirrored copy lies over other pixel centres, so the counts may differ slightly; a fifth
    // is allowed.
    EXPECT_NEAR(drawn, drawnPlain, drawnPlain / 5);
}

TEST(Blitter, StatisticsCountPixelsOfTheFrame)
{
    // Blits of tests run earlier in the same process count too, so the figure is only known after
    // a reset.
    resetFrameBlitStats();
    EXPECT_EQ(0, pixelsPerSecond());
    auto picture = solidBitmap(50, 50, 0xFFFFFFFFu);
    auto target = solidBitmap(100, 100, 0);
    for (int32_t i = 0; i < 20; ++i)
        blitOpaque(target.get(), Rect(0, 0, 100, 100), picture.get(), Rect(0, 0, 50, 50), 1, 1, 1, 1, 0, 0, {},
                   nullptr);
    // Twenty draws of 50 by 50 make 50000 pixels, but the rate also depends on elapsed time, so
    // only its sign can be checked.
    EXPECT_GT(pixelsPerSecond(), 0);
    resetFrameBlitStats();
    EXPECT_EQ(0, pixelsPerSecond());
}

// A rotated picture's pixels are those whose centres it covers: turned by quarter turns about a pixel it
// covers exactly its own number of pixels, each showing the source pixel that lands there; and two halves
// of a picture turned alike meet without a gap or an overlap.
TEST(Blitter, RotatedPicturesCoverThePixelCentresTheyContain)
{
    const float pi = 3.14159265f;
    auto picture = makeBitmap(5, 3, patternPixel);
    struct Turn {
        float angle;
        int32_t dx[2], dy[2]; // the target step of one source column and of one source row
    };
    // For the quarter turn a source column steps one down and a source row one left, so source
    // pixel (4, 2) lands at (10 - 2, 8 + 4) = (8, 12).
    const Turn turns[] = {{pi / 2, {0, -1}, {1, 0}}, {pi, {-1, 0}, {0, -1}}, {3 * pi / 2, {0, 1}, {-1, 0}}};
    for (const Turn& t : turns) {
        auto target = solidBitmap(20, 20, 0);
        blitOpaque(target.get(), Rect(0, 0, 20, 20), picture.get(), Rect(0, 0, 5, 3), 10, 8, 1, 1, t.angle, 0, {},
                   nullptr);
        int32_t drawn = 0;
        for (int32_t i = 0; i < 400; ++i)
            drawn += target->pixels()[i] != 0;
        // The count rules out extra pixels and the comparisons below rule out misplaced ones;
        // neither alone would do. It relies on pattern pixels being non-zero.
        EXPECT_EQ(15, drawn) << t.angle;
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_EQ(pixelAt(*picture, i, j), pixelAt(*target, 10 + i * t.dx[0] + j * t.dx[1], 8 + i * t.dy[0] + j * t.dy[1]))
                    << t.angle << " source " << i << "," << j;
    }
    // Points on the 1/8 grid, so the halves' corners at the edges' middles are exact too; a faint additive
    // draw shows a pixel drawn twice. The first quad's edges and seam run through pixel centres.
    auto wide = makeBitmap(12, 9, patternPixel);
    const TintParams faint = TintParams::fromColor(Color(0, 0, 0), 0.2f);
    const Vec2 corners[][3] = {{{4.5f, 2.5f}, {20.5f, 10.5f}, {0.5f, 26.5f}},
                               {{3.25f, 10.5f}, {20.75f, 4.0f}, {9.5f, 25.25f}},
                               {{30.125f, 3.0f}, {34.5f, 30.375f}, {6.0f, 8.25f}},
                               {{20.75f, 4.0f}, {3.25f, 10.5f}, {26.0f, 18.75f}}}; // the last one mirrored
    for (const auto& c : corners) {
        const Vec2 p0 = c[0], p1 = c[1], p3 = c[2];
        // The fourth corner completes the parallelogram. For the first quad it is (20.5 + 0.5 -
        // 4.5, 10.5 + 26.5 - 2.5) = (16.5, 34.5).
        const Vec2 p2(p1.x + p3.x - p0.x, p1.y + p3.y - p0.y);
        const Vec2 top((p0.x + p1.x) / 2, (p0.y + p1.y) / 2), bottom((p3.x + p2.x) / 2, (p3.y + p2.y) / 2);
        const Vec2 whole[4] = {p0, p1, p2, p3}, left[4] = {p0, top, bottom, p3}, right[4] = {top, p1, p2, bottom};
        // The source is split at column 6 of 12, matching the seam through the middles of the top
        // and bottom edges, so both halves sample the same source pixels as the whole.
        const Point all[4] = {{0, 0}, {12, 0}, {12, 9}, {0, 9}}, leftSource[4] = {{0, 0}, {6, 0}, {6, 9}, {0, 9}},
                    rightSource[4] = {{6, 0}, {12, 0}, {12, 9}, {6, 9}};
        auto one = solidBitmap(40, 40, 0), two = solidBitmap(40, 40, 0);
        drawQuadAdditive(one->lock(), wide->lock(), whole, all, 4, faint);
        drawQuadAdditive(two->lock(), wide->lock(), left, leftSource, 4, faint);
        drawQuadAdditive(two->lock(), wide->lock(), right, rightSource, 4, faint);
        int32_t drawn = 0;
        for (int32_t i = 0; i < 1600; ++i) {
            drawn += one->pixels()[i] != 0;
            // A gap along the seam would leave a pixel empty in the second target, and an overlap
            // would add to it twice; either breaks equality with the single draw.
            ASSERT_EQ(one->pixels()[i], two->pixels()[i]) << c[0].x << " at " << i % 40 << "," << i / 40;
        }
        // Two blank targets would also be equal, so this makes sure that something was drawn.
        EXPECT_GT(drawn, 100);
    }
}

// A negative y scale turns the picture upside down, alone or with a negative x scale, at any size.
TEST(Blitter, NearestScalingMirrorsVertically)
{
    auto picture = makeBitmap(4, 4, patternPixel);
    const struct {
        float sx, sy;
    } cases[] = { { 1, -1 }, { -1, -1 }, { 2, -2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sx) + " by " + std::to_string(c.sy));
        const int32_t size = static_cast<int32_t>(4 * std::fabs(c.sx));
        const int32_t scale = static_cast<int32_t>(std::fabs(c.sx));
        auto mirrored = solidBitmap(8, 8, 0);
        // The position is the edge the picture grows back from. Every case has a negative y scale,
        // so y is always the full size, while x is the size only when x is mirrored too.
        blitOpaque(mirrored.get(), Rect(0, 0, 8, 8), picture.get(), Rect(0, 0, 4, 4), c.sx < 0 ? size : 0,
            static_cast<float>(size), c.sx, c.sy, 0, 0, {}, nullptr);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const int32_t column = c.sx < 0 ? 3 - x / scale : x / scale;
                // At scale 2, target row 5 shows source row 3 - 5 / 2 = 1, with the division cut
                // to a whole number.
                ASSERT_EQ(pixelAt(*picture, column, 3 - y / scale), pixelAt(*mirrored, x, y)) << x << "," << y;
            }
    }
}
