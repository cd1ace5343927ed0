#pragma once
// Small components for the UI tests: a box of a given size and a probe that runs a function when updated.

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/RenderContext.h"
#include "engine/ui/Component.h"

namespace test {

// A leaf whose bounds are its size placed at its position; drawing fills its size.
class Box : public engine::Component {
public:
    Box(float width, float height, uint32_t ownFlags = Visible)
        : m_width(width)
        , m_height(height)
    {
        setOwnFlags(ownFlags);
        addFlags(BoundsDirty);
    }

    std::string getTypeName() override { return "Box"; }
    void draw(engine::RenderContext& context) override { context.fillRectSize(m_width, m_height); }
    void recalcBounds() override
    {
        m_bounds.set(m_position.x, m_position.y, m_position.x + m_width, m_position.y + m_height);
        removeFlags(BoundsDirty);
    }
    void update(engine::FrameEvent& event) override
    {
        Component::update(event);
        ++updates;
        if (onUpdate)
            onUpdate();
    }

    int updates = 0;
    std::function<void()> onUpdate;

private:
    float m_width, m_height;
};

inline engine::FrameEvent frame(float seconds)
{
    engine::FrameEvent event;
    event.elapsed = seconds;
    return event;
}

} // namespace test
