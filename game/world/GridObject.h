#pragma once
// The base of everything placed on the maze: its cell and its collision shape. The object classes of the
// game derive from it and add their own behaviour.

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/world/CollisionShape.h"

namespace engine {
class AttributeSet;
}

namespace game {

class GridObject : public virtual engine::Object {
public:
    ~GridObject() override = default;

    virtual void setCell(const engine::Point& cell) { m_cell = cell; }
    virtual engine::Point getCell() const { return m_cell; }
    virtual CollisionShape* getShape() const { return m_shape.get(); }
    // True when both objects have shapes and they overlap.
    virtual bool collidesWith(const GridObject& other) const;
    // The object's own level-file attributes; the base has none.
    virtual void readXml(const engine::AttributeSet&) { }
    virtual void detachEditorView() { }
    virtual void detachGameView() { }

protected:
    engine::Point m_cell { -1, -1 };
    engine::Ref<CollisionShape> m_shape;
};

} // namespace game
