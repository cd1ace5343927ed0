/*
 * Drives a list box of three rows by calling its mouse handlers directly, then reads back the
 * selection, the hovered row and the recorded draw calls. The fixture places the list at (10, 50)
 * with a size of 200 by 100 and a font that makes rows 20 high, so a local y divided by 20 gives
 * the row. Selection signals are logged, which lets the tests tell a change that is announced from
 * one that is silent.
 */
#include "engine/ui/ListBox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "support/FakeFont.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Color;
using engine::ListBox;
using engine::ListModel;
using engine::MouseEvent;
using engine::Ref;
using engine::Vec2;

namespace {

// Text is fetched with a checked index, so a list asking for a row outside the model throws and
// fails the test.
class Rows : public ListModel {
public:
    explicit Rows(std::vector<std::string> rows)
        : m_rows(std::move(rows))
    {
    }
    int32_t getCount() override { return static_cast<int32_t>(m_rows.size()); }
    std::string getText(int32_t index) override { return m_rows.at(static_cast<size_t>(index)); }

private:
    std::vector<std::string> m_rows;
};

struct SelectionLog : engine::SignalReceiver {
    void onSelected(int32_t row) { rows.push_back(row); }
    std::vector<int32_t> rows;
};

// The app is declared before the list, so it is constructed first and destroyed last; the list
// uses a font obtained from it.
class ListBoxTest : public ::testing::Test {
protected:
    ListBoxTest()
    {
        list->setPositionXY(10, 50);
        list->setSize(200, 100);
        list->setFont(app.getFont("wide.xml"));
        list->setModel(new Rows({ "ann", "bob", "cy" }));
        list->recalcBounds();
        list->selectionChanged.connect(&log, &SelectionLog::onSelected);
    }

    // Turns a height inside the list into an event point by adding the list's top of 50: 45
    // becomes (20, 95). The x of 20 lies 10 inside the left edge.
    MouseEvent at(float localY)
    {
        MouseEvent event;
        event.point = Vec2(20, 50 + localY);
        return event;
    }

    test::UiTestApp app;
    Ref<ListBox> list = new ListBox;
    SelectionLog log;
};

TEST_F(ListBoxTest, ClicksSelectRowsAndEmptySpaceClearsTheSelectionSilently)
{
    MouseEvent event = at(45);
    list->leftButtonDown(event);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    // Clicking the row already selected sends no second signal, which is why the log below holds a
    // single 2.
    list->leftButtonDown(event);
    // 70 / 20 falls in row 3, past the last row, so the selection becomes -1 without a signal.
    event = at(70);
    list->leftButtonDown(event);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    event = at(-1);
    list->leftButtonDown(event);
    event = at(5);
    list->leftButtonDown(event);
    EXPECT_EQ(log.rows, (std::vector<int32_t> { 2, 0 }));
    event = at(100);
    EXPECT_EQ(list->rowAtPoint(event.point), -1);
}

// Row 1 is drawn blue while both selected and hovered, and black once the pointer leaves. A row
// that is hovered but not selected is yellow, and one that is neither is white.
TEST_F(ListBoxTest, HoverFollowsThePointerAndRowsTakeTheirColours)
{
    MouseEvent event = at(25);
    list->leftButtonDown(event);
    list->mouseMove(event);
    EXPECT_EQ(list->getHoveredIndex(), 1);
    test::RecordingRenderContext context;
    context.setFont(list->getFont());
    list->draw(context);
    const auto texts = context.callsOf("text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].color, Color(0, 0, 1, 1));
    EXPECT_EQ(texts[1].colorMode, engine::ColorMode::Multiply);
    EXPECT_EQ(texts[1].at, Vec2(0, 20));
    EXPECT_EQ(texts[0].color, Color(1, 1, 1, 1));
    const auto fills = context.callsOf("fillRect");
    // The background is filled first and the selection bar second, since the other order would
    // hide the bar. The bar of row 1 spans y 20 to 40.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].to, Vec2(200, 100));
    EXPECT_EQ(fills[0].color, Color(0, 0, 0, 1));
    EXPECT_EQ(fills[1].source, engine::Rect(0, 20, 200, 40));
    EXPECT_EQ(fills[1].color, Color(1, 1, 1, 1));
    list->mouseLeave(event);
    EXPECT_EQ(list->getHoveredIndex(), -1);
    test::RecordingRenderContext after;
    after.setFont(list->getFont());
    list->draw(after);
    EXPECT_EQ(after.callsOf("text")[1].color, Color(0, 0, 0, 1));
    event = at(5);
    list->mouseMove(event);
    test::RecordingRenderContext hovered;
    hovered.setFont(list->getFont());
    list->draw(hovered);
    EXPECT_EQ(hovered.callsOf("text")[0].color, Color(1, 1, 0, 1));
}

TEST_F(ListBoxTest, VisibleRowsAndFontlessOrZeroHeightFonts)
{
    list->setFont(app.getFont("font.xml"));
    EXPECT_EQ(list->getVisibleRowCount(), 10);
    // Without a font, or with one of height 0, a row counts as 1 high: 100 rows fit, and a click
    // at 1.5 lands in row 1.
    list->setFont(nullptr);
    EXPECT_EQ(list->getVisibleRowCount(), 100);
    list->setFont(test::makeFixedWidthFont(&app, 8, 0));
    EXPECT_EQ(list->getVisibleRowCount(), 100);
    MouseEvent event = at(1.5f);
    list->leftButtonDown(event);
    EXPECT_EQ(list->getSelectedIndex(), 1);
}

// With no model the list counts 0 rows, a click selects nothing, and drawing comes down to the
// background fill alone.
TEST_F(ListBoxTest, ANullModelIsAnEmptyList)
{
    list->setModel(nullptr);
    EXPECT_EQ(list->getRowCount(), 0);
    MouseEvent event = at(5);
    list->leftButtonDown(event);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    test::RecordingRenderContext context;
    list->draw(context);
    EXPECT_TRUE(context.callsOf("text").empty());
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].kind, "fillRect");
}

// Seven rows of 20 need 140 in a box of 100. The last one is still drawn, at y 120, below the
// bottom edge: drawing does not stop at the list's height.
TEST_F(ListBoxTest, RowsBeyondTheHeightAreStillDrawn)
{
    list->setModel(new Rows({ "a", "b", "c", "d", "e", "f", "g" }));
    test::RecordingRenderContext context;
    context.setFont(list->getFont());
    list->draw(context);
    const auto texts = context.callsOf("text");
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[6].at, Vec2(0, 120));
}

} // namespace
