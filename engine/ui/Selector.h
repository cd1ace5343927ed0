#pragma once
// A container that draws only its selected child and can switch to another child with a timed alpha fade.

#include "engine/ui/Container.h"

namespace engine {

class Selector : public Container {
public:
    Selector();
    ~Selector() override;

    std::string getTypeName() override { return "Selector"; }
    void draw(RenderContext& context) override;
    void update(FrameEvent& event) override;
    void recalcBounds() override;

    virtual void select(int32_t index, float time, bool fadeInNext);
    virtual int32_t getSelectedIndex() { return m_selected; }
    virtual Component* getSelected();
    virtual int32_t getCount() { return static_cast<int32_t>(m_children.size()); }

    int32_t getNextIndex() const { return m_next; }
    bool isFading() const { return m_duration != 0.0f; }

private:
    // The child at the index, or none when the index is out of range.
    Component* childAt(int32_t index) const;
    void drawChild(RenderContext& context, Component* child);

    int32_t m_selected = -1;
    int32_t m_next = -1;
    float m_remaining = 0.0f;
    float m_duration = 0.0f;
    bool m_fadeInNext = false;
};

} // namespace engine
