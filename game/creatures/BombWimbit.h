#pragma once
// A caged bonus follower carrying a lit bomb. It is never collected: a touch, a release from its cage or
// the level's end starts a pulsing warning, then it explodes, shakes the screen and is gone, and the play
// controller hears that a follower was lost. It shares the extra-life follower's start, cage timing and
// break-free test.

#include "engine/ui/ParticleSystem.h"
#include "game/creatures/OneUpWimbit.h"

namespace engine {
class SoundHandle;
}

namespace game {

class BombWimbit : public OneUpWimbit {
public:
    explicit BombWimbit(Level* owner);
    ~BombWimbit() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void buildStates() override;
    void loadFollowImages(GameScreen* screen) override;
    void detachGameView() override;
    void setPosition(const engine::Vec2& position) override;
    // A 1.5 s warning (5 pulses of 0.3 s); nothing once the warning runs.
    void releaseFromCage(HeroWimbit* hero) override;
    // A 0.9 s warning (3 pulses of 0.3 s); nothing once the warning runs.
    void expire() override;
    void collect() override { expire(); }

    float getWarningPeriod() const { return m_warningPeriod; }
    int32_t getWarningPulses() const { return m_warningPulses; }
    // Starts the explosion effect where the bomb stands; it removes itself when its particles are done.
    void explode();

private:
    void startWarning(int32_t pulses);

    engine::Ref<engine::ParticleSystem> m_fuse;
    engine::Ref<engine::ParticleSystem> m_explosion;
    bool m_exploded = false;
    float m_warningPeriod = 0.0f;
    int32_t m_warningPulses = 0;
};

class BombSpawnState : public OneUpSpawnState {
public:
    using OneUpSpawnState::OneUpSpawnState;
    const char* getName() const override { return "bomb spawn state"; }
    void enter() override;

protected:
    float bounceTime() const override { return 0.65f; }
    void onBounceFrame() override;
    void onBounceDone() override { }
    void onBlink() override { m_follower.playLevelSound("bonusBombBlink", 1.0f, 1.4f); }

private:
    bool m_soundPlayed = false;
};

class BombCageState : public OneUpCageState {
public:
    using OneUpCageState::OneUpCageState;
    const char* getName() const override { return "bomb cage state"; }
};

class BombBreakFreeState : public FollowerState {
public:
    using FollowerState::FollowerState;
    // A warning still sounding stops: a level left mid-warning must not loop it on.
    ~BombBreakFreeState() override;
    const char* getName() const override { return "bomb bree state"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    void exit() override { stopWarning(); }

    float getCountdown() const { return m_countdown; }
    bool hasExploded() const { return m_exploded; }

private:
    void stopWarning();

    engine::SoundHandle* m_warning = nullptr;
    float m_countdown = 0.0f;
    bool m_exploded = false;
};

} // namespace game
