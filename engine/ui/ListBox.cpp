/*
 * Draws the rows of a list model from the top down and tracks the hovered and the selected one. A
 * new size, a new model or a model change only marks the bounds dirty, since counts and texts are
 * read from the model whenever they are needed. Pointer events go through rowAtPoint, which
 * answers -1 for no row.
 */
#include "engine/ui/ListBox.h"

#include <cmath>
#include <cstdint>

#include "engine/graphics/Font.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

ListBox::ListBox()
{
    setOwnFlags(Visible | Input);
}

ListBox::~ListBox() = default;

void ListBox::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
    addFlags(BoundsDirty);
}

void ListBox::setModel(ListModel* model)
{
    m_model = model;
    if (model)
        model->changed.connect(this, &ListBox::onModelChanged);
    addFlags(BoundsDirty);
}

void ListBox::onModelChanged()
{
    addFlags(BoundsDirty);
}

int32_t ListBox::getRowCount()
{
    return m_model ? m_model->getCount() : 0;
}

float ListBox::rowHeight() const
{
    const Font* font = getFont();
    // The fallback of 1 keeps the divisions by this height finite.
    return font && font->getHeight() > 0 ? static_cast<float>(font->getHeight()) : 1.0f;
}

int32_t ListBox::getVisibleRowCount()
{
    const float rows = m_height / rowHeight();
    // The negated test also catches NaN. A height of 100 with rows of 16 gives 6.25, so 6 whole
    // rows count.
    if (!(rows > 0.0f))
        return 0;
    return rows >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(rows);
}

int32_t ListBox::rowAtPoint(const Vec2& point)
{
    const float y = point.y - m_position.y;
    // Only y is tested, in the same space as m_position. With rows of 16, a y of 40 gives 2.5 and
    // so row 2.
    if (!(y >= 0.0f) || !(y < m_bounds.height()) || !m_model)
        return -1;
    const float row = y / rowHeight();
    if (!(row < static_cast<float>(m_model->getCount())))
        return -1;
    return static_cast<int32_t>(row);
}

void ListBox::mouseMove(MouseEvent& event)
{
    m_hovered = rowAtPoint(event.point);
}

void ListBox::mouseLeave(MouseEvent&)
{
    m_hovered = -1;
}

void ListBox::leftButtonDown(MouseEvent& event)
{
    const int32_t row = rowAtPoint(event.point);
    // A click on the selected row fires nothing. A click below the last row clears the selection
    // to -1, also without a signal.
    if (row == m_selected)
        return;
    m_selected = row;
    if (row >= 0)
        selectionChanged.fire(row);
}

void ListBox::recalcBounds()
{
    m_bounds.set(m_position.x, m_position.y, m_position.x + m_width, m_position.y + m_height);
    removeFlags(BoundsDirty);
}

void ListBox::draw(RenderContext& context)
{
    context.setColor(m_backgroundColor);
    context.fillRectSize(m_bounds.width(), m_bounds.height());
    const Font* font = context.getFont();
    const float h = font ? static_cast<float>(font->getHeight()) : 0.0f;
    const int32_t n = getRowCount();
    const int32_t width = static_cast<int32_t>(m_bounds.width());
    float y = 0.0f;
    for (int32_t i = 0; i < n; ++i, y += h) {
        const Color* text;
        // The selection bar has to be filled before its text is drawn over it. Hovering only
        // changes the text colour.
        if (i == m_selected) {
            context.setColor(m_selectionColor);
            context.setColorMode(ColorMode::None);
            context.fillRect(Rect(0, static_cast<int32_t>(y), width, static_cast<int32_t>(y + h)));
            text = i == m_hovered ? &m_selectionHighlightColor : &m_selectionTextColor;
        } else {
            text = i == m_hovered ? &m_highlightColor : &m_textColor;
        }
        context.setColor(*text);
        context.setColorMode(ColorMode::Multiply);
        context.setTextAlignX(0);
        context.drawText(m_model->getText(i).c_str(), static_cast<float>(m_indent), y);
    }
}

} // namespace engine
