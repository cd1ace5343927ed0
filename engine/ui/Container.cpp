#include "engine/ui/Container.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

Container::~Container()
{
    clearEffects();
    removeAllChildren();
}

bool Container::hasChild(const Component* child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

void Container::addChild(Component* child)
{
    if (!child || hasChild(child))
        return;
    m_children.push_back(child);
    addFlags(child->getFlags());
    addFlags(BoundsDirty);
    child->setParent(this);
    onChildAdded(child);
}

void Container::removeChild(Component* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    onChildRemoved(child);
    it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    child->clearParent(this);
    recomputeFlags();
}

// The hook hears of each child before the child lets go of itself: a child held by nothing else is
// destroyed by clearParent, and the hook must still be able to look at it.
void Container::removeAllChildren()
{
    std::vector<Component*> children;
    children.swap(m_children);
    for (Component* child : children) {
        onChildRemoved(child);
        child->clearParent(this);
    }
    recomputeFlags();
}

void Container::recomputeFlags()
{
    removeFlags(~m_ownFlags);
    addFlags(BoundsDirty);
}

void Container::setBaseBounds(float left, float top, float right, float bottom)
{
    m_baseBounds.set(left, top, right, bottom);
}

Component* Container::hitTest(uint32_t flags, Vec2& point)
{
    if (!testFlags(flags) || !containsPoint(point))
        return nullptr;
    point -= m_position;
    const Vec2 saved = point;
    for (size_t i = m_children.size(); i-- > 0;) {
        if (i >= m_children.size())
            continue;
        if (Component* hit = m_children[i]->hitTest(flags, point))
            return hit;
        point = saved;
    }
    return testOwnFlags(flags) ? this : nullptr;
}

void Container::activate()
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->activate();
}

void Container::deactivate()
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->deactivate();
}

void Container::draw(RenderContext& context)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        Component* child = m_children[i];
        if (!child->testFlags(Visible))
            continue;
        context.pushState();
        child->applyRenderState(context);
        child->draw(context);
        context.popState();
    }
}

void Container::update(FrameEvent& event)
{
    Component::update(event);
    event.origin += m_position;
    size_t i = 0;
    // Every step either advances or removes a child, and children appended during the pass are visited
    // too, so the pass ends once the list stops growing.
    while (i < m_children.size()) {
        Ref<Component> child = m_children[i];
        if (child->testFlags(Update | Delete))
            child->update(event);
        if (i >= m_children.size() || m_children[i] != child.get()) {
            // The child's update changed the list by other means than Delete: go on after it, or from the
            // same place when it is gone.
            auto it = std::find(m_children.begin(), m_children.end(), child.get());
            if (it == m_children.end())
                continue;
            i = static_cast<size_t>(it - m_children.begin());
        }
        if (child->testOwnFlags(Delete)) {
            child->clearOwnFlags(Delete);
            onChildRemoved(child.get());
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            child->clearParent(this);
            recomputeFlags();
        } else {
            ++i;
        }
    }
    event.origin -= m_position;
}

void Container::recalcBounds()
{
    m_bounds = m_baseBounds;
    for (size_t i = 0; i < m_children.size(); ++i) {
        Component* child = m_children[i];
        if (child->testFlags(BoundsDirty))
            child->recalcBounds();
        m_bounds.unite(child->getBounds());
    }
    m_bounds.scale(m_scale.x, m_scale.y);
    m_bounds.normalize();
    m_bounds.offset(m_position.x, m_position.y);
    removeFlags(BoundsDirty);
}

void Container::debugDump(int32_t depth)
{
    Component::debugDump(depth);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->debugDump(depth + 1);
    if (App* app = getApp()) {
        const std::string line
            = std::string(static_cast<size_t>(std::max(depth, 0)), '\t') + "</" + getTypeName() + " >\n";
        app->log("%s", line.c_str());
    }
}

void Container::removeFlags(uint32_t bits)
{
    if ((m_flags & bits & ~m_ownFlags) == 0)
        return;
    m_flags = (m_flags & ~bits) | m_ownFlags;
    for (Component* child : m_children)
        m_flags |= child->getFlags();
    if (m_parent)
        m_parent->removeFlags(bits);
}

} // namespace engine
