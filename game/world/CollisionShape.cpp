/*
 * Tests circles and squares for overlap and draws their outlines. collides asks the other shape to
 * test against this one, so two virtual calls settle both types without a cast; the mixed case is
 * worked out in BoxShape alone.
 */
#include "game/world/CollisionShape.h"

#include <algorithm>

#include "engine/graphics/RenderContext.h"

namespace game {

namespace {

// The caller must end with popState to match the push here.
void beginDebugOutline(engine::RenderContext& context)
{
    context.pushState();
    context.setColorRGB(1.0f, 1.0f, 1.0f);
    context.setAlpha(1.0f);
}

} // namespace

bool CircleShape::overlapsBox(const BoxShape& box) const
{
    return box.overlapsCircle(*this);
}

bool CircleShape::overlapsCircle(const CircleShape& circle) const
{
    const engine::Vec2 delta = circle.getPosition() - m_position;
    return circle.m_radius + m_radius > delta.length();
}

bool CircleShape::collides(const CollisionShape& other) const
{
    return other.overlapsCircle(*this);
}

void CircleShape::drawDebug(engine::RenderContext& context) const
{
    beginDebugOutline(context);
    context.drawCircle(m_position, m_radius);
    context.popState();
}

void BoxShape::setPosition(const engine::Vec2& position)
{
    CollisionShape::setPosition(position);
    // Read before the edges move, or the width would mix old and new ones.
    const float side = m_rect.width();
    m_rect.left = position.x - m_halfSize;
    m_rect.top = position.y - m_halfSize;
    m_rect.right = m_rect.left + side;
    m_rect.bottom = m_rect.top + side;
}

bool BoxShape::overlapsBox(const BoxShape& box) const
{
    return box.getRect().intersects(m_rect);
}

bool BoxShape::overlapsCircle(const CircleShape& circle) const
{
    const engine::Vec2 centre = circle.getPosition();
    // The point of the square nearest the centre. For a square from 0 to 10 and a centre at (13,
    // 14) it is (10, 10), a squared distance of 25, so a radius of 5 misses and 6 hits.
    const engine::Vec2 clamped(std::max(m_rect.left, std::min(centre.x, m_rect.right)),
        std::max(m_rect.top, std::min(centre.y, m_rect.bottom)));
    return (centre - clamped).lengthSquared() < circle.getRadiusSquared();
}

bool BoxShape::collides(const CollisionShape& other) const
{
    return other.overlapsBox(*this);
}

void BoxShape::drawDebug(engine::RenderContext& context) const
{
    beginDebugOutline(context);
    context.translate(m_rect.left, m_rect.top);
    context.drawRectSize(2.0f * m_halfSize, 2.0f * m_halfSize);
    context.popState();
}

} // namespace game
