#include "engine/ui/TextItem.h"

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::RectF;
using engine::Ref;
using engine::TextItem;
using engine::Vec2;

namespace {

class TextItemTest : public ::testing::Test {
protected:
    TextItemTest() { text->setFontName("font.xml"); }

    test::UiTestApp app;
    Ref<TextItem> text = new TextItem;
};

TEST_F(TextItemTest, TheTypedBackslashNSplitsLinesAndALineFeedDoesNot)
{
    // In these literals a doubled backslash stands for one typed backslash, so the item receives a
    // backslash and the letter n. A break at the end adds an empty last line, and an empty text
    // still counts as one empty line.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "one\\ntwo", { "one", "two" } },
        { "one\ntwo", { "one\ntwo" } },
        { "end\\n", { "end", "" } },
        { "", { "" } },
        { "a\\n\\nb", { "a", "", "b" } },
    };
    for (const Case& c : cases) {
        text->setText(c.text);
        EXPECT_EQ(text->getLines(), c.lines) << c.text;
        EXPECT_EQ(text->getText(), c.text);
    }
}

TEST_F(TextItemTest, BoundsFollowTheAlignmentAndTheWidestLine)
{
    text->setPositionXY(200, 100);
    // The widest line has 13 characters, so the block is 13 * 8 = 104 wide and 20 high. Centred on
    // (200, 100) it starts at 200 - 52 = 148 and 100 - 10 = 90.
    text->setText("0123456789012\\n0123456");
    struct Case {
        int32_t x, y;
        RectF bounds;
    } cases[] = {
        { 0, 0, RectF(200, 100, 304, 120) },
        { 1, 1, RectF(148, 90, 252, 110) },
        { 2, 2, RectF(96, 80, 200, 100) },
    };
    for (const Case& c : cases) {
        text->setXAlign(c.x);
        text->setYAlign(c.y);
        text->recalcBounds();
        EXPECT_EQ(text->getBounds(), c.bounds) << c.x;
    }
    Ref<TextItem> fontless = new TextItem;
    fontless->setText("abc");
    // Without a font nothing can be measured, so the bounds stay empty.
    EXPECT_EQ(fontless->getBounds(), RectF(0, 0, 0, 0));
}

TEST_F(TextItemTest, NumbersAreGroupedInThousands)
{
    // The sign is not counted as a digit, so -123 gets no comma. The smallest int32_t has no
    // positive counterpart, so simply negating it would overflow; it is written as a difference
    // because 2147483648 does not fit an int literal.
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        { 0, "Score: 0" },
        { 999, "Score: 999" },
        { 1000, "Score: 1,000" },
        { -123, "Score: -123" },
        { -1234, "Score: -1,234" },
        { 1234567, "Score: 1,234,567" },
        { -2147483647 - 1, "Score: -2,147,483,648" },
    };
    for (const Case& c : cases) {
        text->setNumber(c.value, "Score: ");
        EXPECT_EQ(text->getText(), c.text);
        EXPECT_EQ(text->getLines().size(), 1u);
    }
}

TEST_F(TextItemTest, ZeroPaddedNumbersAreGroupedToo)
{
    // Modes 1, 2 and 3 pad to 6, 9 and 12 digits. Mode 0 and the unlisted mode 7 leave the number
    // unpadded, and the largest uint32_t must print without turning negative.
    struct Case {
        uint32_t value;
        int32_t mode;
        const char* text;
    } cases[] = {
        { 123, 1, "000,123" },
        { 123, 2, "000,000,123" },
        { 123, 3, "000,000,000,123" },
        { 1234, 0, "1,234" },
        { 4294967295u, 7, "4,294,967,295" },
    };
    for (const Case& c : cases) {
        text->setZeroPaddedNumber(c.value, c.mode);
        EXPECT_EQ(text->getText(), c.text);
    }
}

TEST_F(TextItemTest, TimesPrintAsClockTexts)
{
    // Minutes have one digit below a minute and two from 60 s on; from 3600 s on the hours come
    // first: 3907 = 1 * 3600 + 5 * 60 + 7. The flag forces the hours, and negative times print as
    // zero.
    struct Case {
        int32_t seconds;
        bool hours;
        const char* text;
    } cases[] = {
        { 9, false, "0:09" },
        { 45, false, "0:45" },
        { 59, false, "0:59" },
        { 60, false, "01:00" },
        { 65, false, "01:05" },
        { 725, false, "12:05" },
        { 3600, false, "1:00:00" },
        { 3907, false, "1:05:07" },
        { 9, true, "0:00:09" },
        { -1, false, "0:00" },
    };
    for (const Case& c : cases) {
        text->setTime(c.seconds, c.hours);
        EXPECT_EQ(text->getText(), c.text) << c.seconds;
    }
}

