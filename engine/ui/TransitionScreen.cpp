/*
 * Takes a screen through delay, effect and rest, both for showing and for hiding. show() and
 * hide() attach the matching effect and set a waiting state; update() counts the delay down,
 * starts the effect and settles the state once it is done. Either effect may be absent, and
 * finishShow() or finishHide() then ends the transition directly. The screen is activated only on
 * reaching Shown and deactivated when either transition begins.
 */
#include "engine/ui/TransitionScreen.h"

namespace engine {

TransitionScreen::TransitionScreen()
{
    setOwnFlags(Visible | Update);
    // The screen listens to its own actions, so that onAction() can pass them on to actionSignal.
    setActionListener(this);
}

TransitionScreen::~TransitionScreen()
{
    // An effect may be held elsewhere too and outlive the screen, so it must not keep a target
    // that is gone.
    if (m_showEffect)
        m_showEffect->setTarget(nullptr);
    if (m_hideEffect)
        m_hideEffect->setTarget(nullptr);
}

void TransitionScreen::setTransitions(Fader* showEffect, Fader* hideEffect)
{
    // The old effects are released before the members are overwritten, while they can still be
    // reached.
    for (Fader* old : { m_showEffect.get(), m_hideEffect.get() }) {
        if (old) {
            old->setTarget(nullptr);
            removeEffect(old);
        }
    }
    m_showEffect = showEffect;
    if (m_showEffect)
        m_showEffect->setTarget(this);
    m_hideEffect = hideEffect;
    if (m_hideEffect)
        m_hideEffect->setTarget(this);
    resetTransition();
}

void TransitionScreen::resetTransition()
{
    // The hide effect comes off before the show effect goes on, so the two are not attached
    // together.
    if (m_hideEffect)
        removeEffect(m_hideEffect.get());
    if (m_showEffect) {
        addEffect(m_showEffect.get());
        // Level 0 is set now, not when the fade starts, so that it already applies during the
        // delay.
        m_showEffect->setLevel(0.0f);
    }
    deactivate();
}

// Without a show effect the screen appears as soon as its delay is over; without a hide effect it
// disappears then.
void TransitionScreen::show()
{
    resetTransition();
    m_countdown = m_delay;
    m_state = WaitingToShow;
    setOwnFlags(Visible | Update);
    // With neither effect nor delay the screen is shown within this call and does not wait for an
    // update.
    if (!m_showEffect && !(m_delay > 0.0f))
        finishShow();
}

void TransitionScreen::hide()
{
    if (m_state == Hidden)
        return;
    if (m_showEffect)
        removeEffect(m_showEffect.get());
    if (m_hideEffect) {
        addEffect(m_hideEffect.get());
        m_hideEffect->setLevel(1.0f);
    }
    m_countdown = m_delay;
    m_state = WaitingToHide;
    setOwnFlags(Visible | Update);
    deactivate();
    if (!m_hideEffect && !(m_delay > 0.0f))
        finishHide();
}

void TransitionScreen::finishShow()
{
    setVisible(true);
    m_state = Shown;
    activate();
}

void TransitionScreen::finishHide()
{
    setVisible(false);
    m_state = Hidden;
}

bool TransitionScreen::isSettled()
{
    return m_state == New || m_state == Hidden || m_state == Shown;
}

void TransitionScreen::onAction(const std::string& action)
{
    // Listeners receive a reference to this copy, which stays valid even if one of them changes or
    // destroys the string passed in.
    const std::string text = action;
    actionSignal.fire(text);
}

void TransitionScreen::update(FrameEvent& event)
{
    switch (m_state) {
    case WaitingToShow:
        m_countdown -= event.elapsed;
        // Strictly below zero, so a delay of 0 ends at the first update with any elapsed time.
        if (m_countdown < 0.0f) {
            if (m_showEffect) {
                m_state = Showing;
                m_showEffect->start(Fader::In);
            } else {
                finishShow();
            }
        }
        break;
    case Showing:
        if (!m_showEffect || m_showEffect->isDone()) {
            m_state = Shown;
            if (m_showEffect)
                removeEffect(m_showEffect.get());
            activate();
        }
        break;
    case WaitingToHide:
        m_countdown -= event.elapsed;
        if (m_countdown < 0.0f) {
            if (m_hideEffect) {
                m_state = Hiding;
                m_hideEffect->start(Fader::Out);
            } else {
                finishHide();
            }
        }
        break;
    case Hiding:
        if (!m_hideEffect || m_hideEffect->isDone()) {
            if (m_hideEffect)
                removeEffect(m_hideEffect.get());
            m_state = Hidden;
        }
        break;
    default:
        break;
    }
    // Runs in every state and after the switch, so the base class works with the state as changed
    // in this frame.
    FadeContainer::update(event);
}

} // namespace engine
