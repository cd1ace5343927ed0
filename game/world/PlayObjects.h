#pragma once
// The faces that the play controller's collision phase sees of the objects other than hero and chain:
// devices and pickups the hero touches, homes that take the chain, and projectiles that hit creatures.
// Their classes derive from these and add their own behaviour.

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Component.h"
#include "game/world/GridObject.h"

namespace game {

class Creature;
class HeroWimbit;
class PlayController;

class Device : public GridObject {
public:
    explicit Device(Level* owner)
        : GridObject(owner)
    {
    }

    // Called in every frame in which the device overlaps the hero.
    virtual void onHeroTouch(HeroWimbit* hero) = 0;
    // The view leaves its container at the container's next update.
    void detachEditorView() override { detachView(); }
    void detachGameView() override { detachView(); }

protected:
    void detachView();
    // Stores the cell and puts the view and the shape on its pixel centre.
    void placeAtCell(const engine::Point& cell);
    // placeAtCell for a view on the game screen's y-sorted layer, which is sorted again.
    void placeAtCellSorted(const engine::Point& cell);
    // The running play controller; null before the object is started or outside play.
    PlayController* getController() const;

    engine::Ref<engine::Component> m_view;
};

// The level-file reader's pattern for a device: the new device (no reference taken yet) is added to the
// level, given the element's attributes and placed at its "cellLoc".
void readDevice(Device* device, Level& level, const engine::AttributeSet& attributes);

class Home : public GridObject {
public:
    explicit Home(Level* owner)
        : GridObject(owner)
    {
    }

    virtual int32_t getColor() const = 0;
    // Shows whether the chain holds the home's colour.
    virtual void setActive(bool active) = 0;
};

// Where a monster comes from: the class the object factory makes it by, and its entry of the monster
// manifest.
class MonsterSource : public GridObject {
public:
    explicit MonsterSource(Level* owner)
        : GridObject(owner)
    {
    }

    virtual std::string getAiClass() const = 0;
    virtual engine::Object* getMonsterType() const = 0;
};

class Projectile : public GridObject {
public:
    explicit Projectile(Level* owner)
        : GridObject(owner)
    {
    }

    virtual void onHitHero(HeroWimbit* hero) = 0;
    virtual void onHitFollower(Creature* follower) = 0;
};

} // namespace game
