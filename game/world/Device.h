#pragma once
// The face the play controller's collision phase sees of a device or pickup the hero touches; each device
// class derives from it and adds its own behaviour.

#include "engine/core/Ref.h"
#include "engine/ui/Component.h"
#include "game/world/GridObject.h"

namespace game {

class HeroWimbit;

class Device : public GridObject {
public:
    explicit Device(Level* owner)
        : GridObject(owner)
    {
    }

    // Called in every frame in which the device overlaps the hero.
    virtual void onHeroTouch(HeroWimbit* hero) = 0;
    // What the device adds to the level's medal target; a chain counter adds the bonus it can award.
    virtual int32_t getRatingBonus() const { return 0; }
    // The view leaves its container at the container's next update.
    void detachEditorView() override { detachView(); }
    void detachGameView() override { detachView(); }

protected:
    void detachView();
    // Stores the cell and puts the view and the shape on its pixel centre.
    void placeAtCell(const engine::Point& cell);
    // Puts the view on the cell's pixel centre in the screen's layer and keeps it as the device's view.
    void showView(engine::Component* view, GameScreen* screen, ScreenLayer layer);
    // placeAtCell for a view on the game screen's y-sorted layer, which is sorted again.
    void placeAtCellSorted(const engine::Point& cell);

    engine::Ref<engine::Component> m_view;
};

// The level-file reader's pattern for a device: the new device (no reference taken yet) is added to the
// level, given the element's attributes and placed at its "cellLoc".
void readDevice(Device* device, Level& level, const engine::AttributeSet& attributes);

} // namespace game
