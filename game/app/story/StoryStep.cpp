/*
 * Carries out the steps of a story by calling back into the Sequence that owns them. A step gets
 * its owner first, then is started, fed updates and events, and asked whether it is done. Without
 * an owner the actions do nothing. Dialog steps keep no typing progress of their own: it lives in
 * the sequence's typer, which they share.
 */
#include "game/app/story/StoryStep.h"

#include <cmath>

#include "engine/ui/Component.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/Sequence.h"

namespace game {

namespace {

constexpr const char* kFastForward = "fastForwardStep";

} // namespace

DialogStep::DialogStep(const std::string& text, const std::string& speaker)
    : m_text(text)
    , m_speaker(speaker)
{
}

void DialogStep::setOwner(Sequence* sequence)
{
    StoryStep::setOwner(sequence);
    if (engine::TextTyper* typer = sequence ? sequence->getDialogTyper() : nullptr)
        typer->setText(m_text);
}

void DialogStep::start()
{
    // The typer may still have the fast rate of an earlier line, so the normal rate is set again
    // before this line is typed.
    if (!m_owner)
        return;
    m_owner->fireEvent("dialogStart", m_speaker);
    if (engine::TextTyper* typer = m_owner->getDialogTyper()) {
        typer->setTypingParams(kLineWidth, kTypingRate, 0.0f);
        typer->setText(m_text);
        typer->resume();
    }
}

void DialogStep::stop()
{
    if (engine::TextTyper* typer = m_owner ? m_owner->getDialogTyper() : nullptr)
        typer->pause();
}

bool DialogStep::isDone()
{
    // Without a typer the line counts as done, otherwise the sequence would wait for typing that
    // cannot happen.
    engine::TextTyper* typer = m_owner ? m_owner->getDialogTyper() : nullptr;
    return !typer || typer->isDone();
}

void DialogStep::onEvent(const std::string& event)
{
    // Raises the rate from 80 to 1600, twenty times as fast. The line is still typed to its end,
    // and isDone turns true only when the typer says so.
    if (event != kFastForward)
        return;
    if (engine::TextTyper* typer = m_owner ? m_owner->getDialogTyper() : nullptr)
        typer->setTypingParams(kLineWidth, kFastRate, 0.0f);
}

EventStep::EventStep(const std::string& action, const std::string& param)
    : m_action(action)
    , m_param(param)
{
}

void EventStep::perform()
{
    if (m_owner)
        m_owner->fireEvent(m_action, m_param);
}

ImageStep::ImageStep(const std::string& dest, const std::string& image)
    : m_dest(dest)
    , m_image(image)
{
}

void ImageStep::perform()
{
    if (m_owner)
        m_owner->setImage(m_dest, m_image);
}

LayoutStep::LayoutStep(const std::string& dest, engine::Component* layout)
    : m_dest(dest)
    , m_layout(layout)
{
}

// Defined here because the header only forward-declares engine::Component, and releasing m_layout
// can need the complete type.
LayoutStep::~LayoutStep() = default;

void LayoutStep::perform()
{
    if (m_owner)
        m_owner->setLayout(m_dest, m_layout.get());
}

PauseStep::PauseStep(float duration)
    : m_duration(std::isfinite(duration) ? duration : kDefaultDuration)
    , m_remaining(m_duration)
{
}

void PauseStep::setOwner(Sequence* sequence)
{
    StoryStep::setOwner(sequence);
    m_remaining = m_duration;
}

void PauseStep::update(engine::FrameEvent& event)
{
    if (!m_running)
        return;
    m_remaining -= event.elapsed;
    if (m_remaining < 0.0f)
        m_done = true;
}

void PauseStep::onEvent(const std::string& event)
{
    // Below zero already, so the next update of a running pause ends it, even if that frame has no
    // elapsed time.
    if (event == kFastForward)
        m_remaining = -1.0f;
}

SoundStep::SoundStep(const std::string& name)
    : m_name(name)
{
}

void SoundStep::perform()
{
    if (m_owner)
        m_owner->playSound(m_name);
}

WaitEventStep::WaitEventStep(const std::string& preAction, const std::string& waitAction)
    : m_preAction(preAction)
    , m_waitAction(waitAction)
{
}

void WaitEventStep::setOwner(Sequence* sequence)
{
    StoryStep::setOwner(sequence);
    m_done = false;
}

void WaitEventStep::start()
{
    // Cleared before the event is fired: if firing it brings the awaited event back at once,
    // onEvent sets the flag and it must stay set.
    m_done = false;
    if (m_owner)
        m_owner->fireEvent(m_preAction, "");
}

void WaitEventStep::onEvent(const std::string& event)
{
    if (event == m_waitAction)
        m_done = true;
}

} // namespace game
