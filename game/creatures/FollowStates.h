/*
 * Declares what a follower can ask of its current state, and the states that answer. The base
 * class meets each request with nothing or false, so a state overrides just those it accepts and a
 * request at the wrong stage has no effect. The follower holds its state by counted reference,
 * while the state refers back to it plainly. Most states are built anew for each change; the spawn
 * and cage states are kept by the follower and entered again.
 */
#pragma once
// The follower's states: spawning, waiting in the cage, swapping cages, breaking free, waiting for the
// chain's trail, following, wandering, chasing the chain, warping, thrown by a bomb, freed at a home and
// freed at once in retro mode. The follower forwards most of its operations to the current state.

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/State.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/FollowWimbit.h"
#include "game/creatures/PathMover.h"
#include "game/creatures/WanderMover.h"

namespace game {

// Base of the states. Its update does the whole work of a frame, while advance does only the
// movement and stays empty in states that do not walk.
class FollowerState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    explicit FollowerState(FollowWimbit& follower)
        : m_follower(follower)
    {
    }

    virtual const char* getName() const { return "un-named state"; }
    // True only in a cage that the hero's touch would open.
    virtual bool isCageArmed() const { return false; }
    virtual void touchedByHero(HeroWimbit*) { }
    virtual void releaseFromCage(HeroWimbit*) { }
    virtual void advance(engine::FrameEvent&) { }
    virtual void blast(GridObject*) { }
    // The arguments are the delay in seconds, the place among those freed together and their
    // number. False tells the caller that the follower is not being freed.
    virtual bool requestFree(float, int32_t, int32_t) { return false; }
    virtual bool retroFree(int32_t) { return false; }
    virtual void requestRecage() { }
    virtual void warp(WarpHole*, WarpHole*) { }
    // True for a follower that is chasing the chain or is about to.
    virtual bool isRoaming() const { return false; }

protected:
    // Leaves the chain and flies off to a random free cell.
    void blasted();

    // A plain reference, as the follower owns its state; a counted one would tie the two into a
    // ring that is never released.
    FollowWimbit& m_follower;
};

// Accepts no requests, so a follower can be neither touched nor freed before it has fully
// appeared.
class FollowerSpawnState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "spawn state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    // Seconds left until the cage state takes over.
    float m_timer = 0.0f;
};

// Blinks and waits for a touch, a release or a retro free. Blasts do nothing to a caged follower.
class FollowerCageState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "cage state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    bool isCageArmed() const override { return m_armed; }
    void touchedByHero(HeroWimbit* hero) override;
    void releaseFromCage(HeroWimbit* hero) override;
    bool retroFree(int32_t value) override;

private:
    // Seconds until the eyes next open or close.
    float m_timer = 0.0f;
    // Closings left before the long pause; it may drop to -1.
    int32_t m_blinks = 0;
    bool m_armed = false;
};

