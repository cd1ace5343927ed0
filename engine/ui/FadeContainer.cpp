/*
 * Fades the container's alpha over time. fadeTo records direction, target and duration, or applies
 * the end state at once when the duration is not positive; update then counts the remaining time
 * down, sets the alpha and, when time runs out, calls the callback and drops the Update flag.
 */
#include "engine/ui/FadeContainer.h"

namespace engine {

FadeContainer::FadeContainer()
{
    setOwnFlags(Update);
}

FadeContainer::~FadeContainer() = default;

void FadeContainer::fadeTo(bool fadeIn, float duration, float alpha, bool deleteWhenDone)
{
    const bool running = m_fadeRemaining > 0.0f;
    // A second request in the direction already running is dropped whole, even with another
    // duration or target.
    if (fadeIn == m_fadingIn && running)
        return;
    if (fadeIn) {
        if (alpha == getAlpha() && isVisible() && !running)
            return;
        setVisible(true);
        m_deleteWhenDone = false;
    } else {
        if (1.0f - alpha == getAlpha() && !isVisible() && !running)
            return;
        m_deleteWhenDone = deleteWhenDone;
    }
    m_targetAlpha = alpha;
    setOwnFlags(Update);
    m_fadeDuration = duration;
    m_fadingIn = fadeIn;
    m_fadeRemaining = duration;
    if (duration > 0.0f)
        return;
    m_fadeRemaining = 0.0f;
    if (fadeIn) {
        setAlpha(alpha);
    } else {
        setVisible(false);
        setAlpha(1.0f - alpha);
    }
}

void FadeContainer::setFadeDoneCallback(FadeDoneCallback callback, void* data)
{
    m_doneCallback = callback;
    m_callbackData = data;
}

void FadeContainer::clearFadeDoneCallback()
{
    m_doneCallback = nullptr;
    m_callbackData = nullptr;
}

void FadeContainer::update(FrameEvent& event)
{
    Container::update(event);
    if (!(m_fadeRemaining > 0.0f && m_fadeDuration > 0.0f))
        return;
    m_fadeRemaining -= event.elapsed;
    if (m_fadeRemaining <= 0.0f) {
        m_fadeRemaining = 0.0f;
        if (m_doneCallback)
            m_doneCallback(m_callbackData);
        clearOwnFlags(Update);
        // Only a complete fade-out hides or deletes; a partial one stays on screen.
        if (!m_fadingIn && m_targetAlpha == 1.0f) {
            setVisible(false);
            if (m_deleteWhenDone)
                setOwnFlags(Delete);
        }
    }
    // Halfway through a fade with target 0.8 the level is 0.4, giving alpha 0.4 fading in and 0.6
    // fading out.
    const float level = (1.0f - m_fadeRemaining / m_fadeDuration) * m_targetAlpha;
    setAlpha(m_fadingIn ? level : 1.0f - level);
}

} // namespace engine
