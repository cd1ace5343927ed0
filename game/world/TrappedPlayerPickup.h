#pragma once
// The bubble a trapped hero leaves behind, holding a picture of the hero and bobbing on the spot for as
// long as the level lasts. Touched by the hero it gives the lost life back and flies into the HUD's hero
// group. Made only during play; no editor picture, no level-file element.

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "game/world/Device.h"
#include "game/world/PickupState.h"

namespace game {

class TrappedPlayerPickup : public Device {
public:
    explicit TrappedPlayerPickup(Level* owner);
    ~TrappedPlayerPickup() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void onHeroTouch(HeroWimbit* hero) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    // Starts hidden until it spawns.
    void setLevel(Level* level) override;
    // The picture of the hero playing now ("<hero name>South0") in the bubble.
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen*) override { }
    void detachEditorView() override { }
    void detachGameView() override;

    virtual void setPosition(const engine::Vec2& point);
    virtual void spawnAt(const engine::Point& cell);

    engine::Container* getView() const { return dynamic_cast<engine::Container*>(m_view.get()); }
    engine::Image* getBubbleImage() const { return m_bubbleImage.get(); }
    const char* getStateName() const { return m_states.currentName(); }
    PickupStateHolder& states() { return m_states; }

private:
    engine::Ref<engine::Image> m_bubbleImage;
    PickupStateHolder m_states;
};

} // namespace game
