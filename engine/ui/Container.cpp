/*
 * Keeps an ordered list of children and draws, updates, hit tests and measures them. The
 * children's combined flags come from a count per bit, kept current as children link, unlink or
 * change flags. When a link changes other than through this container's own operations, the counts
 * become unsure and the list is read instead, until retrack can rebuild them. m_relinking marks
 * the container's own link changes, and m_slot caches a child's index.
 */
#include "engine/ui/Container.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

Container::~Container()
{
    // Derived parts are already gone, so the onChildRemoved calls made from here do not reach an
    // override.
    clearEffects();
    removeAllChildren();
}

bool Container::hasChild(const Component* child) const
{
    // While the counts are trusted, the child's parent pointer answers without a search.
    if (!m_unsure)
        return child && child->m_parent == this;
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

size_t Container::indexOf(const Component* child)
{
    if (!child)
        return kNotListed;
    const size_t count = m_children.size();
    if (child->m_slot < count && m_children[child->m_slot] == child)
        return child->m_slot;
    // Numbers only the stale tail. After index 3 of ten children is erased, m_numbered is 3 and
    // slots 3 to 8 are rewritten.
    for (; m_numbered < count; ++m_numbered)
        m_children[m_numbered]->m_slot = m_numbered;
    if (child->m_slot < count && m_children[child->m_slot] == child)
        return child->m_slot;
    // Listed in two containers, a child carries the place the other one gave it.
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    return it == m_children.end() ? kNotListed : static_cast<size_t>(it - m_children.begin());
}

void Container::insertChild(size_t index, Component* child)
{
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    // The numbering is valid only up to the new child, as those behind it have shifted. If it did
    // not reach this far, indexOf fills in the slot later.
    if (m_numbered >= index) {
        child->m_slot = index;
        m_numbered = index + 1;
    }
    // Without this mark childLinked would take the link for a foreign one and distrust the counts.
    m_relinking = child;
    child->setParent(this);
    m_relinking = nullptr;
}

void Container::moveChild(size_t from, size_t to)
{
    const auto at = [this](size_t index) { return m_children.begin() + static_cast<std::ptrdiff_t>(index); };
    // Children between the two places shift by one: moving 0 to 2 in A, B, C, D gives B, C, A, D.
    // Both indices must be valid.
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        m_children[i]->m_slot = i;
}

void Container::releaseChildAt(size_t index, Component* child)
{
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    m_numbered = std::min(m_numbered, index);
    m_relinking = child;
    // May destroy the child, so the list entry is erased beforehand and the child is not touched
    // afterwards.
    child->clearParent(this);
    m_relinking = nullptr;
}

void Container::addChild(Component* child)
{
    if (!child || hasChild(child))
        return;
    insertChild(m_children.size(), child);
    // Linking has only counted the child's flags; this raises them in the container and its
    // ancestors.
    addFlags(child->getFlags());
    addFlags(BoundsDirty);
    onChildAdded(child);
}

void Container::removeChild(Component* child)
{
    if (indexOf(child) == kNotListed)
        return;
    onChildRemoved(child);
    // Looked up again because the hook may have changed the list.
    const size_t index = indexOf(child);
    if (index == kNotListed)
        return;
    releaseChildAt(index, child);
    recomputeFlags();
}

// The hook hears of each child before the child lets go of itself: a child held by nothing else is
// destroyed by clearParent, and the hook must still be able to look at it. Meanwhile the children are out
// of the list but still linked, so the counts are not trusted until the end.
void Container::removeAllChildren()
{
    std::vector<Component*> children;
    children.swap(m_children);
    m_numbered = 0;
    distrust();
    for (Component* child : children) {
        onChildRemoved(child);
        m_relinking = child;
        child->clearParent(this);
        m_relinking = nullptr;
    }
    retrack();
    recomputeFlags();
}

void Container::recomputeFlags()
{
    if (m_unsure)
        retrack();
    // Asks to clear every bit that is not its own; removeFlags then puts back those the children
    // still carry.
    removeFlags(~m_ownFlags);
    addFlags(BoundsDirty);
}

void Container::childLinked(Component* child)
{
    ++m_linked;
    childFlagsChanged(0, child->m_flags);
    if (child != m_relinking)
        distrust();
}

void Container::childUnlinked(Component* child)
{
    --m_linked;
    childFlagsChanged(child->m_flags, 0);
    if (child != m_relinking)
        distrust();
}

void Container::childFlagsChanged(uint32_t before, uint32_t after)
{
    // Visits only the bits that differ, dropping the lowest each round. From 5 to 6 the difference
    // is 3: bit 0 counts down and bit 1 counts up. m_childFlags changes only when a count leaves
    // or reaches zero.
    for (uint32_t changed = before ^ after; changed != 0; changed &= changed - 1) {
        const int bit = __builtin_ctz(changed);
        const uint32_t mask = 1u << bit;
        if (after & mask) {
            if (m_flagCounts[bit]++ == 0)
                m_childFlags |= mask;
        } else if (--m_flagCounts[bit] == 0) {
            m_childFlags &= ~mask;
        }
    }
}

void Container::distrust()
{
    // Counts the changes from trusted to unsure, not each call.
    if (!m_unsure)
        ++m_trackingBreaks;
    m_unsure = true;
}

void Container::retrack()
{
    // The counts can be rebuilt only when the links match the list exactly; otherwise they stay
    // unsure.
    if (m_linked != m_children.size())
        return;
    for (const Component* child : m_children) {
        if (child->m_parent != this)
            return;
    }
    std::fill(std::begin(m_flagCounts), std::end(m_flagCounts), 0);
    m_childFlags = 0;
    for (const Component* child : m_children)
        childFlagsChanged(0, child->m_flags);
    m_unsure = false;
}

uint32_t Container::childrenFlags()
{
    if (!m_unsure)
        return m_childFlags;
    uint32_t flags = 0;
    for (const Component* child : m_children)
        flags |= child->getFlags();
    // If this succeeds, the next call needs no walk.
    retrack();
    return flags;
}

void Container::setBaseBounds(float left, float top, float right, float bottom)
{
    m_baseBounds.set(left, top, right, bottom);
}

Component* Container::hitTest(uint32_t flags, Vec2& point)
{
    if (!testFlags(flags) || !containsPoint(point))
        return nullptr;
    // The bounds test above needs the parent's coordinates; the children need this container's.
    point -= m_position;
    const Vec2 saved = point;
    // Backwards, because draw paints later children over earlier ones.
    for (size_t i = m_children.size(); i-- > 0;) {
        // A child's hitTest may have shortened the list.
        if (i >= m_children.size())
            continue;
        if (Component* hit = m_children[i]->hitTest(flags, point))
            return hit;
        // A child that misses may still have moved the point.
        point = saved;
    }
    // m_flags also holds the children's bits, so only an own flag makes the container itself a
    // target.
    return testOwnFlags(flags) ? this : nullptr;
}

void Container::activate()
{
    // Indexed rather than iterated, so a child may change the list meanwhile.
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
    // too, so the pass ends once the list stops growing. A child with neither flag is passed over without
    // a reference taken on it: nothing runs that could let it go.
    while (i < m_children.size()) {
        if (!m_children[i]->testFlags(Update | Delete)) {
            ++i;
            continue;
        }
        // Keeps the child alive when its update or the removal below drops the last other
        // reference.
        Ref<Component> child = m_children[i];
        child->update(event);
        if (i >= m_children.size() || m_children[i] != child.get()) {
            // The child's update changed the list by other means than Delete: go on after it, or from the
            // same place when it is gone.
            const size_t at = indexOf(child.get());
            if (at == kNotListed)
                continue;
            i = at;
        }
        // Tests the own flags, since a container's m_flags also show a Delete set on a descendant,
        // which must not remove the container.
        if (child->testOwnFlags(Delete)) {
            // Cleared so that the child can be added again without being removed at the next
            // update.
            child->clearOwnFlags(Delete);
            onChildRemoved(child.get());
            releaseChildAt(i, child.get());
            recomputeFlags();
        } else {
            ++i;
        }
    }
    event.origin -= m_position;
}

void Container::recalcBounds()
{
    RectF bounds = m_baseBounds;
    for (size_t i = 0; i < m_children.size(); ++i) {
        Component* child = m_children[i];
        if (child->testFlags(BoundsDirty))
            child->recalcBounds();
        bounds.unite(child->getBounds());
    }
    // Scale comes before position: sides 0 and 10 with scale 2 and position 5 give 5 to 25. A
    // negative scale can swap the sides, which normalize puts right.
    bounds.scale(m_scale.x, m_scale.y);
    bounds.normalize();
    bounds.offset(m_position.x, m_position.y);
    // The assignment tells the parent only if the rectangle changed.
    m_bounds = bounds;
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
    const uint32_t before = m_flags;
    // Unlike the base version, this also keeps bits that a child still has: with Update on two
    // children, clearing it on one leaves it set here.
    m_flags = (m_flags & ~bits) | m_ownFlags | childrenFlags();
    if (m_parent) {
        m_parent->childFlagsChanged(before, m_flags);
        m_parent->removeFlags(bits);
    }
}

} // namespace engine
