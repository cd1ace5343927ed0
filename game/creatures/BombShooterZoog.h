#pragma once
// The bomb shooter: a monster that never walks and never touches anyone. It stands at its spawner, opens
// after a random delay, lobs a bomb at a cell near the hero and closes again. Its type's classParams set
// the delay ("delayRange") and how close the bombs land ("accuracy"). Zaps, blasts and the zapper leave it
// alone; only ice stops it.

#include "engine/ui/AnimImage.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/ZoogStates.h"

namespace game {

class BombShooterZoog : public SimpleZoog {
public:
    explicit BombShooterZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void init(MonsterType* type, PlayEvents* controller) override;
    using SimpleZoog::init;
    bool canCatchFollowers() const override { return false; }
    void zap() override { }
    void blast() override { }
    void freeze() override;
    void setPosition(const engine::Vec2& position) override;
    void buildStates() override;

    engine::AnimImage* getAnim() const { return m_anim.get(); }
    engine::ParticleSystem* getShootFx() const { return m_shootFx.get(); }
    const engine::FloatRange& getDelayRange() const { return m_delayRange; }
    float getAccuracy() const { return m_accuracy; }
    ZoogState* getShootState() const { return m_shootState.get(); }

private:
    engine::Ref<engine::AnimImage> m_anim;
    engine::Ref<engine::ParticleSystem> m_shootFx;
    engine::FloatRange m_delayRange { 1.0f, 1.0f };
    float m_accuracy = 0.0f;
    engine::Ref<ZoogState> m_shootState;
};

// A state of the shooter: it catches nobody and the zapper does not scare it.
class ShooterState : public ZoogState {
public:
    ShooterState(BombShooterZoog& shooter, ZoogData& data)
        : ZoogState(shooter, data)
        , m_shooter(shooter)
    {
    }

    bool canCatchFollowers() const override { return true; }
    void onZapper(bool) override { }

protected:
    BombShooterZoog& m_shooter;
};

// The shooter's move state: closed, counting down to the next shot.
class ShooterWaitState : public ShooterState {
public:
    using ShooterState::ShooterState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;

private:
    float m_timer = 0.0f;
};

// Opens, aims for a second, fires and waits a second, closes.
class ShooterFireState : public ShooterState {
public:
    enum class Phase { Opening, Aiming, Fired, Closing };

    using ShooterState::ShooterState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    // Frozen at once, or once closed when a bomb is in the air.
    void freezeNow();
    void fire();
    Phase getPhase() const { return m_phase; }

private:
    // A shooter without frames counts as done opening or closing.
    bool animationStopped() const;

    float m_timer = 0.0f;
    Phase m_phase = Phase::Opening;
    bool m_freezeAfter = false;
};

} // namespace game
