#pragma once
// The burrowing monster, drawn as a spinning drill: it slides like other monsters until its mover is done,
// then drills itself into the floor, stays under for two to four seconds and drills back up at a free
// cell near where it went down. Underground it cannot be zapped and catches no follower.

#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/Selector.h"
#include "game/creatures/DrillView.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/ZoogStates.h"

namespace game {

class TunnelZoog : public SimpleZoog {
public:
    explicit TunnelZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    // Comes back at the spawner whole: no clip, the drill in its place.
    void spawn(PlayEvents* controller, GridObject* spawner, bool startPaused) override;
    // Never while spawning, bombed or already zapped; while digging or surfacing only when above ground.
    void zap() override;
    // The drill faces the direction, kept to North..West (None and the spin's start show North or West).
    void setDirection(Direction direction) override;
    void buildStates() override;

    bool isExposed() const { return m_exposed; }
    void setExposed(bool exposed) { m_exposed = exposed; }
    DrillView* getDrillView() const { return m_drillView.get(); }
    // Where the spin counter starts: the empty selector's index, -1.
    int32_t getSpinStart() const { return m_selector ? m_selector->getSelectedIndex() : -1; }
    engine::ParticleSystem* getDrillFx() const { return m_drillFx.get(); }
    engine::ParticleSystem* getEmergeFx() const { return m_emergeFx.get(); }
    // The clip a sinking or rising drill is drawn in, around a point of the maze.
    void clipAround(const engine::Vec2& point);

private:
    bool m_exposed = false;
    engine::Ref<engine::Selector> m_selector;
    engine::Ref<DrillView> m_drillView;
    engine::Ref<engine::ParticleSystem> m_drillFx;
    engine::Ref<engine::ParticleSystem> m_emergeFx;
};

// A state of the burrowing monster; the zapper does not scare it.
class TunnelState : public ZoogState {
public:
    TunnelState(TunnelZoog& tunnel, ZoogData& data)
        : ZoogState(tunnel, data)
        , m_tunnel(tunnel)
    {
    }

    void onZapper(bool) override { }

protected:
    // The drill turns a quarter every 0.05 s.
    void spin(float dt);

    TunnelZoog& m_tunnel;
    float m_spin = -1.0f;
};

// Moves with a mover of the type's first set until the mover is done (a "Slide" after each slide).
class TunnelMoveState : public SimpleZoogMoveState {
public:
    TunnelMoveState(TunnelZoog& tunnel, ZoogData& data)
        : SimpleZoogMoveState(tunnel, data)
        , m_tunnel(tunnel)
    {
    }

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    void onZapper(bool) override { }

private:
    TunnelZoog& m_tunnel;
};

// Waits a second, sinks, stays under for two to four seconds.
class TunnelDigState : public TunnelState {
public:
    enum class Phase { Waiting, Sinking, Under };

    static constexpr float kHiddenAfter = 0.75f;
    static constexpr float kCatchesUntil = 0.6f;

    using TunnelState::TunnelState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override;
    Phase getPhase() const { return m_phase; }

private:
    Phase m_phase = Phase::Waiting;
    float m_timer = 0.0f;
    engine::Vec2KeyframeTrack m_sink;
};

// Comes up at a free cell within three cells: hidden until 1.5 s, catching again after 2.0 s, done at 2.6 s.
class TunnelSurfaceState : public TunnelState {
public:
    static constexpr float kExposedAfter = 1.5f;
    static constexpr float kCatchesAfter = 2.0f;
    static constexpr float kSoundAfter = 0.6f;

    using TunnelState::TunnelState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override;

private:
    engine::Vec2KeyframeTrack m_rise;
    bool m_soundPlayed = false;
};

} // namespace game
