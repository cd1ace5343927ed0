#pragma once
// A clock that runs from 0 to a duration, forwards or back, and yields elapsed time times a rate.

#include "engine/core/Object.h"

namespace engine {

class RampTimer : public Object {
public:
    // rate = range / duration, or 0 for a zero duration; then restarts.
    void start(float duration, float range);
    void restart();
    // Elapsed time stays clamped to 0..duration; nothing happens while the timer is not running.
    void advance(float dt);
    bool isAtEnd() const { return m_elapsed >= m_duration; }
    float getValue() const { return m_elapsed * m_rate; }

    float duration() const { return m_duration; }
    float elapsed() const { return m_elapsed; }

    bool running = false;
    bool forward = true;

private:
    float m_duration = 0.0f;
    float m_rate = 0.0f;
    float m_elapsed = 0.0f;
};

} // namespace engine
