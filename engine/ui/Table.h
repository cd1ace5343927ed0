/*
 * Declares the table, its column record and the interface through which it reads its data. The
 * table keeps the columns and the scroll position, while row count, cell text and readiness stay
 * with the model and are asked for when they are needed. Of the model's answers only the
 * highlighted row is stored.
 */
#pragma once
// Rows of a table model in named columns of fixed widths, a fixed number at a time, scrolled by itself to
// keep the model's highlighted row in view; while the model is not ready it shows the model's status.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Component.h"

namespace engine {

struct TableColumn {
    std::string name;
    int32_t width = 0;
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    // Derived by recalcBounds() from the alignment and the widths of the columns before this one,
    // so a value written by hand lasts only until the next run.
    float x = 0.0f;
};

class TableModel : public Object {
public:
    // Table does not connect to this signal; it polls the model in update() instead.
    Signal<> changed;

    virtual int32_t getRowCount() = 0;
    // The whole column is passed, so a model can choose the cell by the column's name instead of
    // its position.
    virtual std::string getCellText(int32_t row, const TableColumn& column) = 0;
    // Table checks this before update() asks for the highlighted row and before draw() asks for
    // cells.
    virtual bool isReady() = 0;
    virtual std::string getStatusText() = 0;
    virtual int32_t getHighlightedRow() = 0;
};

class Table : public Component {
public:
    Table();
    ~Table() override;

    void draw(RenderContext& context) override;
    void update(FrameEvent& event) override;
    void recalcBounds() override;

    void setModel(TableModel* model) { m_model = model; }
    int32_t getRowCount();
    void setVisibleRowCount(int32_t rows);
    int32_t getVisibleRowCount() const { return m_visibleRows; }
    // Holds until the model's highlight changes or the row is no longer below the row count;
    // update() then computes it afresh.
    void setFirstVisibleRow(int32_t row) { m_firstVisibleRow = row; }
    int32_t getFirstVisibleRow() const { return m_firstVisibleRow; }
    int32_t getHighlightedRow() const { return m_highlightedRow; }
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    const Color& getBackgroundColor() const { return m_backgroundColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    const Color& getTextColor() const { return m_textColor; }
    void setSelectionBackgroundColor(const Color& color) { m_selectionBackgroundColor = color; }
    void setSelectionTextColor(const Color& color) { m_selectionTextColor = color; }
    int32_t addColumn();
    void setColumnName(int32_t index, const std::string& name);
    void setColumnWidth(int32_t index, int32_t width);
    void setColumnAlignment(int32_t index, int32_t alignment);
    const std::vector<TableColumn>& getColumns() const { return m_columns; }

private:
    TableColumn* column(int32_t index);

    Ref<TableModel> m_model;
    std::vector<TableColumn> m_columns;
    int32_t m_visibleRows = 0;
    int32_t m_firstVisibleRow = 0;
    // -1 matches no row, so no highlight bar is drawn until update() has read one from the model.
    int32_t m_highlightedRow = -1;
    Color m_backgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_textColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_selectionBackgroundColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_selectionTextColor { 1.0f, 1.0f, 1.0f, 1.0f };
};

} // namespace engine
