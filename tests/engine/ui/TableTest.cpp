/*
 * Checks how a Table lays out its columns, scrolls and draws the cells of a TableModel. The
 * fixture connects a three-column table of ten visible rows to a Scores model, whose public fields
 * the tests change directly. A tick lets the table react to the model, and texts then draws it and
 * returns the text calls row by row. A cell's text is made of its column name and row number, so
 * an expected string shows which cell was drawn.
 */
#include "engine/ui/Table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Ref;
using engine::Table;
using engine::TableColumn;
using engine::TableModel;
using engine::Vec2;

namespace {

class Scores : public TableModel {
public:
    int32_t getRowCount() override { return rows; }
    std::string getCellText(int32_t row, const TableColumn& column) override
    {
        return column.name + std::to_string(row);
    }
    bool isReady() override { return ready; }
    std::string getStatusText() override { return "Loading..."; }
    int32_t getHighlightedRow() override { return highlighted; }

    int32_t rows = 20;
    bool ready = true;
    int32_t highlighted = -1;
};

class TableTest : public ::testing::Test {
protected:
    TableTest()
    {
        const int32_t widths[] = { 100, 60, 80 };
        const char* names[] = { "rank", "name", "score" };
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t c = table->addColumn();
            table->setColumnName(c, names[i]);
            table->setColumnWidth(c, widths[i]);
            // The column index doubles as the alignment, so the three columns cover the alignments
            // 0, 1 and 2.
            table->setColumnAlignment(c, i);
        }
        table->setVisibleRowCount(10);
        table->setModel(model.get());
    }

    void tick()
    {
        engine::FrameEvent event = test::frame(0.1f);
        table->update(event);
    }

    // Refreshes the bounds before drawing and supplies a font through the context, since most
    // tests give the table none. Calls of other kinds are filtered out, so indices count cells:
    // row * 3 + column, relative to the first row in view.
    std::vector<test::DrawCall> texts()
    {
        table->recalcBounds();
        test::RecordingRenderContext context;
        context.setFont(app.getFont("font.xml"));
        table->draw(context);
        return context.callsOf("text");
    }

    test::UiTestApp app;
    Ref<Scores> model = new Scores;
    Ref<Table> table = new Table;
};

TEST_F(TableTest, ColumnAnchorsAndBounds)
{
    table->setPositionXY(5, 7);
    table->recalcBounds();
    const auto& columns = table->getColumns();
    // The anchor follows the alignment within the column: the left edge at 0, the middle of the
    // second at 100 + 60 / 2 = 130, and the right edge of the third at 100 + 60 + 80 = 240.
    EXPECT_EQ(columns[0].x, 0.0f);
    EXPECT_EQ(columns[1].x, 130.0f);
    EXPECT_EQ(columns[2].x, 240.0f);
    EXPECT_EQ(table->getBounds(), engine::RectF(5, 7, 245, 107));
    table->setFont(app.getFont("wide.xml"));
    table->recalcBounds();
    // Ten rows of the larger font make 200, where the rows measured 10 each before.
    EXPECT_EQ(table->getBounds().height(), 200.0f);
    // Indices outside the columns are ignored and must not add a column.
    table->setColumnWidth(3, 50);
    table->setColumnName(-1, "x");
    EXPECT_EQ(columns.size(), 3u);
}

TEST_F(TableTest, TheHighlightedRowIsKeptInView)
{
    // The cases run on one table, so each starts from the scroll the last one left. Row 14 needs
    // first row 14 - 9 = 5 to be the last of ten; losing the highlight then returns to the top,
    // and row 9 still fits without scrolling.
    struct Case {
        int32_t highlighted, first;
    } cases[] = { { 3, 0 }, { 14, 5 }, { -1, 0 }, { 9, 0 }, { 10, 1 } };
    for (const Case& c : cases) {
        model->highlighted = c.highlighted;
        tick();
        EXPECT_EQ(table->getFirstVisibleRow(), c.first) << c.highlighted;
    }
    model->highlighted = 14;
    tick();
    const auto cells = texts();
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[0].text, "rank5");
    EXPECT_EQ(cells[29].text, "score14");
    // Row 14 is the tenth in view, so its y is 9 * 10 = 90.
    EXPECT_EQ(cells[29].at, Vec2(240, 90));
}

TEST_F(TableTest, FewRowsLeaveTheRestEmptyAndANegativeScrollDrawsFromTheTop)
{
    model->rows = 4;
    tick();
    EXPECT_EQ(texts().size(), 12u);
    // Drawn without another tick, so drawing itself has to cope with the negative row.
    table->setFirstVisibleRow(-3);
    const auto cells = texts();
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[0].text, "rank0");
}

TEST_F(TableTest, ANotReadyModelShowsItsStatusInTheMiddle)
{
    model->ready = false;
    // A highlight that would scroll a ready model to row 5 has no effect here.
    model->highlighted = 14;
    tick();
    EXPECT_EQ(table->getFirstVisibleRow(), 0);
    const auto cells = texts();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].text, "Loading...");
    // The middle of the table, which is 240 wide and 100 high.
    EXPECT_EQ(cells[0].at, Vec2(120, 50));
}

TEST_F(TableTest, WithoutAModelPlaceholdersFillTheGrid)
{
    // The row count is 0 without a model, yet all ten visible rows are filled; the placeholder
    // names the row first, then the column.
    table->setModel(nullptr);
    EXPECT_EQ(table->getRowCount(), 0);
    tick();
    const auto cells = texts();
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[0].text, "Data(0,0)");
    EXPECT_EQ(cells[1].text, "Data(0,1)");
    EXPECT_EQ(cells[3].text, "Data(1,0)");
    EXPECT_EQ(cells[3].at, Vec2(0, 10));
}

TEST_F(TableTest, TheHighlightedRowGetsTheSelectionColours)
{
    table->setSelectionBackgroundColor(engine::Color(0, 0, 1, 1));
    table->setSelectionTextColor(engine::Color(1, 1, 0, 1));
    table->setTextColor(engine::Color(0, 1, 0, 1));
    model->highlighted = 2;
    tick();
    const auto cells = texts();
    // Cell 6 is the first of row 2, as each row has three cells.
    EXPECT_EQ(cells[6].color, engine::Color(1, 1, 0, 1));
    EXPECT_EQ(cells[0].color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(cells[0].colorMode, engine::ColorMode::Multiply);
}

// A model that shrinks below the first row in view scrolls the table back, though its highlighted row is the
// same.
TEST_F(TableTest, AModelThatShrinksBelowTheFirstVisibleRowScrollsBackToTheTop)
{
    tick();
    table->setFirstVisibleRow(8);
    tick();
    EXPECT_EQ(table->getFirstVisibleRow(), 8) << "the scroll holds while its rows exist";
    // Row 8 no longer exists, and all five remaining rows fit in view, giving 15 cells.
    model->rows = 5;
    tick();
    EXPECT_EQ(table->getFirstVisibleRow(), 0);
    const auto cells = texts();
    ASSERT_EQ(cells.size(), 15u);
    EXPECT_EQ(cells[0].text, "rank0");
}

} // namespace
