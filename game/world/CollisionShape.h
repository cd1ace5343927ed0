#pragma once
// The shapes with which grid objects and creatures test whether they touch: a circle or an axis-aligned
// square placed at the owner's pixel position. Two shapes are tested through double dispatch.

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace engine {
class RenderContext;
}

namespace game {

class BoxShape;
class CircleShape;

class CollisionShape : public virtual engine::Object {
public:
    ~CollisionShape() override = default;

    virtual void setPosition(const engine::Vec2& position) { m_position = position; }
    virtual engine::Vec2 getPosition() const { return m_position; }
    virtual bool overlapsBox(const BoxShape& box) const = 0;
    virtual bool overlapsCircle(const CircleShape& circle) const = 0;
    virtual bool collides(const CollisionShape& other) const = 0;
    // The outline in white, for the game screen's debug layer.
    virtual void drawDebug(engine::RenderContext& context) const = 0;

protected:
    engine::Vec2 m_position { 0.0f, 0.0f };
};

class CircleShape : public CollisionShape {
public:
    explicit CircleShape(float radius)
        : m_radius(radius)
        , m_radiusSquared(radius * radius)
    {
    }

    bool overlapsBox(const BoxShape& box) const override;
    bool overlapsCircle(const CircleShape& circle) const override;
    bool collides(const CollisionShape& other) const override;
    void drawDebug(engine::RenderContext& context) const override;

    float getRadiusSquared() const { return m_radiusSquared; }

private:
    float m_radius;
    float m_radiusSquared;
};

class BoxShape : public CollisionShape {
public:
    // The rect starts at (0, 0, side, side) and follows the position from the first setPosition on.
    explicit BoxShape(float side)
        : m_rect(0.0f, 0.0f, side, side)
        , m_halfSize(side * 0.5f)
    {
    }

    void setPosition(const engine::Vec2& position) override;
    bool overlapsBox(const BoxShape& box) const override;
    bool overlapsCircle(const CircleShape& circle) const override;
    bool collides(const CollisionShape& other) const override;
    void drawDebug(engine::RenderContext& context) const override;
    virtual engine::RectF getRect() const { return m_rect; }

    float getHalfSize() const { return m_halfSize; }

private:
    engine::RectF m_rect;
    float m_halfSize;
};

} // namespace game
