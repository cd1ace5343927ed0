#pragma once
// The monster states: coming out at the spawner, moving by the type's movement sets, fleeing from the
// zapping hero, knocked out by a zap or a bomb until the monster comes back at its spawner, and frozen in
// an ice block. The monster's state holder runs one of them at a time.

#include <cstdint>

#include "engine/core/FrameEvent.h"
#include "engine/core/State.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/Mover.h"

namespace game {

class GenericZoog;
class MonsterParamSet;
class ZoogData;

class ZoogState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    ZoogState(GenericZoog& zoog, ZoogData& data)
        : m_zoog(zoog)
        , m_data(data)
    {
    }

    virtual bool canCatchFollowers() const = 0;
    // The zapper started (true) or ended (false).
    virtual void onZapper(bool scared) = 0;

protected:
    // The state holder's switch: exit of the current state, enter of the next.
    void switchTo(ZoogState* next);

    GenericZoog& m_zoog;
    ZoogData& m_data;
};

class ZoogSpawnState : public ZoogState {
public:
    using ZoogState::ZoogState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return false; }
    void onZapper(bool) override { }
    // Seconds the monster stays away before it appears (counted only while it has a spawn effect).
    void setAppearDelay(float seconds) { m_appearDelay = seconds; }

private:
    float m_appearDelay = -1.0f;
    bool m_started = false;
    engine::FloatKeyframeTrack m_scaleTrack;
    engine::FloatKeyframeTrack m_alphaTrack;
};

// Walks with a mover made from a movement set drawn by weight and draws a new set whenever the mover has
// walked its cell limit. A set that names no mover leaves the monster standing (logged).
class ZoogMoveState : public ZoogState {
public:
    using ZoogState::ZoogState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return true; }
    void onZapper(bool scared) override;
    Mover* getMover() const { return m_mover.get(); }

protected:
    void startMover(const MonsterParamSet* params);
    void bobBody(float dt);
    // Copies cell, position and direction from the mover to the monster.
    void followMover(bool setCell);
    // At the cell limit: a new mover picked by weight walks the rest of the frame.
    void swapAtLimit(bool readBackDirection);

    engine::Ref<Mover> m_mover;
    float m_bob = 1.0f;
};

// The move state of the plain kinds: starts with the first movement set and honours the paused flag.
class SimpleZoogMoveState : public ZoogMoveState {
public:
    using ZoogMoveState::ZoogMoveState;

    void enter() override;
    void update(engine::FrameEvent& frame) override;
};

class ZoogFleeState : public ZoogState {
public:
    using ZoogState::ZoogState;

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return false; }
    void onZapper(bool scared) override;
    Mover* getMover() const { return m_mover.get(); }

private:
    engine::Ref<Mover> m_mover;
};

// Zapped by the hero: the monster falls out of the maze, blinks its scared eyes and comes back at its
// spawner once the zapper has ended.
class ZoogZappedState : public ZoogState {
public:
    using ZoogState::ZoogState;

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return false; }
    void onZapper(bool scared) override { m_waitForZapperEnd = scared; }

protected:
    // The effect, the eye and overlay tracks, the trail, the eyes and the blink, shared by both states.
    void knockOut();
    virtual float appearDelay() const { return 2.0f; }

    float m_respawnTimer = 0.0f;
    bool m_waitForZapperEnd = false;
    engine::Ref<engine::ParticleSystem> m_fx;
    float m_blinkTimer = 0.0f;
    int32_t m_blinkCount = 0;
    engine::FloatKeyframeTrack m_eyeScaleTrack;
    engine::Vec2KeyframeTrack m_overlayTrack;
};

// Blasted by a bomb: as zapped, but for its score, its sound and its own return.
class ZoogBombedState : public ZoogZappedState {
public:
    using ZoogZappedState::ZoogZappedState;

    void enter() override;

protected:
    float appearDelay() const override { return 4.0f; }
};

class ZoogIcedState : public ZoogState {
public:
    // Just frozen (the ice's time is drawn on the next frame), frozen, breaking free.
    enum class Phase { Frozen, Holding, Breaking };

    using ZoogState::ZoogState;

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return false; }
    void onZapper(bool scared) override { m_scared = scared; }
    // Frozen again while iced: the ice lasts anew, or freezes again once it has broken.
    void refreeze();
    Phase getPhase() const { return m_phase; }
    float getTimer() const { return m_timer; }

private:
    void freezeBody();
    void breakFree();

    float m_timer = 0.0f;
    Phase m_phase = Phase::Frozen;
    engine::Ref<engine::ParticleSystem> m_breakFx;
    engine::Ref<engine::Image> m_iceImage;
    bool m_scared = false;
    bool m_refreezePending = false;
};

} // namespace game
