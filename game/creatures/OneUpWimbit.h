#pragma once
// A caged bonus follower worth an extra life: it pops into view with a bounce, shows its extra-life
// picture now and then, and vanishes with the life when the hero touches it; at level end it swells and
// fades away without reward. It never joins the chain.

#include "engine/ui/KeyframeCurve.h"
#include "game/creatures/FollowStates.h"
#include "game/creatures/FollowWimbit.h"

namespace game {

class OneUpWimbit : public FollowWimbit {
public:
    explicit OneUpWimbit(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void startSpawn(PlayEvents* level, GridObject* source, float speed, float spawnTime) override;
    void buildStates() override;
    void loadFollowImages(GameScreen* screen) override;
    void releaseFromCage(HeroWimbit* hero) override;
    void trigger() override { expire(); }
    bool isTriggered() const override { return isBreakingFree(); }

    // Starts with the bonus followers' timing and no picture shown until the spawn state picks one.
    virtual void restart(PlayEvents* level);
    // Leaves without reward.
    virtual void expire();
    virtual bool isBreakingFree() const;
    // The hero touched the cage: the extra life.
    virtual void collect();

    bool isExpiring() const { return m_expire; }

protected:
    engine::Ref<FollowerState> m_breakFreeState;
    bool m_expire = false;
};

// The bounce into view, then the pictures alternating at shrinking intervals, ending on the cage.
class OneUpSpawnState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "OneUp spawn state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

protected:
    // The time of the bounce's last scale key.
    virtual float bounceTime() const { return 0.85f; }
    virtual void onBounceFrame() { }
    virtual void onBounceDone() { m_follower.playSound("jewelPickup", 1.0f, 1.0f); }
    virtual void onBlink() { }

    // Bounces in, then blinks between its spawn and follow looks.
    enum class Phase { Bouncing, Blinking };

    Phase m_phase = Phase::Bouncing;
    float m_timer = 0.0f;
    int32_t m_blinks = 0;
    engine::FloatKeyframeTrack m_scale;
    engine::FloatKeyframeTrack m_alpha;
};

// The follower cage state with the bonus picture shown for 0.5 s after every 3.5-6.0 s of cage picture.
class OneUpCageState : public FollowerCageState {
public:
    using FollowerCageState::FollowerCageState;
    const char* getName() const override { return "OneUp cage state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    // Armed or not.
    void touchedByHero(HeroWimbit* hero) override;

private:
    float m_pictureTimer = 0.0f;
};

class OneUpBreakFreeState : public FollowerState {
public:
    using FollowerState::FollowerState;
    const char* getName() const override { return "OneUp bree state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    float m_timer = 1.5f;
};

} // namespace game
