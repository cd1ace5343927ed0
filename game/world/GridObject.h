#pragma once
// The base of everything placed on the maze: its cell and its collision shape. The object classes of the
// game derive from it and add their own behaviour.

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/world/CollisionShape.h"

namespace game {

class GridObject : public virtual engine::Object {
public:
    ~GridObject() override = default;

    virtual void setCell(const engine::Point& cell) { m_cell = cell; }
    virtual engine::Point getCell() const { return m_cell; }
    virtual CollisionShape* getShape() const { return m_shape.get(); }
    // True when both objects have shapes and they overlap.
    virtual bool collidesWith(const GridObject& other) const;

protected:
    engine::Point m_cell { -1, -1 };
    engine::Ref<CollisionShape> m_shape;
};

} // namespace game