TEST_F(TextItemTest, ACentredTwoLineTextDrawsEachLineAboutTheSameX)
{
    text->setText("0123456789012\\n0123456");
    text->setXAlign(1);
    text->setYAlign(1);
    test::RecordingRenderContext context;
    context.setTranslation(50, 50);
    text->draw(context);
    const auto lines = context.callsOf("text");
    ASSERT_EQ(lines.size(), 2u);
    // Each line is centred on its own y, so lines at 45 and 55 cover 40 to 60, which is centred on
    // 50.
    EXPECT_EQ(lines[0].translation, Vec2(50, 45));
    EXPECT_EQ(lines[1].translation, Vec2(50, 55));
    // The horizontal alignment sits in the two low bits of the mode word, the vertical one in the
    // next two.
    EXPECT_EQ(lines[0].modeWord & 0x0F, 1u | (1u << 2));
}

TEST_F(TextItemTest, TheShadowIsDrawnFirstBlackAndFainter)
{
    text->setText("hi");
    text->addStyle(TextItem::Shadow);
    text->setShadow(0.25f, 3, 4);
    test::RecordingRenderContext context;
    context.setAlpha(0.8f);
    text->draw(context);
    const auto lines = context.callsOf("text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].translation, Vec2(3, 4));
    // Adding -1 to each colour channel yields black whatever colour the glyphs have.
    EXPECT_EQ(lines[0].color, engine::Color(-1, -1, -1, 1));
    EXPECT_EQ(lines[0].colorMode, engine::ColorMode::Additive);
    // The shadow's opacity multiplies the context's alpha: 0.25 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(lines[0].alpha, 0.2f);
    EXPECT_EQ(lines[1].translation, Vec2(0, 0));
    EXPECT_FLOAT_EQ(lines[1].alpha, 0.8f);
    // The offset and colour of the shadow must not leak out, so the state stack ends at its base
    // depth.
    EXPECT_EQ(context.stateDepth(), 1u);
}

TEST_F(TextItemTest, AnEmptyOrHiddenTextDrawsNothingEvenWithAShadow)
{
    // The style is set for both draws, as a shadow could otherwise appear without its text.
    text->addStyle(TextItem::Shadow);
    test::RecordingRenderContext context;
    text->setText("");
    text->draw(context);
    text->setText("x");
    text->setVisible(false);
    text->draw(context);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(TextItemTest, UnderlineAndStrikethroughFollowTheAlignment)
{
    text->setText("abcde"); // 40 wide, lines 10 high
    text->addStyle(TextItem::Underline | TextItem::Strikethrough);
    // The strike runs through the middle of the line and the underline along its bottom, 5 lower.
    // Both start where the aligned text starts: 0, -20 or -40 for a width of 40.
    struct Case {
        int32_t x, y;
        Vec2 strikeFrom, underlineFrom;
    } cases[] = {
        { 0, 0, Vec2(0, 5), Vec2(0, 10) },
        { 1, 1, Vec2(-20, 0), Vec2(-20, 5) },
        { 2, 2, Vec2(-40, -5), Vec2(-40, 0) },
    };
    for (const Case& c : cases) {
        text->setXAlign(c.x);
        text->setYAlign(c.y);
        test::RecordingRenderContext context;
        text->draw(context);
        const auto lines = context.callsOf("line");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].at, c.strikeFrom) << c.x;
        EXPECT_EQ(lines[0].to, c.strikeFrom + Vec2(40, 0));
        EXPECT_EQ(lines[1].at, c.underlineFrom) << c.x;
    }
}

// Bottom alignment puts the last line's position on the item's: the block rises by all lines but one.
TEST_F(TextItemTest, ABottomAlignedTextOfThreeLinesEndsOnItsPosition)
{
    text->setText("ab\\ncd\\nef");
    text->setYAlign(2);
    test::RecordingRenderContext context;
    context.setTranslation(50, 50);
    text->draw(context);
    const auto lines = context.callsOf("text");
    ASSERT_EQ(lines.size(), 3u);
    // Two lines of 10 lie above the last one, so the first is drawn at 50 - 20 = 30.
    EXPECT_EQ(lines[0].translation, Vec2(50, 30));
    EXPECT_EQ(lines[1].translation, Vec2(50, 40));
    EXPECT_EQ(lines[2].translation, Vec2(50, 50));
    EXPECT_EQ(lines[2].modeWord & 0x0F, 2u << 2);
}

} // namespace
