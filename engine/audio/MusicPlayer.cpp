/*
 * Hands each music request to the current state object, which works on the player's queue and
 * sound handle and may put another state in its place. A track queued while stopped passes through
 * every state: stopped moves to playing, whose next update sees the queue and moves to switching,
 * which waits for the old handle to fall silent, releases it and starts the new track. Nothing
 * advances unless update() keeps being called.
 */
#include "engine/audio/MusicPlayer.h"

#include "engine/audio/SoundHandle.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/App.h"

namespace engine {

MusicTrack::MusicTrack(const std::string& name, float fadeInTime, float fadeOutTime, float volume)
    : m_name(name)
    , m_fadeInTime(fadeInTime)
    , m_fadeOutTime(fadeOutTime)
    , m_volume(volume)
{
}

// ---------------------------------------------------------------------------------------------------------

void MusicStoppedState::enter()
{
    // The handle is kept, not released, so resume() can play the same one again.
    if (SoundHandle* handle = m_player.handle())
        handle->pause();
}

void MusicStoppedState::queueTrack(MusicTrack* track)
{
    m_player.enqueue(track);
    // The playing state does not start the new track itself: its next update() finds the queue
    // filled and begins the switch.
    m_player.setState(new MusicPlayingState(m_player));
}

void MusicStoppedState::resume()
{
    m_player.setState(new MusicPlayingState(m_player));
}

void MusicStoppedState::stop()
{
    if (SoundHandle* handle = m_player.handle())
        handle->stop();
}

void MusicPlayingState::enter()
{
    if (SoundHandle* handle = m_player.handle())
        handle->play();
}

void MusicPlayingState::update(const FrameEvent&)
{
    if (!m_player.queue().empty()) {
        m_player.setState(new MusicSwitchState(m_player));
        return;
    }
    // Tracks loop, so a silent handle means something else ended it. With no handle the state
    // stays and waits for the queue.
    SoundHandle* handle = m_player.handle();
    if (!handle || handle->isPlaying())
        return;
    m_player.setState(new MusicStoppedState(m_player));
}

void MusicPlayingState::queueTrack(MusicTrack* track)
{
    m_player.enqueue(track);
}

void MusicPlayingState::stopNow()
{
    m_player.setState(new MusicStoppedState(m_player));
}

void MusicPlayingState::resume()
{
    if (SoundHandle* handle = m_player.handle())
        handle->play();
}

void MusicPlayingState::stop()
{
    // With the queue empty, the switch state waits for the handle to finish stopping, finds
    // nothing to start and ends in the stopped state.
    m_player.clearQueue();
    m_player.setState(new MusicSwitchState(m_player));
}

void MusicSwitchState::enter()
{
    if (SoundHandle* handle = m_player.handle())
        handle->stop();
}

void MusicSwitchState::update(const FrameEvent&)
{
    SoundHandle* handle = m_player.handle();
    if (handle && handle->isPlaying())
        return;
    // setHandle() overwrites the pointer without releasing it, so the old handle has to go before
    // startNextTrack() stores a new one.
    m_player.releaseHandle();
    startNextTrack();
}

void MusicSwitchState::queueTrack(MusicTrack* track)
{
    m_player.enqueue(track);
}

bool MusicSwitchState::isPlaying()
{
    SoundHandle* handle = m_player.handle();
    return handle && handle->isPlaying();
}

void MusicSwitchState::stopNow()
{
    m_player.setState(new MusicSwitchState(m_player));
}

void MusicSwitchState::stop()
{
    m_player.clearQueue();
}

void MusicSwitchState::startNextTrack()
{
    std::deque<Ref<MusicTrack>>& queue = m_player.queue();
    if (queue.empty()) {
        m_player.setState(new MusicStoppedState(m_player));
        return;
    }
    // Only the most recently queued track plays.
    while (queue.size() > 1)
        queue.pop_front();
    // Takes a reference of its own first, since the queue's reference goes with the popped entry.
    Ref<MusicTrack> track = queue.front();
    queue.pop_front();
    m_player.setCurrentTrack(track);

    const std::string name = track->getName();
    SoundHandle* handle = nullptr;
    if (App* app = getApp()) {
        app->loadStreamedSound(name, name);
        handle = app->createSoundHandle(name, false, kSoundGroupMusic);
    }
    // Reached without an App as well. update() has already released the old handle, so the player
    // ends up stopped with neither a handle nor a current track.
    if (!handle) {
        m_player.setCurrentTrack(nullptr);
        m_player.setState(new MusicStoppedState(m_player));
        return;
    }
    handle->setFadeInTime(track->getFadeInTime());
    handle->setFadeOutTime(track->getFadeOutTime());
    handle->setLoop(true);
    handle->setVolume(track->getVolume());
    m_player.setHandle(handle);
    handle->play();
    m_player.setState(new MusicPlayingState(m_player));
}

// ---------------------------------------------------------------------------------------------------------

MusicPlayer::MusicPlayer()
{
    m_states.setState(new MusicStoppedState(*this));
}

MusicPlayer::~MusicPlayer()
{
    if (m_handle) {
        m_handle->setFadeOutTime(0.0f);
        m_handle->release();
        m_handle = nullptr;
    }
    m_queue.clear();
    m_currentTrack.reset();
}

MusicState* MusicPlayer::currentState() const
{
    // The cast holds because setState() accepts nothing but a MusicState and the constructor
    // installs the first one.
    return static_cast<MusicState*>(m_states.currentState());
}

void MusicPlayer::setState(MusicState* state)
{
    m_states.setState(state);
}

// Every entry keeps the state it calls alive: the state may replace itself on the way.
void MusicPlayer::update(const FrameEvent& event)
{
    Ref<MusicState> state(currentState());
    state->update(event);
}

void MusicPlayer::queueTrack(MusicTrack* track)
{
    if (!track)
        return;
    Ref<MusicTrack> keep(track);
    Ref<MusicState> state(currentState());
    state->queueTrack(track);
}

bool MusicPlayer::isPlaying()
{
    // No reference is taken here, because no state's isPlaying() replaces the state.
    return currentState()->isPlaying();
}

void MusicPlayer::resume()
{
    Ref<MusicState> state(currentState());
    state->resume();
}

void MusicPlayer::stop()
{
    Ref<MusicState> state(currentState());
    state->stop();
}

void MusicPlayer::stopNow()
{
    Ref<MusicState> state(currentState());
    state->stopNow();
}

void MusicPlayer::enqueue(MusicTrack* track)
{
    m_queue.emplace_back(track);
}

void MusicPlayer::clearQueue()
{
    m_queue.clear();
}

void MusicPlayer::releaseHandle()
{
    if (m_handle) {
        m_handle->release();
        m_handle = nullptr;
    }
}

} // namespace engine
