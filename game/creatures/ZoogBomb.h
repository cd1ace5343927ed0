/*
 * Declares a projectile whose behaviour lies in two state objects instead of in the bomb itself.
 * The bomb keeps the pictures, shape, flight time and state holder, and the states work on it
 * through its public methods. Flight is replaced by explosion, and the explosion ends by marking
 * the bomb dead. A state keeps a plain reference to the bomb, which holds as long as the state is
 * not kept beyond the bomb that owns the holder.
 */
#pragma once
// The bomb shooter's bomb: it flies in an arc from the shooter's cell to its target cell, growing as it
// rises and landing at half size, then explodes there; the explosion's effects on the hero, the followers
// and the monsters are the play controller's. Touching it in flight does nothing.

#include "engine/core/State.h"
#include "engine/ui/Container.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/ParticleSystem.h"
#include "game/world/Projectile.h"

namespace game {

class PlayEvents;

class ZoogBomb : public Projectile {
public:
    using StateHolder = engine::StateHolder<engine::FrameEvent&, int32_t>;
    // Side handed to the bomb's box shape; the picture's changing scale does not alter it.
    static constexpr float kSide = 10.0f;

    explicit ZoogBomb(Level* owner);
    ~ZoogBomb() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& frame) override;
    void attachEditorView(GameScreen*) override { }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void setLevel(Level* level) override;
    void onHitHero(HeroWimbit*) override { }
    void onHitFollower(Creature*) override { }

    virtual void setPosition(const engine::Vec2& position);
    // Expects the view to be attached beforehand if the flight is to be seen.
    virtual void launch(const engine::Point& from, const engine::Point& to, float flightTime);

    engine::Vec2 getPosition() const;
    float getFlightTime() const { return m_flightTime; }
    engine::Point getTargetCell() const { return m_target; }
    // Null before a view is attached and after it is detached.
    engine::Container* getRoot() const { return m_root.get(); }
    // Can be null even with a view, when there is no theme or it supplies no such effect.
    engine::ParticleSystem* getExplodeFx() const { return m_explodeFx.get(); }
    // Null when the bomb has neither a level nor an owner.
    PlayEvents* getController() const;
    void playSound(const char* name) const;
    void setState(engine::State<engine::FrameEvent&, int32_t>* state) { m_states.setState(state); }
    bool isExploding() const;

private:
    engine::Ref<engine::Container> m_root;
    // In seconds, the unit of the frame's elapsed time; launch overwrites this default.
    float m_flightTime = 2.5f;
    engine::Ref<engine::ParticleSystem> m_fuseFx;
    engine::Ref<engine::ParticleSystem> m_explodeFx;
    StateHolder m_states;
    // Set by launch; (0, 0) before that does not mean a chosen target.
    engine::Point m_target { 0, 0 };
};

// Made anew for each launch, with its end points fixed in the constructor and its tracks built in
// enter.
class ZoogBombFlightState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    ZoogBombFlightState(ZoogBomb& bomb, const engine::Point& from, const engine::Point& to);

    void enter() override;
    void update(engine::FrameEvent& frame) override;

private:
    ZoogBomb& m_bomb;
    engine::Point m_fromCell;
    engine::Point m_toCell;
    engine::Vec2 m_fromPoint;
    engine::Vec2 m_toPoint;
    engine::Vec2KeyframeTrack m_position;
    // Drives the picture's size alone and has no part in deciding when the flight ends.
    engine::FloatKeyframeTrack m_scale;
};

// Does its work on entry; update merely waits for the effect to finish.
class ZoogBombExplodeState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    explicit ZoogBombExplodeState(ZoogBomb& bomb)
        : m_bomb(bomb)
    {
    }

    void enter() override;
    void update(engine::FrameEvent& frame) override;

private:
    ZoogBomb& m_bomb;
};

} // namespace game
