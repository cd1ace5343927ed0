/*
 * Counts the hero's dashes with two states that replace each other. The recharge state regains
 * charges over time and turns a dash request into the active state, which takes one charge,
 * doubles the hero's speed and hands back to recharging when its timer runs out or endDash() is
 * called. The states keep only their timers; the count lives in the controller, so it survives
 * each change of state.
 */
#include "game/creatures/ChargeController.h"

#include "game/creatures/HeroWimbit.h"

namespace game {

namespace {

class ChargeRechargeState : public ChargeState {
public:
    using ChargeState::ChargeState;

    void enter() override { m_timer = ChargeController::kRechargeTime; }
    void update(engine::FrameEvent& event) override
    {
        // At the full count the timer stands still, so the first charge spent starts a whole 2.5 s
        // wait.
        if (m_owner.getCount() > ChargeController::kMaxCharges - 1)
            return;
        m_timer -= event.elapsed;
        if (m_timer < 0.0f) {
            m_owner.setCount(m_owner.getCount() + 1);
            // The timer restarts from the full time and drops any overshoot, so one update gives
            // back at most one charge, however long the frame was.
            m_timer = ChargeController::kRechargeTime;
        }
    }
    bool hasCharge() const override { return m_owner.getCount() > 0; }
    bool tryDash() override;
    bool isDashing() const override { return false; }
    void endDash() override { }
};

class ChargeActiveState : public ChargeState {
public:
    using ChargeState::ChargeState;

    void enter() override
    {
        setHeroSpeed(2.0f);
        // The charge is paid on entry; tryDash() has already checked that the count is above zero,
        // which keeps it from going negative.
        m_owner.setCount(m_owner.getCount() - 1);
        m_timer = ChargeController::kDashTime;
    }
    void exit() override { setHeroSpeed(1.0f); }
    void update(engine::FrameEvent& event) override
    {
        m_timer -= event.elapsed;
        if (m_timer < 0.0f)
            m_owner.setState(new ChargeRechargeState(m_owner));
    }
    bool hasCharge() const override { return false; }
    bool tryDash() override { return false; }
    bool isDashing() const override { return true; }
    void endDash() override
    {
        setHeroSpeed(1.0f);
        m_owner.setState(new ChargeRechargeState(m_owner));
    }

private:
    void setHeroSpeed(float factor)
    {
        // The hero may be null, and then only the counting and the timing run.
        if (HeroWimbit* hero = m_owner.getHero())
            hero->setSpeedFactor(factor);
    }
};

bool ChargeRechargeState::tryDash()
{
    if (!hasCharge())
        return false;
    m_owner.setState(new ChargeActiveState(m_owner));
    return true;
}

} // namespace

ChargeController::ChargeController(HeroWimbit* hero)
    : m_hero(hero)
{
    reset();
}

ChargeController::~ChargeController() = default;

void ChargeController::reset()
{
    setState(new ChargeRechargeState(*this));
    m_count = kMaxCharges;
}

bool ChargeController::hasCharge() const
{
    return current() && current()->hasCharge();
}

bool ChargeController::tryDash()
{
    // The state may replace itself during the call; this reference keeps it alive until its method
    // has returned.
    engine::Ref<ChargeState> keep = current();
    return keep && keep->tryDash();
}

bool ChargeController::isDashing() const
{
    return current() && current()->isDashing();
}

void ChargeController::update(engine::FrameEvent& event)
{
    engine::Ref<ChargeState> keep = current();
    if (keep)
        keep->update(event);
}

void ChargeController::endDash()
{
    engine::Ref<ChargeState> keep = current();
    if (keep)
        keep->endDash();
}

} // namespace game
