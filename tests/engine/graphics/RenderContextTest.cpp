#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "ImageFixtures.h"
#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SoftRenderContext.h"

using namespace engine;
using test::makeBitmap;
using test::patternPixel;
using test::pixelAt;
using test::solidBitmap;

namespace {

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
    context->scale(2, 2);
    context->rotate(1.0f);
    context->translate(10, 0);
    EXPECT_EQ(Vec2(10, 0), context->getTranslation());
    context->setColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    context->setColorRGB(1, 1, 1);
    EXPECT_EQ(0.4f, context->getColor().a);
    context->setColorMode(1);
    context->setSmoothing(1);
    context->setTextAlignY(2);
    context->setTextAlignX(2);
    EXPECT_EQ(0x40u | 0x10u | 0x08u | 0x02u, context->getModeWord());
    context->setSmoothing(2);
    EXPECT_FALSE(context->getSmoothing());
    context->setColorMode(5);
    EXPECT_EQ(1u, context->getColorMode());
}

TEST_F(RenderContextTest, PopRestoresTheFontAndItsReferenceCount)
{
    Ref<Font> before = makeFont(), pushed = makeFont();
    context->setFont(before.get());
    const int32_t count = pushed->refCount();
    context->pushState();
    context->setFont(pushed.get());
    context->translate(5, 5);
    context->popState();
    EXPECT_EQ(before.get(), context->getFont());
    EXPECT_EQ(count, pushed->refCount());
    EXPECT_EQ(Vec2(0, 0), context->getTranslation());
    context->popState();
    EXPECT_EQ(1u, context->stateDepth());
}

TEST_F(RenderContextTest, TextIsPlacedGlyphByGlyphWithAlignment)
{
    Ref<Font> font = makeFont();
    EXPECT_EQ(Rect(1, 1, 6, 9), font->getGlyphRect('A'));
    EXPECT_EQ(Rect(8, 1, 14, 9), font->getGlyphRect('B'));
    EXPECT_EQ(0, font->getStringWidth(""));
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
    context->setAlpha(0.5f);
    context->setColor(Color(0, 0, 1, 1));
    context->fillRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(blendPixel(0xFFFF0000u, 0xFF0000FFu, 127), pixelAt(*target, 15, 15));
    context->setAlpha(1.0f);
    context->setClipRect(Rect(0, 0, 30, 30));
    context->fillRect(Rect(25, 25, 700, 700));
    EXPECT_EQ(0xFF0000FFu, pixelAt(*target, 29, 29));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 30, 30));
    context->setClipRect(Rect(-100, -100, 2000, 2000));
    context->fillRect(Rect(-50, -50, 900, 900));
    EXPECT_EQ(0xFF0000FFu, pixelAt(*target, 639, 479));
}

TEST_F(RenderContextTest, RectangleOutlineIsClosedAtTheTargetEdge)
{
    context->setColor(Color(1, 1, 1, 1));
    context->drawRect(Rect(-5, -5, 10, 10));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 0, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 9, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 5, 0));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 5, 5));
}

TEST_F(RenderContextTest, LinesDrawUpToTheirEndPointAndNotOffTheSurface)
{
    context->setColor(Color(1, 1, 1, 1));
    context->setClipRect(Rect(0, 0, 1, 1));
    context->drawLine(Vec2(10, 10), Vec2(20, 10));
    for (int32_t x = 0; x < 30; ++x)
        EXPECT_EQ(x >= 10 && x < 20 ? 0xFFFFFFFFu : 0xFF000000u, pixelAt(*target, x, 10)) << x;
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
    uint32_t expected = 0xFF000000u;
    for (int32_t i = 0; i < 8; ++i)
        expected = blendPixel(expected, 0xFFFFFFFFu, 25);
    EXPECT_EQ(expected, pixelAt(*target, 100, 100));
    context->setAlpha(1.0f);
    context->drawCircle(Vec2(5, 5), 10);
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 15, 5));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(*target, 5, 15));
}

TEST_F(RenderContextTest, ImagesChooseTheirModeFromTheState)
{
    auto picture = solidBitmap(4, 4, 0x80FF0000u);
    picture->setAlphaType(kAlphaTest, 0x90);
    context->drawImageAt(picture.get(), 0, 0);
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 0, 0));
    picture->setAlphaType(kAlphaNone, 0);
    context->drawImageAt(picture.get(), 0, 0);
    EXPECT_EQ(0x80FF0000u, pixelAt(*target, 0, 0));
    picture->setAlphaType(kAlphaBlend, 0);
    context->drawImageAt(picture.get(), 10, 0);
    EXPECT_EQ(blendPixel(0xFF000000u, 0x80FF0000u, 255), pixelAt(*target, 10, 0));
    context->setColorMode(2);
    context->setColor(Color(1, 1, 1, 1));
    context->drawImageAt(picture.get(), 20, 0);
    EXPECT_EQ(uint32_t(r255(0x80 * 255)), pixelAt(*target, 20, 0) >> 24);
    context->setColorMode(0);
    context->translate(30.7f, 0.2f);
    context->drawImageAtOrigin(picture.get());
    EXPECT_NE(0xFF000000u, pixelAt(*target, 30, 0));
    EXPECT_EQ(0xFF000000u, pixelAt(*target, 34, 0));
}
