/*
 * Draws one chosen child and moves to another either at once or by a timed alpha fade. select
 * records the target and the time, update counts the time down and then makes the target the
 * selection, and draw shows the target over the selection meanwhile. An index may outlive the
 * child it names, so lookups go through childAt, which gives null when it is out of range.
 */
#include "engine/ui/Selector.h"

#include <cmath>

#include "engine/graphics/RenderContext.h"

namespace engine {

Selector::Selector()
{
    setOwnFlags(Visible | Update);
}

Selector::~Selector() = default;

Component* Selector::childAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_children.size()
        ? m_children[static_cast<size_t>(index)]
        : nullptr;
}

Component* Selector::getSelected()
{
    return childAt(m_selected);
}

// A fade toward an index that names no child would later make it the selection and touch a child that is
// not there; it is taken as an immediate selection instead.
void Selector::select(int32_t index, float time, bool fadeInNext)
{
    if (time == 0.0f || !childAt(index)) {
        m_selected = index;
        addFlags(BoundsDirty);
        return;
    }
    m_duration = m_remaining = time;
    m_fadeInNext = fadeInNext;
    // A fade started during another first takes the earlier target as the selection: with 0 fading
    // to 1, selecting 2 leaves 1 selected and fades toward 2.
    if (m_next >= 0)
        m_selected = m_next;
    m_next = index;
}

void Selector::update(FrameEvent& event)
{
    Container::update(event);
    if (m_duration == 0.0f)
        return;
    m_remaining -= event.elapsed;
    if (m_remaining <= 0.0f) {
        m_remaining = m_duration = 0.0f;
        m_selected = m_next;
        m_next = -1;
        if (Component* selected = childAt(m_selected))
            selected->setAlpha(1.0f);
        addFlags(BoundsDirty);
        return;
    }
    // Falls from 1 to 0: when 0.5 of a time of 2 has passed it is 0.75, so the next child gets
    // alpha 0.25, or the selected one 0.75.
    const float t = m_remaining / m_duration;
    if (m_fadeInNext) {
        if (Component* next = childAt(m_next))
            next->setAlpha(1.0f - t);
    } else if (Component* selected = childAt(m_selected)) {
        selected->setAlpha(t);
    }
}

void Selector::drawChild(RenderContext& context, Component* child)
{
    context.pushState();
    child->applyRenderState(context);
    child->draw(context);
    context.popState();
}

void Selector::draw(RenderContext& context)
{
    if (!isVisible())
        return;
    const int32_t count = getCount();
    // Children may have gone since the selection was made; with none left this gives -1, which
    // childAt turns into null.
    if (m_selected >= count)
        m_selected = count - 1;
    if (Component* selected = childAt(m_selected))
        drawChild(context, selected);
    if (Component* next = childAt(m_next))
        drawChild(context, next);
}

void Selector::recalcBounds()
{
    Component* selected = getSelected();
    if (!selected) {
        Container::recalcBounds();
        return;
    }
    if (selected->testFlags(BoundsDirty))
        selected->recalcBounds();
    m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
    m_bounds.unite(selected->getBounds());
    m_bounds.scale(std::fabs(m_scale.x), std::fabs(m_scale.y));
    m_bounds.offset(m_position.x, m_position.y);
    removeFlags(BoundsDirty);
}

} // namespace engine
