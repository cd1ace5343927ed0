#pragma once
// A screen that is shown and hidden with transition effects after an optional delay, and publishes every
// action of the screen (clicks, selections, keys, code) on its action signal. The screen manager drives it.

#include "engine/ui/Fader.h"
#include "engine/ui/ScreenLayout.h"

namespace engine {

class TransitionScreen : public ScreenLayout, public ActionListener {
public:
    enum State : int32_t {
        New = 0,
        Hidden = 1,
        WaitingToShow = 2,
        Showing = 3,
        Shown = 4,
        WaitingToHide = 5,
        Hiding = 6,
    };

    TransitionScreen();
    ~TransitionScreen() override;

    void update(FrameEvent& event) override;

    virtual void setTransitions(Fader* showEffect, Fader* hideEffect);
    virtual void setDelay(float seconds) { m_delay = seconds; }
    virtual void resetTransition();
    virtual void show();
    virtual void hide();
    virtual bool isSettled();

    void onAction(const std::string& action) override;

    int32_t getState() const { return m_state; }

    Signal<const std::string&> actionSignal;

private:
    void finishShow();
    void finishHide();

    int32_t m_state = New;
    Ref<Fader> m_hideEffect;
    Ref<Fader> m_showEffect;
    float m_delay = 0.0f;
    float m_countdown = 0.0f;
};

} // namespace engine
