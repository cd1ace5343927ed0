#pragma once
// The hero's dash charges: at most five, one spent per dash, one regained every 2.5 s while not dashing.

#include <cstdint>

#include "engine/core/FrameEvent.h"
#include "engine/core/State.h"

namespace game {

class ChargeController;
class HeroWimbit;

class ChargeState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    explicit ChargeState(ChargeController& owner)
        : m_owner(owner)
    {
    }

    virtual bool hasCharge() const = 0;
    virtual bool tryDash() = 0;
    virtual bool isDashing() const = 0;
    virtual void endDash() = 0;

protected:
    ChargeController& m_owner;
    float m_timer = 0.0f;
};

class ChargeController : public virtual engine::Object {
public:
    static constexpr int32_t kMaxCharges = 5;
    static constexpr float kRechargeTime = 2.5f;
    // How long one dash lasts.
    static constexpr float kDashTime = 0.31875f;

    // The hero owns the controller; it may be none in tests of the counting alone.
    explicit ChargeController(HeroWimbit* hero);
    ~ChargeController() override;

    virtual void reset();
    virtual bool hasCharge() const;
    virtual bool tryDash();
    virtual bool isDashing() const;
    virtual int32_t getCount() const { return m_count; }
    virtual void update(engine::FrameEvent& event);
    virtual void endDash();

    void setCount(int32_t count) { m_count = count; }
    HeroWimbit* getHero() const { return m_hero; }
    void setState(ChargeState* state) { m_states.setState(state); }

private:
    HeroWimbit* m_hero;
    int32_t m_count = kMaxCharges;
    engine::StateHolder<engine::FrameEvent&, int32_t> m_states;

    ChargeState* current() const { return static_cast<ChargeState*>(m_states.currentState()); }
};

} // namespace game
