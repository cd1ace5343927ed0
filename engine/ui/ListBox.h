#pragma once
// A one-column text list: one row per entry of a list model, the row under the pointer highlighted, a row
// selected by a click and reported through a signal. It does not scroll.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Component.h"

namespace engine {

class ListModel : public Object {
public:
    Signal<> changed;

    virtual int32_t getCount() = 0;
    virtual std::string getText(int32_t index) = 0;
};

class ListBox : public Component {
public:
    ListBox();
    ~ListBox() override;

    void draw(RenderContext& context) override;
    void recalcBounds() override;
    void leftButtonDown(MouseEvent& event) override;
    void mouseMove(MouseEvent& event) override;
    void mouseLeave(MouseEvent& event) override;

    void setSize(float width, float height);
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    const Color& getBackgroundColor() const { return m_backgroundColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    const Color& getTextColor() const { return m_textColor; }
    void setHighlightColor(const Color& color) { m_highlightColor = color; }
    const Color& getHighlightColor() const { return m_highlightColor; }
    void setSelectionColor(const Color& color) { m_selectionColor = color; }
    const Color& getSelectionColor() const { return m_selectionColor; }
    void setSelectionTextColor(const Color& color) { m_selectionTextColor = color; }
    void setSelectionHighlightColor(const Color& color) { m_selectionHighlightColor = color; }
    void setIndent(int32_t pixels) { m_indent = pixels; }
    // A null model empties the list.
    void setModel(ListModel* model);
    void onModelChanged();
    int32_t getRowCount();
    int32_t getVisibleRowCount();
    void setSelectedIndex(int32_t row) { m_selected = row; }
    int32_t getSelectedIndex() const { return m_selected; }
    int32_t getHoveredIndex() const { return m_hovered; }
    int32_t rowAtPoint(const Vec2& point);

    Signal<int32_t> selectionChanged;

private:
    // The list's own font height; no font, or one without height, counts 1 pixel a row.
    float rowHeight() const;

    float m_width = 0.0f;
    float m_height = 0.0f;
    Color m_backgroundColor { 0.0f, 0.0f, 0.0f, 1.0f };
    Color m_textColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_highlightColor { 1.0f, 1.0f, 0.0f, 1.0f };
    Color m_selectionColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_selectionTextColor { 0.0f, 0.0f, 0.0f, 1.0f };
    Color m_selectionHighlightColor { 0.0f, 0.0f, 1.0f, 1.0f };
    int32_t m_indent = 0;
    Ref<ListModel> m_model;
    int32_t m_hovered = -1;
    int32_t m_selected = -1;
};

} // namespace engine
