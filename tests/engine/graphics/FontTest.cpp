/*
 * Checks how a font definition in XML becomes glyph rectangles, offsets and widths, and that
 * drawing stays inside the glyph sheet. Each test puts generated PNG bytes and XML text into the
 * fixture's file map, loads the font by path and compares the numbers.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "GraphicsTestSupport.h"
#include "ImageFixtures.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SoftRenderContext.h"

using namespace engine;

namespace {

// Red holds the low byte of the pixel's index and green the rest; blue 7 and alpha 255 keep even
// pixel 0 from being zero.
std::string sheet(int32_t width, int32_t height)
{
    test::PngPicture png;
    png.width = width, png.height = height, png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int32_t i = 0; i < width * height; ++i)
        png.samples.insert(png.samples.end(), {uint32_t(i & 0xFF), uint32_t(i >> 8), 7, 255});
    return test::makePng(png);
}

class FontTest : public ::testing::Test {
protected:
    test::FileServingApp app;
};

} // namespace

TEST_F(FontTest, DefinitionLaysGlyphsOutInOrderWrappingAtTheImageWidth)
{
    app.files["fonts/sheet.png"] = sheet(20, 30);
    app.files["fonts/small.xml"] =
        "<font face=\"Test\" image=\"fonts/sheet.png\" height=\"10\" spaceWidth=\"3\" gap=\"1\" topOverlap=\"2\""
        " bottomOverlap=\"1\" leftOverlap=\"1\" rightOverlap=\"1\">"
        "<glyph char=\"65\" a=\"1\" b=\"5\" c=\"1\"/><glyph char=\"66\" a=\"0\" b=\"6\" c=\"0\"/>"
        "<glyph char=\"233\" a=\"2\" b=\"7\" c=\"2\"/><glyph char=\"67\" a=\"0\" b=\"0\" c=\"0\"/>"
        "<glyph char=\"300\" b=\"4\"/></font>";
    Ref<Font> font = app.getFont("fonts/small.xml");
    ASSERT_TRUE(font);
    EXPECT_EQ(Rect(1, 1, 6, 11), font->getGlyphRect('A'));
    EXPECT_EQ(Rect(8, 1, 14, 11), font->getGlyphRect('B'));
    // B ends at 14, so the next cell would run from 16 to 23, past the width of 20; it starts a
    // new row instead.
    EXPECT_EQ(Rect(1, 13, 8, 23), font->getGlyphRect(233));
    EXPECT_FALSE(font->hasGlyph('C'));
    // A glyph whose b is 0 does not count as one, and its character takes the space width.
    EXPECT_EQ(3, font->getStringWidth("C"));
    EXPECT_EQ(-2, font->getTopOffset());
    EXPECT_EQ(7, font->getLineHeight());
    // Each glyph adds a + b + c less both side overlaps: 5 for A, 4 for B, then 3 for the space,
    // 12 in all.
    EXPECT_EQ((1 + 5 + 1 - 2) + (0 + 6 + 0 - 2) + 3, font->getStringWidth("AB "));
    EXPECT_EQ(font->getGlyphOffset('A') + font->getGlyphAdvance('A'), font->getStringWidth("A"));
}

TEST_F(FontTest, SecondGlyphElementReplacesTheFirstAndGlyphsBeforeTheFontAreIgnored)
{
    app.files["s.png"] = sheet(64, 16);
    app.files["f.xml"] = "<fonts><glyph char=\"65\" b=\"5\"/><font image=\"s.png\" height=\"4\"/>"
                         "<glyph char=\"65\" b=\"5\"/><glyph char=\"65\" a=\"1\" b=\"3\" c=\"1\"/></fonts>";
    Ref<Font> font = app.getFont("f.xml");
    // The replaced element still uses up 0 to 5 in the sheet. Both elements give a width of 5, so
    // only the rectangle tells them apart.
    EXPECT_EQ(Rect(5, 0, 8, 4), font->getGlyphRect('A'));
    EXPECT_EQ(5, font->getStringWidth("A"));
}

TEST_F(FontTest, GlyphPastTheSheetsBottomReadsNothingOutsideTheImage)
{
    app.files["tiny.png"] = sheet(8, 4);
    app.files["tall.xml"] = "<f><font image=\"tiny.png\" height=\"40\"/><glyph char=\"65\" b=\"6\"/>"
                            "<glyph char=\"66\" b=\"6\"/></f>";
    Ref<Font> font = app.getFont("tall.xml");
    auto target = test::solidBitmap(64, 64, 0);
    Ref<SoftRenderContext> context(new SoftRenderContext(target.get()));
    context->setFont(font.get());
    context->drawText("AB", 0, 0);
    EXPECT_NE(0u, test::pixelAt(*target, 0, 0));
    // The sheet has four rows, so row 10 of the 40-pixel cell has no source and the target keeps
    // its 0.
    EXPECT_EQ(0u, test::pixelAt(*target, 0, 10));
}

TEST_F(FontTest, MissingImageOrDefinitionRaises)
{
    app.files["noimage.xml"] = "<font image=\"absent.png\" height=\"4\"/>";
    EXPECT_THROW(app.loadFont("noimage.xml"), Exception);
    EXPECT_THROW(app.loadDiskFont("absent.xml"), Exception);
}
