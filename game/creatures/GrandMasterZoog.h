#pragma once
// The boss: it walks like a plain monster, is drawn from separate body, arm and head pictures per
// direction, laughs when it appears and survives bombs. Each bomb hit makes it blink red and walk faster;
// the sixth starts a two-stage death, after which the boss is finished.

#include "engine/ui/Image.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/Selector.h"
#include "game/creatures/SimpleZoog.h"
#include "game/creatures/ZoogStates.h"

namespace game {

class GrandMasterZoog : public SimpleZoog {
public:
    static constexpr int32_t kHitsToKill = 6;
    static constexpr float kSpeedStep = 1.2f;
    static constexpr float kMaxSpeedFactor = 2.85f;
    static constexpr const char* kImageFolder = "res/monsters/gmZoog/";

    explicit GrandMasterZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void spawn(PlayEvents* controller, GridObject* spawner, bool startPaused) override;
    // None shows the South group.
    void setDirection(Direction direction) override;
    // Walks faster by the speed factor the bomb hits have built up.
    engine::Ref<Mover> createMover(const MonsterParamSet& params) override;
    void resetVisualsForward() override { }
    void buildStates() override;
    // Defeated: the sixth hit has started the death.
    bool isBoss() const override { return true; }
    bool isDying() const override { return m_dying; }
    // Finished: the death has played to its end (or the level let it go).
    bool isDead() const override { return m_finished || GridObject::isDead(); }

    // The hurt state's count: one more hit taken, the walk made faster; true when it was the last.
    bool takeHit();
    void startDying() { m_dying = true; }
    void finish() { m_finished = true; }

    int32_t getHits() const { return m_hits; }
    float getSpeedFactor() const { return m_speedFactor; }
    engine::Selector* getDirectionSelector() const { return m_directions.get(); }
    // The South group's parts that the death takes apart.
    engine::Image* getHead() const { return m_head.get(); }
    engine::Image* getLeftArm() const { return m_leftArm.get(); }
    engine::Image* getRightArm() const { return m_rightArm.get(); }
    engine::Image* getBody() const { return m_body.get(); }

private:
    engine::Ref<engine::Image> m_head;
    engine::Ref<engine::Image> m_leftArm;
    engine::Ref<engine::Image> m_rightArm;
    engine::Ref<engine::Image> m_body;
    engine::Ref<engine::Selector> m_directions;
    int32_t m_hits = 0;
    float m_speedFactor = 1.0f;
    bool m_dying = false;
    bool m_finished = false;
};

// A state of the boss that catches nobody and ignores the zapper.
class GrandMasterState : public ZoogState {
public:
    GrandMasterState(GrandMasterZoog& boss, ZoogData& data)
        : ZoogState(boss, data)
        , m_boss(boss)
    {
    }

    bool canCatchFollowers() const override { return false; }
    void onZapper(bool) override { }

protected:
    GrandMasterZoog& m_boss;
};

// The boss's bombed state: it blinks red, one blink more for each earlier hit, then walks on faster or,
// at the sixth hit, dies.
class GrandMasterHurtState : public GrandMasterState {
public:
    static constexpr float kBlinkHalf = 0.1f;

    using GrandMasterState::GrandMasterState;

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    int32_t getBlinksLeft() const { return m_blinksLeft; }
    bool isTinted() const { return m_tinted; }

private:
    void setTint(bool on);

    int32_t m_blinksLeft = 0;
    float m_timer = 0.0f;
    bool m_tinted = false;
};

// Two seconds of stillness, a burst, then head and arms fly apart and fade while the body swells and
// shrinks to nothing.
class GrandMasterDeathState : public GrandMasterState {
public:
    static constexpr float kWait = 2.0f;

    using GrandMasterState::GrandMasterState;

    void enter() override;
    void exit() override;
    void update(engine::FrameEvent& frame) override;
    bool isBurstDone() const { return m_burstDone; }

private:
    void applyTracks();

    float m_timer = 0.0f;
    bool m_burstDone = false;
    engine::FloatKeyframeTrack m_scale;
    engine::FloatKeyframeTrack m_alpha;
    engine::Vec2KeyframeTrack m_headOffset;
    engine::Vec2KeyframeTrack m_armOffset;
    engine::FloatKeyframeTrack m_bodyScale;
};

} // namespace game
