/*
 * Shows a window of a model's rows and moves that window so that the highlighted row stays inside
 * it. update() takes the highlighted row from the model and works out the first visible row;
 * draw() reads both and paints from there. recalcBounds() turns the column widths into text
 * anchors and the bounds, and draw() depends on its results. Without a model, or with one that is
 * not ready, draw() fills the same area with placeholder cells or a status text.
 */
#include "engine/ui/Table.h"

#include <algorithm>
#include <cstdint>

#include "engine/graphics/Font.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

Table::Table()
{
    setOwnFlags(Visible | Update);
}

Table::~Table() = default;

int32_t Table::getRowCount()
{
    return m_model ? m_model->getRowCount() : 0;
}

void Table::setVisibleRowCount(int32_t rows)
{
    m_visibleRows = rows;
    addFlags(BoundsDirty);
}

// Null for an index out of range, which the setters treat as nothing to do. The pointer goes into
// the vector, so it must not be kept across addColumn().
TableColumn* Table::column(int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < m_columns.size()
        ? &m_columns[static_cast<size_t>(index)]
        : nullptr;
}

int32_t Table::addColumn()
{
    // The new column has width 0 and takes no room until setColumnWidth() is called.
    m_columns.emplace_back();
    addFlags(BoundsDirty);
    return static_cast<int32_t>(m_columns.size()) - 1;
}

void Table::setColumnName(int32_t index, const std::string& name)
{
    if (TableColumn* c = column(index))
        c->name = name;
}

void Table::setColumnWidth(int32_t index, int32_t width)
{
    if (TableColumn* c = column(index)) {
        c->width = width;
        addFlags(BoundsDirty);
    }
}

void Table::setColumnAlignment(int32_t index, int32_t alignment)
{
    if (TableColumn* c = column(index))
        c->alignment = alignment;
}

void Table::update(FrameEvent&)
{
    if (!m_model || !m_model->isReady())
        return;
    const int32_t m = m_model->getHighlightedRow();
    // The second test catches a model that has shrunk: the highlight may be unchanged while the
    // first visible row now lies past the end.
    if (m == m_highlightedRow && m_firstVisibleRow < m_model->getRowCount())
        return;
    m_highlightedRow = m;
    // The highlighted row becomes the last one shown when it does not fit on the first page: with
    // 10 visible rows, row 12 gives first row 3, so rows 3 to 12 show.
    m_firstVisibleRow = m < m_visibleRows ? 0 : m - m_visibleRows + 1;
}

void Table::recalcBounds()
{
    float s = 0.0f;
    for (TableColumn& c : m_columns) {
        const float width = static_cast<float>(c.width);
        // x is the point the text is aligned about, not the left edge. After a column 100 wide, a
        // centred column 60 wide gets x = 130.
        if (c.alignment == 0)
            c.x = s;
        else if (c.alignment == 1)
            c.x = s + width * 0.5f;
        else if (c.alignment == 2)
            c.x = s + width;
        s += width;
    }
    const Font* font = getFont();
    const float h = font ? static_cast<float>(font->getHeight()) : 10.0f;
    m_bounds.set(
        m_position.x, m_position.y, m_position.x + s, m_position.y + h * static_cast<float>(m_visibleRows));
    removeFlags(BoundsDirty);
}

void Table::draw(RenderContext& context)
{
    context.pushState();
    context.setColor(m_backgroundColor);
    context.fillRectSize(m_bounds.width(), m_bounds.height());
    context.popState();
    const Font* font = context.getFont();
    const float h = font ? static_cast<float>(font->getHeight()) : 0.0f;
    const int32_t width = static_cast<int32_t>(m_bounds.width());
    if (m_model && m_model->isReady()) {
        const int32_t count = m_model->getRowCount();
        // A first row past the end gives an empty loop and a negative one starts at 0.
        const int32_t first = std::max(0, std::min(m_firstVisibleRow, count));
        // The sum is made in 64 bits, so a huge visible row count cannot overflow before the
        // minimum cuts it to the row count.
        const int32_t end = static_cast<int32_t>(
            std::min<int64_t>(count, static_cast<int64_t>(first) + std::max(m_visibleRows, 0)));
        float y = 0.0f;
        for (int32_t r = first; r < end; ++r, y += h) {
            if (r == m_highlightedRow) {
                context.setColor(m_selectionBackgroundColor);
                context.setColorMode(ColorMode::None);
                context.fillRect(Rect(0, static_cast<int32_t>(y), width, static_cast<int32_t>(y + h)));
                context.setColor(m_selectionTextColor);
            } else {
                context.setColor(m_textColor);
            }
            // Set again for each row, because the highlight bar switches the mode to None and the
            // cell text needs Multiply.
            context.setColorMode(ColorMode::Multiply);
            for (const TableColumn& c : m_columns) {
                context.setTextAlignX(static_cast<uint32_t>(c.alignment));
                context.drawText(m_model->getCellText(r, c).c_str(), c.x, y);
            }
        }
    } else if (m_model) {
        context.setColor(m_textColor);
        context.setColorMode(ColorMode::Multiply);
        context.setTextAlignX(1);
        context.setTextAlignY(1);
        context.drawText(m_model->getStatusText().c_str(), m_bounds.width() * 0.5f, m_bounds.height() * 0.5f);
    } else {
        float y = 0.0f;
        // Placeholder cells such as "Data(0,1)" make the column layout visible before a model is
        // set.
        for (int32_t i = 0; i < m_visibleRows; ++i, y += h) {
            for (size_t j = 0; j < m_columns.size(); ++j) {
                const TableColumn& c = m_columns[j];
                context.setTextAlignX(static_cast<uint32_t>(c.alignment));
                const std::string text = "Data(" + std::to_string(i) + "," + std::to_string(j) + ")";
                context.drawText(text.c_str(), c.x, y);
            }
        }
    }
}

} // namespace engine