// One half of an exchange: swapWithNeighbour starts two of these, each with the other's cell as
// target.
class FollowerSwapState : public FollowerState {
public:
    FollowerSwapState(FollowWimbit& follower, const engine::Point& target)
        : FollowerState(follower)
        , m_target(target)
    {
    }
    const char* getName() const override { return "swap state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void exit() override;

private:
    // The follower is registered here when the state ends, not when it starts.
    engine::Point m_target;
    engine::Vec2KeyframeTrack m_track;
};

// Leads from the cage into one of four states, depending on how it was opened and on what was
// asked of it meanwhile.
class FollowerBreakFreeState : public FollowerState {
public:
    // Plays the break-free sounds.
    FollowerBreakFreeState(FollowWimbit& follower, HeroWimbit* hero, bool join);
    const char* getName() const override { return "breakfree state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void exit() override;
    // Only noted here; update acts on it when the picture has grown back.
    void blast(GridObject*) override { m_blast = true; }
    void requestRecage() override { m_recage = true; }
    // Roaming just when the animation is going to end in a chase.
    bool isRoaming() const override { return !m_join && !m_recage && !m_blast; }

private:
    // The cage's picture shrinks away, then the follower's own grows in.
    enum class Phase { Shrinking, Growing };

    float m_timer = 0.0f;
    Phase m_phase = Phase::Shrinking;
    // Used in enter alone, and only when m_join holds.
    HeroWimbit* m_hero;
    bool m_join;
    bool m_recage = false;
    bool m_blast = false;
};

// Covers the time between joining the chain and the moment the trail's end arrives at the
// follower.
class FollowerTailWaitState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "tailwait state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void blast(GridObject*) override { blasted(); }
    bool requestFree(float delay, int32_t index, int32_t count) override;
    void requestRecage() override { m_follower.recage(); }
};

// The normal state of a chain member, in which it can be freed, blasted, recaged or sent through a
// warp.
class FollowerFollowState : public FollowerState {
public:
    FollowerFollowState(FollowWimbit& follower, bool takeOver)
        : FollowerState(follower)
        , m_takeOver(takeOver)
    {
    }
    const char* getName() const override { return "follow state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override { advance(event); }
    void advance(engine::FrameEvent& event) override;
    void blast(GridObject*) override { blasted(); }
    bool requestFree(float delay, int32_t index, int32_t count) override;
    void requestRecage() override { m_follower.recage(); }
    void warp(WarpHole* fromHole, WarpHole* toHole) override;

private:
    // True when the follower must first cut its share from the leader's trail, false when it
    // brings its own.
    bool m_takeOver;
};

// Walks the maze without a leader until the hero picks the follower up.
class FollowerWanderState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "wander state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void advance(engine::FrameEvent& event) override;
    void touchedByHero(HeroWimbit* hero) override;
    void requestRecage() override { m_follower.recage(); }

private:
    // Made in enter and null without a maze, in which case the follower stands still.
    engine::Ref<WanderMover> m_mover;
};

class FollowerWarpState : public FollowerState {
public:
    FollowerWarpState(FollowWimbit& follower, WarpHole* fromHole, WarpHole* toHole);
    const char* getName() const override { return "warp state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    // The warp itself goes on; having no leader any more, the follower comes out and wanders.
    void blast(GridObject*) override { m_follower.detachChain(); }
    bool requestFree(float delay, int32_t index, int32_t count) override;

private:
    // Shrinks into the near hole, waits for room at the far one, grows out of it.
    enum class Phase { Entering, Waiting, Emerging };

    engine::FloatKeyframeTrack m_shrink;
    engine::FloatKeyframeTrack m_grow;
    engine::Vec2KeyframeTrack m_path;
    Phase m_phase = Phase::Entering;
    engine::Ref<WarpHole> m_fromHole;
    // Held by reference, as its cell and direction are read after the entering phase is over.
    engine::Ref<WarpHole> m_toHole;
    // This and m_beyond are filled in when the entering phase ends and mean nothing before that.
    engine::Vec2 m_exitCentre { 0.0f, 0.0f };
    engine::Vec2 m_beyond { 0.0f, 0.0f };
    // Stays true once set, so the walk to the hole is not resumed while the shrinking finishes.
    bool m_reached = false;
    bool m_arrived = false;
};

// Overrides none of the requests, so a follower in flight cannot be touched, freed, recaged or
// blasted again.
class FollowerBombBlastedState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "BombBlasted state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    engine::Vec2 m_targetPoint { 0.0f, 0.0f };
    engine::Point m_targetCell { 0, 0 };
    engine::Vec2KeyframeTrack m_path;
    engine::FloatKeyframeTrack m_scale;
};

// Entered through beginFree, which also closes the gap in the chain.
class FollowerFreeState : public FollowerState {
public:
    FollowerFreeState(FollowWimbit& follower, float delay, int32_t index, int32_t count)
        : FollowerState(follower)
        , m_delay(delay)
        , m_index(index)
        , m_count(count)
    {
    }
    const char* getName() const override { return "free state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    void playFreeEffects();

    // Starts running only after m_delay has dropped below zero.
    float m_timer = 0.5f;
    float m_delay;
    // Counted from 0; the first one plays the combo chime for the group.
    int32_t m_index;
    int32_t m_count;
    bool m_shrinking = false;
    engine::Ref<engine::ParticleSystem> m_effect;
};

class FollowerRetroFreeState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "retro free state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    // Null when the theme has no such effect, which lets the follower leave play at the next
    // update.
    engine::Ref<engine::ParticleSystem> m_effect;
};

// Receives the mover's signal for each cell reached, to lay its own trail before it belongs to the
// chain.
class FollowerChaseState : public FollowerState, public engine::SignalReceiver {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "chase state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void requestRecage() override { m_follower.recage(); }
    bool isRoaming() const override { return true; }
    // The mover reached a cell: the trail turns a corner there.
    void onTargetCell(const engine::Point& cell);

private:
    engine::Ref<PathMover> m_mover;
};

} // namespace game
