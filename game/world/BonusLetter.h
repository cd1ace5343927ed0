#pragma once
// One letter of the bonus word "OTTUM" in a bubble: it pops up on a free cell, drifts through the maze for
// a while and can be collected by the hero; the whole word gives an extra life. Made only during play by
// the play controller's letter spawner; it has no level-file element.

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyframeCurve.h"
#include "game/world/PickupState.h"
#include "game/world/PlayObjects.h"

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
    engine::Image* getLetterImage() const { return m_letterImage.get(); }
    const char* getStateName() const { return m_states.currentName(); }
    PickupStateHolder& states() { return m_states; }

private:
    void buildView(GameScreen* screen, int32_t layer);
    engine::Ref<engine::Bitmap> drawLetter() const;

    engine::Ref<engine::Container> m_bubbleContainer;
    engine::Ref<engine::Image> m_bubbleImage;
    engine::Ref<engine::Image> m_letterImage;
    char m_letter = 't';
    PickupStateHolder m_states;
};

// The flight of a collected pickup into the HUD: its position and scale follow two tracks, and it dies when
// the position track has finished. The collected letter and the rescued hero's bubble share it.
class PickupFlight {
public:
    void start(const engine::Vec2& from, const engine::Vec2& to, float seconds);
    void addScaleKey(float time, float scale) { m_scale.addKey(time, scale); }
    // Advances both tracks by dt and gives their values; true once the position track has finished.
    bool advance(float dt, engine::Vec2& position, float& scale);

private:
    engine::Vec2KeyframeTrack m_position;
    engine::FloatKeyframeTrack m_scale;
};

} // namespace game
