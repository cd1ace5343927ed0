/*
 * Declares the abstract base of the clickable controls, which keeps three things side by side: the
 * pointer state, the scale animation and the blink, the last two with timers of their own. A
 * subclass implements showState by reading getState, and may extend a notify method and then call
 * the base one, as Checkbox does with notifyClick. Listeners are kept as raw pointers, each beside
 * its own action name.
 */
#pragma once
// The clickable container behind every push, picture and text button and check box: a four-state machine
// fed by the scene's mouse routing, listeners told with an action name, over and press sounds, a scale
// animation between the up and over sizes, and an optional alpha blink. Subclasses build what is shown.

#include <string>
#include <vector>

#include "engine/ui/Container.h"

namespace engine {

class SoundHandle;

class ButtonListener {
public:
    virtual void onButtonEnter(const std::string& action) = 0;
    virtual void onButtonLeave(const std::string& action) = 0;
    virtual void onButtonPress(const std::string& action) = 0;
    virtual void onButtonRelease(const std::string& action) = 0;
    virtual void onButtonClick(const std::string& action) = 0;

protected:
    // Protected, so a button cannot delete a listener through this interface; the listener's owner
    // must keep it alive while the button may notify it.
    virtual ~ButtonListener() = default;
};

// Checkbox draws PressedOutside like Up and Pressed like Over.
enum class ButtonState : int32_t { Up = 0, Over = 1, PressedOutside = 2, Pressed = 3 };
// A new button starts at AtUp, which is 3; the zero value means AtOver.
enum class ScalePhase : int32_t { AtOver = 0, Growing = 1, Shrinking = 2, AtUp = 3 };

class Button : public Container {
public:
    Button() = default;
    ~Button() override;

    void activate() override;
    void deactivate() override;
    void update(FrameEvent& event) override;
    void leftButtonDown(MouseEvent& event) override;
    void leftButtonUp(MouseEvent& event) override;
    void mouseEnter(MouseEvent& event) override;
    void mouseLeave(MouseEvent& event) override;

    virtual void setBaseScale(float x, float y);
    virtual void setUpScale(const Vec2& scale);
    virtual void setOverScale(const Vec2& scale);
    // Only stores the time; the timer and the phase stay as they are.
    virtual void setScaleTime(float seconds) { m_scaleTime = seconds; }
    virtual void addButtonListener(ButtonListener* listener, const std::string& action);
    virtual void setSounds(const std::string& overSound, const std::string& pressSound);
    virtual void setBlinkPeriod(float seconds);
    // Call before Checkbox::setImages, which reads pivotMode() once and applies it to the bitmaps
    // it is given.
    virtual void setCenterPivot(bool centre) { m_centerPivot = centre; }
    virtual void showState() = 0;
    virtual void notifyEnter();
    virtual void notifyLeave();
    virtual void notifyPress();
    virtual void notifyRelease();
    virtual void notifyClick();

    ButtonState getState() const { return m_state; }
    ScalePhase getScalePhase() const { return m_scalePhase; }
    bool isBlinking() const { return m_blinking; }

protected:
    void restartBlink();
    void startScaleAnimation(ScalePhase phase);
    int32_t pivotMode() const { return m_centerPivot ? 1 : 0; }

private:
    struct ListenerRecord {
        ButtonListener* listener;
        std::string action;
    };
    using Notify = void (ButtonListener::*)(const std::string&);
    // All five listener callbacks share this signature, so any of them can be passed.
    void notifyAll(Notify operation);
    void setScaleBetween(float b);

    std::vector<ListenerRecord> m_listeners;
    // Either sound may stay null, since the ButtonSound helpers accept that.
    SoundHandle* m_overSound = nullptr;
    SoundHandle* m_pressSound = nullptr;
    ButtonState m_state = ButtonState::Up;
    bool m_scaleAnimated = false;
    // The up and over scales start equal, so the two sizes differ only after a setter changes one.
    Vec2 m_upScale { 1.0f, 1.0f };
    Vec2 m_overScale { 1.0f, 1.0f };
    Vec2 m_baseScale { 1.0f, 1.0f };
    float m_scaleTimer = 0.0f;
    float m_scaleTime = 0.5f;
    ScalePhase m_scalePhase = ScalePhase::AtUp;
    float m_blinkTimer = 0.0f;
    float m_blinkPeriod = 0.0f;
    bool m_blinkFadingOut = true;
    bool m_blinking = false;
    bool m_centerPivot = false;
};

} // namespace engine
