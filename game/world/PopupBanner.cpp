/*
 * Plays a banner's entrance and exit by running one timer over keyframe tracks for scale, alpha
 * and position. Keys belong in before a phase starts, because its length is measured from the
 * tracks at that moment. From show, update carries the banner through the entrance to a resting
 * state, and hide sends it through the exit to Done. With showFor the rest is timed, and update
 * calls hide itself.
 */
#include "game/world/PopupBanner.h"

#include <algorithm>

namespace game {

namespace {

template <typename Value>
void addKey(engine::KeyframeCurve<Value>& curve, float time, const Value& value,
    const PopupBanner::Easing& easing)
{
    engine::Key<Value> key;
    key.time = time;
    key.value = value;
    key.easeInTime = easing.easeInTime;
    key.easeInSpeed = easing.easeInSpeed;
    key.easeOutTime = easing.easeOutTime;
    key.easeOutSpeed = easing.easeOutSpeed;
    curve.addKey(key);
}

} // namespace

PopupBanner::PopupBanner() = default;

PopupBanner::~PopupBanner() = default;

void PopupBanner::addEnterScaleKey(float time, float value, const Easing& easing)
{
    addKey(m_enter.scale, time, value, easing);
}

void PopupBanner::addLeaveScaleKey(float time, float value, const Easing& easing)
{
    addKey(m_leave.scale, time, value, easing);
}

void PopupBanner::addEnterAlphaKey(float time, float value, const Easing& easing)
{
    addKey(m_enter.alpha, time, value, easing);
}

void PopupBanner::addLeaveAlphaKey(float time, float value, const Easing& easing)
{
    addKey(m_leave.alpha, time, value, easing);
}

void PopupBanner::addEnterPositionKey(float time, const engine::Vec2& value, const Easing& easing)
{
    addKey(m_enter.position, time, value, easing);
}

void PopupBanner::addLeavePositionKey(float time, const engine::Vec2& value, const Easing& easing)
{
    addKey(m_leave.position, time, value, easing);
}

void PopupBanner::reset(bool removeWhenDone)
{
    m_removeWhenDone = removeWhenDone;
    start(m_enter);
    // Applied at once, so the banner already has its entrance pose before show is called.
    apply(m_enter);
    m_state = Reset;
}

void PopupBanner::show()
{
    setOwnFlags(Update);
    // After reset the entrance timer is already started, and during an entrance a restart would
    // make the banner jump back. Showing it while it waits to leave just cancels the leaving.
    if (m_state != Reset && m_state != Entering && m_state != EnteringThenLeave)
        start(m_enter);
    m_state = Entering;
}

void PopupBanner::showFor(float seconds)
{
    m_holdTime = seconds;
    m_hold = true;
    show();
}

void PopupBanner::hide()
{
    // An entrance is not cut short: the exit is noted and starts when the entrance ends. In states
    // not handled here the call does nothing, so hiding twice does not restart the exit.
    if (m_state == Entering) {
        m_state = EnteringThenLeave;
    } else if (m_state == Shown || m_state == Holding) {
        m_state = Leaving;
        start(m_leave);
    }
}

void PopupBanner::update(engine::FrameEvent& event)
{
    switch (m_state) {
    case Entering:
        m_timer.advance(event.elapsed);
        // The pose is applied before the end test, so the final one is set before the state
        // changes.
        apply(m_enter);
        if (m_timer.isAtEnd())
            m_state = m_hold ? Holding : Shown;
        break;
    case Holding:
        // The hold ends only below zero: 1.0 second in frames of 0.25 reaches 0 on the fourth
        // frame, and the fifth starts the exit.
        m_holdTime -= event.elapsed;
        if (m_holdTime < 0.0f)
            hide();
        break;
    case EnteringThenLeave:
        m_timer.advance(event.elapsed);
        apply(m_enter);
        if (m_timer.isAtEnd()) {
            m_state = Leaving;
            start(m_leave);
        }
        break;
    case Leaving:
        m_timer.advance(event.elapsed);
        apply(m_leave);
        if (m_timer.isAtEnd()) {
            if (m_removeWhenDone)
                setOwnFlags(Delete);
            // A banner that is not removed rests here, and a later show starts its entrance
            // afresh.
            m_state = Done;
        }
        break;
    default:
        break;
    }
    // Runs in every state, so the container's own update goes on while the banner rests.
    Container::update(event);
}

void PopupBanner::start(Tracks& tracks)
{
    // The longest track sets the length, so none is cut off: ends at 0.5, 0.8 and 0.3 give 0.8.
    const float duration
        = std::max({ tracks.scale.getEndTime(), tracks.position.getEndTime(), tracks.alpha.getEndTime() });
    m_timer.start(duration, duration);
    m_timer.restart();
}

void PopupBanner::apply(Tracks& tracks)
{
    const float t = m_timer.getValue();
    // A track without keys is skipped, which leaves that property as it was set elsewhere.
    if (tracks.scale.keyCount() != 0)
        setScale(tracks.scale.evaluate(t));
    if (tracks.alpha.keyCount() != 0)
        setAlpha(tracks.alpha.evaluate(t));
    if (tracks.position.keyCount() != 0)
        setPosition(tracks.position.evaluate(t));
}

} // namespace game
