#pragma once
// A component that owns an ordered list of children and passes drawing, updating, hit testing, activation
// and bounds down to them. Children ask for their own removal with the Delete flag; the parent takes them
// out during its next update pass.

#include <vector>

#include "engine/ui/Component.h"

namespace engine {

class Container : public Component {
public:
    Container() = default;
    ~Container() override;

    std::string getTypeName() override { return "Container"; }
    Component* hitTest(uint32_t flags, Vec2& point) override;
    void activate() override;
    void deactivate() override;
    void draw(RenderContext& context) override;
    void update(FrameEvent& event) override;
    void recalcBounds() override;
    void debugDump(int32_t depth) override;
    void removeFlags(uint32_t bits) override;

    virtual void removeChild(Component* child);
    virtual void onChildAdded(Component*) { }
    // Told before the child is let go, so it may still be used.
    virtual void onChildRemoved(Component*) { }
    virtual void setBaseBounds(float left, float top, float right, float bottom);
    virtual void addChild(Component* child);
    virtual void removeAllChildren();

    size_t getChildCount() const { return m_children.size(); }
    Component* getChild(size_t index) const
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    bool hasChild(const Component* child) const;

protected:
    // Recomputes the flags from the own flags and the children after a removal.
    void recomputeFlags();

    std::vector<Component*> m_children;
    RectF m_baseBounds { 0.0f, 0.0f, 0.0f, 0.0f };
};

} // namespace engine
