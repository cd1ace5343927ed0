/*
 * Shows one drill animation per heading, optionally cut to a rectangle. init() fills a selector
 * with the animations, setDirection() switches between them and starts the chosen one, and draw()
 * applies the clip. Until init() has run there is no selector, and the setters for direction and
 * offset do nothing.
 */
#include "game/creatures/DrillView.h"

#include "engine/graphics/RenderContext.h"
#include "game/world/Maze.h"

namespace game {

void DrillView::init(Theme*)
{
    m_clipOn = false;
    // A repeated init() replaces the old selector instead of stacking a second one on top.
    if (m_selector)
        removeChild(m_selector.get());
    m_selector = new engine::Selector();
    addChild(m_selector.get());
    // The child index is used as the direction index, so the prefixes must stand in that order.
    for (const char* prefix : kFramePrefixes) {
        engine::Ref<engine::AnimImage> drill = new engine::AnimImage();
        drill->loadFrames(prefix, ".jpg", 0);
        drill->setFramePivot(1);
        m_selector->addChild(drill.get());
    }
    m_selector->select(directionIndex(Direction::South), 0.0f, true);
}

engine::AnimImage* DrillView::getShown() const
{
    if (!m_selector)
        return nullptr;
    const int32_t index = m_selector->getSelectedIndex();
    // Nothing may be selected, or the index may lie past the children; both give null.
    if (index < 0 || index >= m_selector->getCount())
        return nullptr;
    return dynamic_cast<engine::AnimImage*>(m_selector->getChild(static_cast<size_t>(index)));
}

void DrillView::setDirection(Direction direction)
{
    if (!m_selector || !isHeading(direction))
        return;
    // The outgoing animation is stopped before the selection changes, because afterwards
    // getShown() returns the new one.
    if (engine::AnimImage* shown = getShown())
        shown->stop();
    m_selector->select(directionIndex(direction), 0.0f, true);
    if (engine::AnimImage* drill = getShown()) {
        drill->setLooping(true);
        drill->setFrameRate(kFrameRate);
        drill->play();
    }
}

void DrillView::setOffset(const engine::Vec2& offset)
{
    if (m_selector)
        m_selector->setPosition(offset);
}

void DrillView::setClip(const engine::Rect& rect)
{
    m_clip = rect;
    m_clipOn = true;
}

void DrillView::draw(engine::RenderContext& context)
{
    if (!m_clipOn) {
        engine::Container::draw(context);
        return;
    }
    context.pushState();
    // Never wider than the clip already in force.
    engine::Rect clip;
    clip.setIntersection(m_clip, context.getClipRect());
    // When the two clips don't overlap nothing is drawn, but the saved state is still popped.
    if (!clip.isEmpty()) {
        context.setClipRect(clip);
        engine::Container::draw(context);
    }
    context.popState();
}

} // namespace game
