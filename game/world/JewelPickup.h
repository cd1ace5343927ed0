#pragma once
// A bonus jewel worth points: thrown out by another object, it flies from its source cell to a target
// cell, bobs there for a while, blinks before it vanishes, and flies up off the screen when the hero
// touches it, awarding its points. Made only during play; it has no level-file element.

#include "engine/ui/Container.h"
#include "game/world/Device.h"
#include "game/world/PickupState.h"

namespace game {

class JewelPickup : public Device {
public:
    explicit JewelPickup(Level* owner);
    ~JewelPickup() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void onHeroTouch(HeroWimbit* hero) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    // Starts hidden until it is launched.
    void setLevel(Level* level) override;
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;

    virtual void setPosition(const engine::Vec2& point);
    virtual void launch(const engine::Point& from, const engine::Point& to);
    virtual void setPoints(int32_t points) { m_points = points; }
    virtual void setLifetime(float seconds) { m_lifetime = seconds; }

    int32_t getPoints() const { return m_points; }
    float getLifetime() const { return m_lifetime; }
    float getTimeLeft() const { return m_timeLeft; }
    void setTimeLeft(float seconds) { m_timeLeft = seconds; }
    engine::Component* getView() const { return m_view.get(); }
    const char* getStateName() const { return m_states.currentName(); }
    PickupStateHolder& states() { return m_states; }

private:
    int32_t m_points = 100;
    float m_lifetime = 12.0f;
    float m_timeLeft = 0.0f;
    PickupStateHolder m_states;
};

} // namespace game
