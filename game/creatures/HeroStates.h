#pragma once
// The hero's states: appearing, moving, blinking after a spawn, zapping, warping, dying, trapped and idle.
// Each answers whether the hero can be hurt, seen or moved and what a dash, trap, warp or zapper does.

#include "engine/core/Ref.h"
#include "engine/core/State.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/HeroWimbit.h"

namespace engine {
class SoundHandle;
}

namespace game {

class HeroState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    explicit HeroState(HeroWimbit& hero)
        : m_hero(hero)
    {
    }

    virtual const char* getName() const = 0;
    virtual void warp(WarpHole*, WarpHole*) { }
    virtual bool isVulnerable() const = 0;
    virtual bool isInteractive() const = 0;
    virtual bool canMove() const = 0;
    virtual void trap() { }
    virtual void dash() { }
    virtual void startZapper(float) { }
    virtual bool isZapperActive() const { return false; }
    virtual void stop();

protected:
    HeroWimbit& m_hero;
};

// A state in which the hero neither moves under control nor can be hurt or seen.
class HeroPassiveState : public HeroState {
public:
    using HeroState::HeroState;
    bool isVulnerable() const override { return false; }
    bool isInteractive() const override { return false; }
    bool canMove() const override { return false; }
};

class HeroSpawnState : public HeroPassiveState {
public:
    using HeroPassiveState::HeroPassiveState;
    const char* getName() const override { return "HeroSpawnState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void setSpawnCell(const engine::Point& cell) { m_cell = cell; }

private:
    engine::Point m_cell { 0, 0 };
    float m_delay = 0.0f;
    engine::FloatKeyframeTrack m_scale;
};

class HeroMoveState : public HeroState {
public:
    using HeroState::HeroState;
    const char* getName() const override { return "HeroMoveState"; }
    void enter() override { m_squash = 1.0f; }
    void update(engine::FrameEvent& event) override;
    bool isVulnerable() const override { return true; }
    bool isInteractive() const override { return true; }
    bool canMove() const override { return true; }
    void warp(WarpHole* from, WarpHole* to) override;
    void trap() override;
    void dash() override;
    void startZapper(float seconds) override;

private:
    float m_squash = 1.0f;
};

class HeroBlinkState : public HeroMoveState {
public:
    using HeroMoveState::HeroMoveState;
    const char* getName() const override { return "HeroBlinkState"; }
    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& event) override;
    bool isVulnerable() const override { return false; }
    bool isInteractive() const override { return false; }

private:
    bool m_highlight = false;
    float m_toggle = 0.0f;
    float m_blink = 0.0f;
};

class HeroZapperState : public HeroMoveState {
public:
    // A zapper carried through a warp keeps the time it had left; a new one lasts seconds / level speed.
    HeroZapperState(HeroWimbit& hero, float seconds, bool startSound, bool carried = false);
    const char* getName() const override { return "HeroZapperState"; }
    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& event) override;
    bool isVulnerable() const override { return false; }
    void warp(WarpHole* from, WarpHole* to) override;
    void trap() override { }
    void startZapper(float seconds) override;
    bool isZapperActive() const override { return true; }
    void stop() override;
    float getTimeLeft() const { return m_timeLeft; }

private:
    void stopSounds();

    float m_timeLeft = 0.0f;
    float m_blink = 0.0f;
    bool m_startSound;
    float m_duration;
    bool m_carried;
    // Set when the hero warps: the zapper goes on after the hole, so the monsters keep fleeing.
    bool m_handedOver = false;
    engine::Ref<engine::ParticleSystem> m_effect;
    engine::SoundHandle* m_warning = nullptr;
    engine::SoundHandle* m_loop = nullptr;
};

class HeroWarpState : public HeroPassiveState {
public:
    // zapperSeconds above 0 carries a running zapper through the hole; it continues with the time it had.
    // Steps into the hole shrinking, waits a moment at the far hole, grows out of it.
    enum class Phase { Entering, Waiting, Emerging };

    HeroWarpState(HeroWimbit& hero, WarpHole* entry, WarpHole* exit, float zapperSeconds);
    const char* getName() const override { return "HeroWarpState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void startZapper(float seconds) override;
    Phase getPhase() const { return m_phase; }

private:
    engine::Ref<WarpHole> m_entry;
    engine::Ref<WarpHole> m_exit;
    Phase m_phase = Phase::Entering;
    float m_shrink = 0.0f;
    float m_pause = 0.0f;
    engine::FloatKeyframeTrack m_scale;
    bool m_zapperCollected = false;
    bool m_zapperSound = false;
    float m_zapperSeconds = 0.0f;
    // A running zapper continues with its own time left; one collected in the hole starts afresh.
    bool m_zapperCarried = false;
};

class HeroDieState : public HeroPassiveState {
public:
    using HeroPassiveState::HeroPassiveState;
    const char* getName() const override { return "HeroDieState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    float m_timer = 0.0f;
};

class HeroTrappedState : public HeroPassiveState {
public:
    using HeroPassiveState::HeroPassiveState;
    const char* getName() const override { return "HeroTrappedState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    float m_timer = 0.0f;
};

class HeroIdleState : public HeroPassiveState {
public:
    using HeroPassiveState::HeroPassiveState;
    const char* getName() const override { return "HeroIdleState"; }
    void stop() override { }
};

} // namespace game
