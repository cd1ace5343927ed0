/*
 * Turns mouse events into button states, listener calls and sounds, and animates scale and alpha
 * over time. The mouse handlers change m_state, call showState and then notify, so listeners meet
 * the new state. Pressed and PressedOutside tell a release over the button, which clicks, from one
 * elsewhere, which does not. The handlers only start the scale animation and the blink; update
 * carries them on by each frame's elapsed time.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/ui/ButtonSound.h"
#include "engine/ui/Scene.h"

namespace engine {

Button::~Button()
{
    // The button owns both handles; they are given back here or when setSounds replaces them.
    releaseButtonSound(m_overSound);
    releaseButtonSound(m_pressSound);
}

void Button::activate()
{
    unblockFlags(Input);
}

void Button::deactivate()
{
    // The return to Up is silent: listeners get no leave or release call, even if the button was
    // held down.
    if (m_state != ButtonState::Up) {
        m_state = ButtonState::Up;
        showState();
    }
    blockFlags(Input);
}

void Button::setBaseScale(float x, float y)
{
    // update multiplies the up and over scales by this base. While those two are equal no
    // animation runs, and the scale set directly here stays.
    m_baseScale.set(x, y);
    setScaleXY(x, y);
}

void Button::setUpScale(const Vec2& scale)
{
    m_upScale = scale;
    m_scaleAnimated = m_upScale != m_overScale;
}

void Button::setOverScale(const Vec2& scale)
{
    m_overScale = scale;
    m_scaleAnimated = m_upScale != m_overScale;
}

void Button::addButtonListener(ButtonListener* listener, const std::string& action)
{
    m_listeners.push_back({ listener, action });
}

void Button::setSounds(const std::string& overSound, const std::string& pressSound)
{
    App* app = getApp();
    if (!app)
        return;
    auto load = [app](const std::string& name, SoundHandle*& handle) {
        // An empty name keeps the present sound rather than removing it.
        if (name.empty())
            return;
        app->loadSound(name, name);
        SoundHandle* created = app->createSoundHandle(name, true, 0);
        releaseButtonSound(handle);
        handle = created;
    };
    load(overSound, m_overSound);
    load(pressSound, m_pressSound);
}

void Button::setBlinkPeriod(float seconds)
{
    // Setting the same period again does not disturb a running blink; restartBlink is the way to
    // begin afresh.
    if (seconds == m_blinkPeriod)
        return;
    m_blinkTimer = m_blinkPeriod = seconds;
    m_blinkFadingOut = true;
    // Blinking is on only with a positive period, which update divides by.
    m_blinking = seconds > 0.0f;
}

void Button::restartBlink()
{
    if (m_blinkPeriod > 0.0f) {
        m_blinkTimer = m_blinkPeriod;
        m_blinkFadingOut = true;
        m_blinking = true;
    }
}

void Button::notifyAll(Notify operation)
{
    // A listener may add listeners; each record is read afresh and its action copied before the call.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        ButtonListener* listener = m_listeners[i].listener;
        const std::string action = m_listeners[i].action;
        if (listener)
            (listener->*operation)(action);
    }
}

void Button::notifyEnter()
{
    notifyAll(&ButtonListener::onButtonEnter);
}

void Button::notifyLeave()
{
    notifyAll(&ButtonListener::onButtonLeave);
}

void Button::notifyPress()
{
    notifyAll(&ButtonListener::onButtonPress);
}

void Button::notifyRelease()
{
    notifyAll(&ButtonListener::onButtonRelease);
}

void Button::notifyClick()
{
    notifyAll(&ButtonListener::onButtonClick);
}

void Button::startScaleAnimation(ScalePhase phase)
{
    m_scalePhase = phase;
    // Reversing midway keeps the size continuous. With a scale time of 0.4 and 0.1 left while
    // growing, the blend is 0.75; the timer becomes 0.3, and shrinking starts from 0.3 / 0.4 =
    // 0.75.
    m_scaleTimer = m_scaleTimer <= 0.0f ? m_scaleTime : m_scaleTime - m_scaleTimer;
}

void Button::mouseEnter(MouseEvent&)
{
    // A listener may drop the last outside reference to the button; this one keeps it alive for
    // the member accesses after the calls.
    Ref<Button> hold(this);
    if (m_state == ButtonState::Up) {
        m_state = ButtonState::Over;
        showState();
        notifyEnter();
        playButtonSound(m_overSound);
    } else if (m_state == ButtonState::PressedOutside) {
        // Coming back with the mouse button still held resumes the press and notifies it again,
        // but without the sound.
        m_state = ButtonState::Pressed;
        showState();
        notifyPress();
    }
    startScaleAnimation(ScalePhase::Growing);
}

void Button::mouseLeave(MouseEvent&)
{
    Ref<Button> hold(this);
    if (m_state == ButtonState::Over) {
        m_state = ButtonState::Up;
        showState();
        restartBlink();
        notifyLeave();
    } else if (m_state == ButtonState::Pressed) {
        // Leaving while held reports a release, not a leave; leftButtonUp sends the leave if the
        // mouse button comes up outside.
        m_state = ButtonState::PressedOutside;
        showState();
        notifyRelease();
    }
    startScaleAnimation(ScalePhase::Shrinking);
}

void Button::leftButtonDown(MouseEvent& event)
{
    if (m_state != ButtonState::Over)
        return;
    Ref<Button> hold(this);
    m_state = ButtonState::Pressed;
    showState();
    notifyPress();
    // Capture lets the release reach this button after the pointer has left it, which the
    // PressedOutside case of leftButtonUp depends on.
    if (event.scene)
        event.scene->setCapture(this);
    playButtonSound(m_pressSound);
}

void Button::leftButtonUp(MouseEvent& event)
{
    Ref<Button> hold(this);
    // The scene pointer is read first: a click may end in anything, and the event is the scene's.
    Scene* scene = event.scene;
    if (m_state == ButtonState::Pressed) {
        // The state is already Over when listeners run, and they hear of the release before the
        // click.
        m_state = ButtonState::Over;
        showState();
        notifyRelease();
        notifyClick();
    } else if (m_state == ButtonState::PressedOutside) {
        m_state = ButtonState::Up;
        showState();
        restartBlink();
        notifyLeave();
    }
    if (scene)
        scene->releaseCapture();
}

void Button::setScaleBetween(float b)
{
    // With up scale 1, over scale 1.2, base 2 and b = 0.5, the result is 1.1 * 2 = 2.2.
    setScaleXY((m_upScale.x + (m_overScale.x - m_upScale.x) * b) * m_baseScale.x,
        (m_upScale.y + (m_overScale.y - m_upScale.y) * b) * m_baseScale.y);
}

// A scale time of 0 (or less) makes the animation jump to its end instead of dividing by zero.
void Button::update(FrameEvent& event)
{
    if (m_scaleAnimated) {
        if (m_scalePhase == ScalePhase::Growing || m_scalePhase == ScalePhase::Shrinking)
            m_scaleTimer = std::max(0.0f, m_scaleTimer - event.elapsed);
        const bool instant = !(m_scaleTime > 0.0f);
        switch (m_scalePhase) {
        // The settled phases set the scale in every update, so a changed base or target scale
        // shows without a new animation.
        case ScalePhase::AtOver:
            setScaleXY(m_overScale.x * m_baseScale.x, m_overScale.y * m_baseScale.y);
            break;
        case ScalePhase::Growing: {
            const float b = instant ? 1.0f : 1.0f - m_scaleTimer / m_scaleTime;
            setScaleBetween(b);
            // The timer is clamped at 0, so the blend reaches exactly 1 and the phase is sure to
            // settle.
            if (b >= 1.0f)
                m_scalePhase = ScalePhase::AtOver;
            break;
        }
        case ScalePhase::Shrinking: {
            const float b = instant ? 0.0f : m_scaleTimer / m_scaleTime;
            setScaleBetween(b);
            if (b <= 0.0f)
                m_scalePhase = ScalePhase::AtUp;
            break;
        }
        case ScalePhase::AtUp:
            setScaleXY(m_upScale.x * m_baseScale.x, m_upScale.y * m_baseScale.y);
            break;
        }
    }
    if (m_blinking) {
        m_blinkTimer = std::max(0.0f, m_blinkTimer - event.elapsed);
        const float a = m_blinkTimer / m_blinkPeriod;
        // With a period of 2 and 0.5 left, alpha is 0.25 while fading out and 0.75 while fading
        // in. One full blink thus takes two periods.
        setAlpha(m_blinkFadingOut ? a : 1.0f - a);
        if (m_blinkTimer <= 0.0f) {
            m_blinkTimer = m_blinkPeriod;
            m_blinkFadingOut = !m_blinkFadingOut;
        }
    }
    Container::update(event);
}

} // namespace engine
