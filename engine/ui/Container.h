#pragma once
// A component that owns an ordered list of children and passes drawing, updating, hit testing, activation
// and bounds down to them. Children ask for their own removal with the Delete flag; the parent takes them
// out during its next update pass.
//
// The flags of the subtree are kept per bit as counts over the children linked to this container, so a
// child that loses a bit costs no walk over its siblings; each child also carries its place in the list.
// Both are checked before they are trusted: while the list and the links disagree (a component listed in two
// containers, a subclass that edits the list itself) the container reads its children as they are.

#include <cstddef>
#include <vector>

#include "engine/ui/Component.h"

namespace engine {

class Container : public Component {
public:
    static constexpr size_t kNotListed = static_cast<size_t>(-1);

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
    // Told when the bounds of a linked child changed.
    virtual void onChildBoundsChanged(Component*) { }

    size_t getChildCount() const { return m_children.size(); }
    Component* getChild(size_t index) const
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    bool hasChild(const Component* child) const;
    // The child's index in the list, kNotListed when it is not there.
    size_t indexOf(const Component* child);

protected:
    // Recomputes the flags from the own flags and the children after a removal.
    void recomputeFlags();
    // Lists the child at the index and links it to this container (its parent, its flags counted).
    void insertChild(size_t index, Component* child);
    // Moves the child at one index to another, the children between shifting by one.
    void moveChild(size_t from, size_t to);
    // False while the list and the links may disagree; every such spell counts in trackingBreaks, so a
    // subclass that keeps an index over the children knows when to read them again.
    bool isTracking() const { return !m_unsure; }
    uint32_t trackingBreaks() const { return m_trackingBreaks; }

    std::vector<Component*> m_children;
    RectF m_baseBounds { 0.0f, 0.0f, 0.0f, 0.0f };

private:
    friend class Component;

    void childLinked(Component* child);
    void childUnlinked(Component* child);
    void childFlagsChanged(uint32_t before, uint32_t after);
    // The OR of the children's flags.
    uint32_t childrenFlags();
    void distrust();
    // Trusts the counts again when every listed child is linked here and no other is: recounts them.
    void retrack();
    // Takes the child out of the list at the index and gives back its link.
    void releaseChildAt(size_t index, Component* child);

    // Per flag bit, the linked children that have it.
    int32_t m_flagCounts[32] = {};
    // The bits whose count is not zero.
    uint32_t m_childFlags = 0;
    size_t m_linked = 0;
    // Children before this index carry their true place.
    size_t m_numbered = 0;
    // The child this container is linking or unlinking itself; any other link change is a stranger's.
    const Component* m_relinking = nullptr;
    bool m_unsure = false;
    uint32_t m_trackingBreaks = 0;
};

} // namespace engine
