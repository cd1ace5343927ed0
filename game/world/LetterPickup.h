#pragma once
// One letter of the bonus word "OTTUM" in a bubble: it pops up on a free cell, drifts through the maze for
// a while and can be collected by the hero; the whole word gives an extra life. Made only during play by
// the play controller's letter spawner; it has no level-file element.

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "game/world/Device.h"
#include "game/world/PickupState.h"

namespace game {

class LetterPickup : public Device {
public:
    explicit LetterPickup(Level* owner);
    ~LetterPickup() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void onHeroTouch(HeroWimbit* hero) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    // Starts hidden until it spawns.
    void setLevel(Level* level) override;
    // Draws the letter once: a later setLetter does not redraw it.
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachGameView() override;
    void detachEditorView() override { detachGameView(); }

    virtual void setPosition(const engine::Vec2& point);
    virtual void spawnAt(const engine::Point& cell);
    void setLetter(char letter) { m_letter = letter; }
    char getLetter() const { return m_letter; }
    // The cell the drifting letter is in, stored without moving anything.
    void storeCell(const engine::Point& cell) { m_cell = cell; }

    engine::Container* getView() const { return dynamic_cast<engine::Container*>(m_view.get()); }
    engine::Image* getBubbleImage() const { return m_bubbleImage.get(); }
    const char* getStateName() const { return m_states.currentName(); }
    PickupStateHolder& states() { return m_states; }

private:
    void buildView(GameScreen* screen, ScreenLayer layer);
    engine::Ref<engine::Bitmap> drawLetter() const;

    engine::Ref<engine::Container> m_bubbleContainer;
    engine::Ref<engine::Image> m_bubbleImage;
    engine::Ref<engine::Image> m_letterImage;
    char m_letter = 't';
    PickupStateHolder m_states;
};

} // namespace game
