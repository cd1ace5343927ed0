/*
 * Drives the software renderer by drawing into memory bitmaps and reading pixels back as
 * 0xAARRGGBB. The fixture gives a black 640 by 480 target, a context on it and a small font with
 * easily worked metrics. Single tests cover state, text and the drawing calls; two parameterised
 * suites then pin the integer arithmetic of images and fills, and a third compares outlines with
 * pictures made of characters. Expected colours are mostly exact, so a change in truncation,
 * rounding or clipping shows as a wrong pixel. The last tests look at the bitmap's own pivot and
 * pixel visitor.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "ImageFixtures.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SoftRenderContext.h"

using namespace engine;
using test::makeBitmap;
using test::patternPixel;
using test::pixelAt;
using test::solidBitmap;

namespace {

// gtest builds a new fixture for each test, so pixels and state do not carry over. Members are
// built in declaration order and destroyed in reverse: the target must precede the context made
// from it, and the app outlives a font the context may still hold.
class RenderContextTest : public ::testing::Test {
protected:
    RenderContextTest() : target(solidBitmap(640, 480, 0xFF000000u)), context(new SoftRenderContext(target.get())) {}

    // A font over a 40-pixel sheet with glyphs 'A' (b 5) and 'B' (b 6), gap 1, height 8.
    Ref<Font> makeFont()
    {
        Ref<Font> font(new Font(&app));
        FontMetrics metrics;
        metrics.height = 8, metrics.spaceWidth = 4, metrics.gap = 1, metrics.topOverlap = 2;
        font->setImage(makeBitmap(40, 20, patternPixel).get(), metrics);
        // The numbers are the space before the glyph, its drawn width and the space after it, so
        // 'A' advances 1 + 5 + 2 = 8 and 'B' 0 + 6 + 1 = 7. On the sheet 'A' ends at 6 and 'B'
        // starts two gaps later, at 8.
        font->addGlyph('A', 1, 5, 2);
        font->addGlyph('B', 0, 6, 1);
        return font;
    }

    test::FakeApp app;
    Ref<MemoryBitmap> target;
    Ref<SoftRenderContext> context;
};

} // namespace

TEST_F(RenderContextTest, FreshContextHasTheDefaultStateAndClipsToTheTarget)
{
    EXPECT_EQ(Vec2(0, 0), context->getTranslation());
    EXPECT_EQ(1.0f, context->getScaleX());
    EXPECT_EQ(1.0f, context->getScaleY());
    EXPECT_EQ(0.0f, context->getRotation());
    EXPECT_EQ(1.0f, context->getAlpha());
    EXPECT_EQ(Color(0, 0, 0, 1), context->getColor());
    EXPECT_EQ(nullptr, context->getFont());
    EXPECT_EQ(nullptr, context->getEffect());
    EXPECT_EQ(0u, context->getModeWord());
    EXPECT_EQ(Rect(0, 0, 640, 480), context->getClipRect());
}

TEST_F(RenderContextTest, StateFieldsKeepToTheirBits)
{
    // The move is not carried through the scale or rotation set before it: (10, 0) reads back
    // unchanged, neither doubled nor turned.
    context->scale(2, 2);
    context->rotate(1.0f);
    context->translate(10, 0);
    EXPECT_EQ(Vec2(10, 0), context->getTranslation());
    context->setColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    context->setColorRGB(1, 1, 1);
    EXPECT_EQ(0.4f, context->getColor().a);
    context->setColorMode(engine::ColorMode::Additive);
    context->setSmoothing(1);
    context->setTextAlignY(2);
    context->setTextAlignX(2);
    // Four setters give four separate bits. A field shifted or masked wrongly would overwrite a
    // neighbour and change the sum.
    EXPECT_EQ(0x40u | 0x10u | 0x08u | 0x02u, context->getModeWord());
    // The lowest bit of 2 is clear, so smoothing reads false; the value does not count as true for
    // being non-zero.
    context->setSmoothing(2);
    EXPECT_FALSE(context->getSmoothing());
    context->setColorMode(static_cast<ColorMode>(5));
    EXPECT_EQ(ColorMode::Additive, context->getColorMode());
}

TEST_F(RenderContextTest, PopRestoresTheFontAndItsReferenceCount)
{
    Ref<Font> before = makeFont(), pushed = makeFont();
    context->setFont(before.get());
    // Taken before the context holds this font, so the count must return to the same number once
    // popState drops the context's reference. A leaked reference would leave it one higher.
    const int32_t count = pushed->refCount();
    context->pushState();
    context->setFont(pushed.get());
    context->translate(5, 5);
    context->popState();
    EXPECT_EQ(before.get(), context->getFont());
    EXPECT_EQ(count, pushed->refCount());
    EXPECT_EQ(Vec2(0, 0), context->getTranslation());
    // Only the base state is left, so this extra pop must keep the stack at depth 1 and not empty
    // it.
    context->popState();
    EXPECT_EQ(1u, context->stateDepth());
}

TEST_F(RenderContextTest, TextIsPlacedGlyphByGlyphWithAlignment)
{
    Ref<Font> font = makeFont();
    EXPECT_EQ(Rect(1, 1, 6, 9), font->getGlyphRect('A'));
    EXPECT_EQ(Rect(8, 1, 14, 9), font->getGlyphRect('B'));
    EXPECT_EQ(0, font->getStringWidth(""));
    // The font has no 'z', so each one counts as the space width: 3 * 4 = 12.
    EXPECT_EQ(12, font->getStringWidth("zzz"));
    EXPECT_EQ(8 + 7 + 4, font->getStringWidth("AB "));
    context->setFont(font.get());
    context->drawText("AB", 100, 50);
    // 'A' at 100 + 1, top-aligned text moved up by the top overlap.
    auto* glyphs = static_cast<MemoryBitmap*>(font->getImage());
    EXPECT_EQ(pixelAt(*glyphs, 1, 1), pixelAt(*target, 101, 48));
    EXPECT_EQ(pixelAt(*glyphs, 8, 1), pixelAt(*target, 108, 48));

    auto centred = solidBitmap(640, 480, 0xFF000000u);
    Ref<SoftRenderContext> other(new SoftRenderContext(centred.get()));
    other->setFont(font.get());
    other->setScale(2, 1);
    other->setTextAlignX(1);
    other->drawText("A A", 300, 50);
    // Width 8 + 4 + 8 = 20 scaled to 40: the text starts at 280, the first glyph 2 further on.
    EXPECT_EQ(0xFF000000u, pixelAt(*centred, 281, 48));
    EXPECT_NE(0xFF000000u, pixelAt(*centred, 282, 48));
}

TEST_F(RenderContextTest, FillRectWritesOpaqueOrBlendsAndHonoursTheClip)
{
    context->setColor(Color(1, 0, 0, 1));
    context->fillRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(0xFFFF0000u, pixelAt(*target, 10, 10));
    // An opacity below 1 turns plain writing into blending. The shift in the blend rounds
    // downwards, so the falling red loses 127 while the rising blue gains only 126, although both
    // differ from the target by 255.
    context->setAlpha(0.5f);
    context->setColor(Color(0, 0, 1, 1));
    context->fillRect(Rect(10, 10, 20, 20));
    // Opacity 127, weight (255 * 127) >> 4 = 2024: red 255 - 127, blue (4080 * 2024) >> 16 = 126.
    EXPECT_EQ(0xFF80007Eu, pixelAt(*target, 15, 15));
    context->setAlpha(1.0f);
    context->setClipRect(Rect(0, 0, 30, 30));
    // Right and bottom edges are exclusive: a clip ending at 30 lets pixel 29 through and stops
    // before 30.
    context->fillRect(Rect(25, 25, 700, 700));
    EXPECT_EQ(0xFF0000FFu, pixelAt(*target, 29, 29));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 30, 30));
    // A clip larger than the target does not widen the writable area. The fill runs past all four
    // sides and has to end at the last pixel, (639, 479).
    context->setClipRect(Rect(-100, -100, 2000, 2000));
    context->fillRect(Rect(-50, -50, 900, 900));
    EXPECT_EQ(0xFF0000FFu, pixelAt(*target, 639, 479));
}

TEST_F(RenderContextTest, RectangleOutlineIsClosedAtTheTargetEdge)
{
    context->setColor(Color(1, 1, 1, 1));
    // The left and top sides lie at -5, off the target, and are drawn at 0 instead of being left
    // out. The right edge is exclusive, so that side is column 10 - 1 = 9, and the inside stays
    // unpainted.
    context->drawRect(Rect(-5, -5, 10, 10));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 0, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 9, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 5, 0));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 5, 5));
}

TEST_F(RenderContextTest, LinesDrawUpToTheirEndPointAndNotOffTheSurface)
{
    context->setColor(Color(1, 1, 1, 1));
    // This clip would hide the whole line if lines obeyed it.
    context->setClipRect(Rect(0, 0, 1, 1));
    context->drawLine(Vec2(10, 10), Vec2(20, 10));
    for (int32_t x = 0; x < 30; ++x)
        EXPECT_EQ(x >= 10 && x < 20 ? 0xFFFFFFFFu : 0xFF000000u, pixelAt(*target, x, 10)) << x;
    // The end lies past the width of 640. Even the start, which is on the surface, stays black:
    // the line is dropped, not shortened.
    context->drawLine(Vec2(10, 20), Vec2(700, 20));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 10, 20));
    context->drawLine(Vec2(3, 3), Vec2(3, 3));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 3, 3));
}

TEST_F(RenderContextTest, CirclesBlendTheirPointsInsideTheSurface)
{
    context->setColor(Color(1, 1, 1, 1));
    context->setAlpha(0.1f);
    context->drawCircle(Vec2(100, 100), 0);
    // All eight points of a circle of radius 0 blend white at opacity 25 (weight 398) onto one pixel:
    // 0 -> 24 -> 46 -> 66 -> 84 -> 100 -> 115 -> 128 -> 140.
    EXPECT_EQ(0xFF8C8C8Cu, pixelAt(*target, 100, 100));
    context->setAlpha(1.0f);
    // Centre minus radius is -5, so the left and top parts fall off the surface. Unlike a line,
    // the circle is not dropped whole: its points at 5 + 10 = 15 still appear.
    context->drawCircle(Vec2(5, 5), 10);
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 15, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 5, 15));
}

TEST_F(RenderContextTest, ImagesChooseTheirModeFromTheState)
{
    auto picture = solidBitmap(4, 4, 0x80FF0000u);
    // The source alpha 0x80 is below the threshold 0x90, so the pixel is left out and the target
    // stays black.
    picture->setAlphaType(kAlphaTest, 0x90);
    context->drawImageAt(picture.get(), 0, 0);
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 0, 0));
    picture->setAlphaType(kAlphaNone, 0);
    context->drawImageAt(picture.get(), 0, 0);
    EXPECT_EQ(0x80FF0000u, pixelAt(*target, 0, 0));
    picture->setAlphaType(kAlphaBlend, 0);
    context->drawImageAt(picture.get(), 10, 0);
    // Weight (128 * 255) >> 4 = 2040: alpha 255 + ((-2032 * 2040) >> 16) = 191, red (4080 * 2040) >> 16 = 127.
    EXPECT_EQ(0xBF7F0000u, pixelAt(*target, 10, 0));
    context->setColorMode(engine::ColorMode::Multiply);
    context->setColor(Color(1, 1, 1, 1));
    context->drawImageAt(picture.get(), 20, 0);
    // Multiply replaces the target's alpha with its factor k, here 128 * 255 / 255 = 128.
    EXPECT_EQ(128u, pixelAt(*target, 20, 0) >> 24);
    context->setColorMode(engine::ColorMode::None);
    // The position is truncated: 30.7 becomes 30 and the four columns are 30 to 33. Rounding to 31
    // would leave 30 black and paint 34.
    context->translate(30.7f, 0.2f);
    context->drawImageAtOrigin(picture.get());
    EXPECT_NE(0xFF000000u, pixelAt(*target, 30, 0));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 34, 0));
}

namespace {

// One pixel drawn onto black in each mode, with the expected result worked out by hand from the formulas:
// blending adds the high half of (difference * 16) times the weight (alpha * opacity) >> 4; additive and
// multiply scale by k = alpha * context alpha / 255 (rounded), tints being the colour's channels * 255.
struct PixelCase {
    // Becomes part of the test's name, so it must be unique in its table and consist of letters,
    // digits or underscores.
    const char* title;
    ColorMode colorMode;
    Color color;
    float alpha;
    uint32_t source;
    uint32_t expected;
};

// WithParamInterface adds the parameter to a fixture that already is a Test; TestWithParam would
// bring in a second Test base.
class RenderedPixel : public RenderContextTest, public ::testing::WithParamInterface<PixelCase> { };

TEST_P(RenderedPixel, MatchesTheFormulaWorkedByHand)
{
    const PixelCase& c = GetParam();
    auto picture = solidBitmap(1, 1, c.source);
    picture->setAlphaType(kAlphaBlend, 0);
    context->setColorMode(c.colorMode);
    context->setColor(c.color);
    context->setAlpha(c.alpha);
    context->drawImageAt(picture.get(), 3, 4);
    EXPECT_EQ(c.expected, pixelAt(*target, 3, 4)) << std::hex << pixelAt(*target, 3, 4);
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 4, 4));
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderedPixel,
    ::testing::Values(
        // Weight 2040: alpha 255 - 64, red 127.
        PixelCase{"HalfAlphaSource", ColorMode::None, Color(1, 1, 1, 1), 1.0f, 0x80FF0000u, 0xBF7F0000u},
        // Opacity 127, weight 2024: green 126.
        PixelCase{"HalfOpacity", ColorMode::None, Color(1, 1, 1, 1), 0.5f, 0xFF00FF00u, 0xFF007E00u},
        // Nothing of a source of alpha 0.
        PixelCase{"ClearSource", ColorMode::None, Color(1, 1, 1, 1), 1.0f, 0x00FFFFFFu, 0xFF000000u},
        // k = 255; each channel plus the red tint 63: red 32 + 63 = 95.
        PixelCase{"AdditiveTint", ColorMode::Additive, Color(0.25f, 0, 0, 1), 1.0f, 0xFF204060u, 0xFF5F4060u},
        // k = 127: red 95 * 127 / 255 = 47, green 32, blue 48; the target's alpha stays.
        PixelCase{"AdditiveHalf", ColorMode::Additive, Color(0.25f, 0, 0, 1), 0.5f, 0xFF204060u, 0xFF2F2030u},
        // k = 128 becomes the alpha; tints 255, 127, 0: red 128, green 127 * 128 / 255 = 64, blue 0.
        PixelCase{"MultiplyTint", ColorMode::Multiply, Color(1, 0.5f, 0, 1), 1.0f, 0x80FFFFFFu, 0x80804000u},
        // The white tint keeps the source: k = 128 of white.
        PixelCase{"MultiplyWhite", ColorMode::Multiply, Color(1, 1, 1, 1), 1.0f, 0x80FFFFFFu, 0x80808080u}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.title); });

} // namespace

namespace {

// A fill of one colour at one state alpha over a background: the colour's channels are scaled by 255 and
// truncated, and a colour that is not opaque blends even at full state alpha.
struct FillCase {
    const char* title;
    Color color;
    float alpha;
    uint32_t background;
    uint32_t expected;
};

class FilledPixel : public ::testing::TestWithParam<FillCase> { };

TEST_P(FilledPixel, HasTheTruncatedColourOrBlends)
{
    const FillCase& c = GetParam();
    Ref<MemoryBitmap> target = solidBitmap(8, 8, c.background);
    Ref<SoftRenderContext> context = new SoftRenderContext(target.get());
    context->setColor(c.color);
    context->setAlpha(c.alpha);
    context->fillRect(Rect(2, 2, 6, 6));
    // (3, 3) lies inside the filled square and (1, 1) outside it. The clear-colour case expects
    // the background at both, since a blend of weight 0 changes nothing, whereas a plain write
    // would leave 0x00000000.
    EXPECT_EQ(c.expected, pixelAt(*target, 3, 3)) << std::hex << pixelAt(*target, 3, 3);
    EXPECT_EQ(c.background, pixelAt(*target, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Fills, FilledPixel,
    ::testing::Values(
        // The clear background of the score table and the editor's list box leaves what lies under it.
        FillCase { "ClearColourAtFullAlpha", Color(0, 0, 0, 0), 1.0f, 0xFF204060u, 0xFF204060u },
        FillCase { "HalfGreenIs127", Color(1, 0.5f, 0, 1), 1.0f, 0xFF000000u, 0xFFFF7F00u },
        // 0.2, 0.6 and 0.9 of 255 are 51, 153 and 229.5: truncated, never rounded.
        FillCase { "ChannelsAreTruncated", Color(0.2f, 0.6f, 0.9f, 1), 1.0f, 0xFF000000u, 0xFF3399E5u }),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.title); });

// An outline drawn in white on black, read back as a picture ('#' white, '.' black) of the region it lies in.
struct ShapeCase {
    const char* title;
    std::function<void(SoftRenderContext&)> draw;
    // One string per row, from the top. The rows must be equally long and there must be at least
    // one, because the width is taken from the first.
    std::vector<std::string> picture;
};

class DrawnShape : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(DrawnShape, CoversExactlyItsPixels)
{
    const ShapeCase& c = GetParam();
    Ref<MemoryBitmap> target = solidBitmap(40, 40, 0xFF000000u);
    Ref<SoftRenderContext> context = new SoftRenderContext(target.get());
    context->setColor(Color(1, 1, 1, 1));
    // The outlines ignore the clip rectangle.
    context->setClipRect(Rect(0, 0, 1, 1));
    c.draw(*context);
    std::vector<std::string> picture;
    for (int32_t y = 0; y < static_cast<int32_t>(c.picture.size()); ++y) {
        std::string row;
        for (int32_t x = 0; x < static_cast<int32_t>(c.picture[0].size()); ++x) {
            const uint32_t p = pixelAt(*target, x, y);
            // '?' marks a pixel that is neither white nor black, so an unwanted blend is visible
            // in the printed difference.
            row += p == 0xFFFFFFFFu ? '#' : (p == 0xFF000000u ? '.' : '?');
        }
        picture.push_back(row);
    }
    EXPECT_EQ(picture, c.picture);
}

// The pictures fix the rounding rules. Centre (6.7, 6.2) and radius 6.9 are truncated to (6, 6)
// and 6, so the circle spans columns 0 to 12. Lines leave out their end point: the shallow one has
// 10 pixels, not 11. The rectangle from 2 to 7 has its right side in column 6.
INSTANTIATE_TEST_SUITE_P(Outlines, DrawnShape,
    ::testing::Values(
        ShapeCase { "CircleOfRadiusSix", [](SoftRenderContext& c) { c.drawCircle(Vec2(6.7f, 6.2f), 6.9f); },
            { "....#####....", "...#.....#...", "..#.......#..", ".#.........#.", "#...........#",
                "#...........#", "#...........#", "#...........#", "#...........#", ".#.........#.",
                "..#.......#..", "...#.....#...", "....#####....", "............." } },
        ShapeCase { "ShallowLine", [](SoftRenderContext& c) { c.drawLine(Vec2(0, 0), Vec2(10, 4)); },
            { "##.........", "..##.......", "....###....", ".......##..", ".........#.", "..........." } },
        ShapeCase { "SteepLineUpwards", [](SoftRenderContext& c) { c.drawLine(Vec2(1, 7), Vec2(4, 0)); },
            { "......", "....#.", "...#..", "...#..", "..#...", "..#...", ".#....", ".#....", "......" } },
        ShapeCase { "RectangleOutline", [](SoftRenderContext& c) { c.drawRect(Rect(2, 1, 7, 5)); },
            { "........", "..#####.", "..#...#.", "..#...#.", "..#####.", "........" } }),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.title); });

TEST(BitmapPivot, TheCentrePivotOfAFiveByThreeBitmapIsTwoOne)
{
    Ref<MemoryBitmap> bitmap = solidBitmap(5, 3, 0xFF000000u);
    // Mode 1 halves the size in whole numbers: 5 / 2 = 2 and 3 / 2 = 1. Mode 2 follows on the same
    // bitmap, so a pivot left over from mode 1 would show.
    bitmap->setPivotMode(1);
    EXPECT_EQ(bitmap->getPivot(), Point(2, 1));
    bitmap->setPivotMode(2);
    EXPECT_EQ(bitmap->getPivot(), Point(0, 0));
}

// The visitor sees each pixel's red, green, blue and alpha bytes, in that order, and writes back the four it
// returns.
TEST(BitmapPixels, TheVisitorReadsAndWritesTheChannelsInOrder)
{
    struct Swap : PixelFilter {
        void filterPixel(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
            uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue, uint8_t& outAlpha) override
        {
            seen.push_back({ x, y, red, green, blue, alpha });
            outRed = blue;
            outGreen = alpha;
            outBlue = red;
            outAlpha = green;
        }
        std::vector<std::array<int32_t, 6>> seen;
    } swap;
    Ref<MemoryBitmap> bitmap = solidBitmap(2, 1, 0x80102030u);
    bitmap->forEachPixel(swap);
    ASSERT_EQ(swap.seen.size(), 2u);
    EXPECT_EQ(swap.seen[0], (std::array<int32_t, 6> { 0, 0, 0x10, 0x20, 0x30, 0x80 }));
    EXPECT_EQ(swap.seen[1], (std::array<int32_t, 6> { 1, 0, 0x10, 0x20, 0x30, 0x80 }));
    // The four source bytes all differ, so a mixed-up channel cannot go unnoticed. Red 0x10, green
    // 0x20, blue 0x30 and alpha 0x80 come back as alpha 0x20, red 0x30, green 0x80 and blue 0x10.
    EXPECT_EQ(pixelAt(*bitmap, 1, 0), 0x20308010u);
}

} // namespace
