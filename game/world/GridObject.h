#pragma once
// The base of everything placed on the maze: its cell, its collision shape, the level it was made for and
// the level that runs it, the screen it is shown on and the dead flag with which it leaves play. Each
// class describes itself by a class record (name, create function, kind) through which the play
// controller files it.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "game/world/CollisionShape.h"
#include "game/world/Direction.h"
#include "game/world/FollowerColor.h"
#include "game/world/Medal.h"

namespace engine {
class XmlWriter;
}

namespace game {

class GameScreen;
enum class ScreenLayer : int32_t;
class GridObject;
class Level;
class PlayEvents;

// How the play controller files an object.
enum class ObjectKind : int32_t {
    None = -1,
    Hero = 0,
    PlayerSpawner = 1,
    Follower = 2,
    SpecialFollower = 3,
    Home = 4,
    Monster = 5,
    MonsterSpawner = 6,
    CageSpawner = 7,
    Device = 8,
    ColorChanger = 9,
    Projectile = 10,
    WarpHole = 11,
};

// The static description of one grid-object class; built once, never changed.
struct ClassRecord {
    using CreateFunction = GridObject* (*)(Level* owner);

    std::string name;
    CreateFunction create = nullptr;
    ObjectKind kind = ObjectKind::None;
};

class GridObject : public virtual engine::Object {
public:
    // The owner is the level being loaded, edited or played; it outlives its objects, which it holds, so
    // the object keeps it without a counted reference (as it does the running level).
    explicit GridObject(Level* owner = nullptr);
    ~GridObject() override;

    // The record of a class that files nowhere; every real class returns its own.
    virtual const ClassRecord& getClassRecord() const;
    virtual const ClassRecord& getKindRecord() const { return getClassRecord(); }
    virtual void update(engine::FrameEvent&) { }
    virtual void attachEditorView(GameScreen* screen);
    virtual void attachGameView(GameScreen* screen);
    virtual void detachEditorView() { }
    virtual void detachGameView() { }
    virtual void setCell(const engine::Point& cell) { m_cell = cell; }
    virtual engine::Point getCell() const { return m_cell; }
    virtual void writeXml(engine::XmlWriter&) { }
    virtual CollisionShape* getShape() const { return m_shape.get(); }
    // True when both objects have shapes and they overlap.
    virtual bool collidesWith(const GridObject& other) const;
    // A new attribute set of the object's editable parameters, or null when it has none.
    virtual std::unique_ptr<engine::AttributeSet> getParams() const;
    // The object's own level-file attributes (and the editor's values); the base has none.
    virtual void readXml(const engine::AttributeSet&) { }
    // Starts the object in the running level.
    virtual void setLevel(Level* level) { m_level = level; }
    virtual bool isDead() const { return m_dead; }

    Level* getOwner() const { return m_owner; }
    Level* getLevel() const { return m_level; }
    // The play running the object's level; null before the object is started or outside play.
    PlayEvents* getPlayEvents() const;
    GameScreen* getScreen() const { return m_screen.get(); }
    void setDead(bool dead = true) { m_dead = dead; }

protected:
    engine::Point m_cell { -1, -1 };
    Level* m_owner = nullptr;
    engine::Ref<CollisionShape> m_shape;
    engine::Ref<GameScreen> m_screen;
    Level* m_level = nullptr;
    bool m_dead = false;
};

// The shared name tables, indexed by number.
const char* directionName(Direction direction);
const char* colorName(FollowerColor color);
engine::Color colorValue(FollowerColor color);
const char* medalName(Medal medal);

constexpr const char* kLevelHeaderPrefix = "Level:";

} // namespace game
