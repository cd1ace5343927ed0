#pragma once
// The shooter: a monster that slides a few cells, stops, turns its turret a quarter at a time towards a
// random open way and fires a bubble down it, then slides on. The bubble traps the hero and cuts the chain.
// Bombs and ice stop it while it slides, turns or shoots; zaps and the zapper work as for every monster,
// and a scare that comes while the shot is under way lets the shot go first.

#include "engine/ui/KeyframeCurve.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/ZoogStates.h"

namespace game {

class ShooterZoog : public FigureZoog {
public:
    static constexpr float kTurnSeconds = 0.4f;

    explicit ShooterZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void blast() override;
    void freeze() override;
    // A shooter back at its spawner shows its turret facing South again, and the turret direction says so.
    void spawn(PlayEvents* controller, GridObject* spawner, bool startPaused) override;
    // The turret shows the picture of the direction at once; None leaves it as it is.
    void setDirection(Direction direction) override;
    void buildStates() override;
    // Directions outside North to West are ignored: the turret always faces one of the four ways.
    virtual void setTurretDirection(Direction direction);

    Direction getTurretDirection() const { return m_turretDirection; }
    engine::Selector* getTurret() const { return getPicture(); }
    ZoogState* getTurnState() const { return m_turnState.get(); }
    ZoogState* getShootState() const { return m_shootState.get(); }

protected:
    const char* pictureName(Direction direction) const override;
    bool pictureFliesOff() const override { return false; }

private:
    // Slide, turn and shoot: the states in which a bomb or ice stops the shooter.
    bool isActive() const;

    Direction m_turretDirection = Direction::None;
    engine::Ref<ZoogState> m_turnState;
    engine::Ref<ZoogState> m_shootState;
};

// Slides with a mover of the type's first movement set; when a slide is done the shooter turns to shoot.
// Only the "Slide" movement type ever reports a slide done.
class ShooterMoveState : public ZoogMoveState {
public:
    ShooterMoveState(ShooterZoog& shooter, ZoogData& data)
        : ZoogMoveState(shooter, data)
        , m_shooter(shooter)
    {
    }

    void enter() override;
    void update(engine::FrameEvent& frame) override;

private:
    ShooterZoog& m_shooter;
};

class ShooterTurnState : public ZoogState {
public:
    ShooterTurnState(ShooterZoog& shooter, ZoogData& data)
        : ZoogState(shooter, data)
        , m_shooter(shooter)
    {
    }

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return true; }
    void onZapper(bool scared) override;
    int32_t getTurnsToDo() const { return m_turnsToDo; }

private:
    ShooterZoog& m_shooter;
    int32_t m_turnsToDo = 0;
    float m_timer = 0.0f;
};

class ShooterShootState : public ZoogState {
public:
    static constexpr float kStartDelay = 0.6f;
    static constexpr float kFireTime = 0.46f;

    ShooterShootState(ShooterZoog& shooter, ZoogData& data)
        : ZoogState(shooter, data)
        , m_shooter(shooter)
    {
    }

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return true; }
    // A scare waits until the shot is away.
    void onZapper(bool scared) override { m_fleeAfterShot = scared; }

private:
    void fire();
    void scaleTurret(float value);

    ShooterZoog& m_shooter;
    float m_startDelay = 0.0f;
    engine::FloatKeyframeTrack m_track;
    bool m_fired = false;
    bool m_fleeAfterShot = false;
};

} // namespace game
