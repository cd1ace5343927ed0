#pragma once
// Music as one streamed, looping track at a time: a small state machine (stopped, playing, switching) in
// which the old track fades out before the newest queued one starts with its fade-in.

#include <deque>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/State.h"

namespace engine {

class SoundHandle;
class MusicPlayer;

class MusicTrack : public virtual Object {
public:
    // The name is the music file's path and the loaded sound's name.
    MusicTrack(const std::string& name, float fadeInTime, float fadeOutTime, float volume);

    std::string getName() const { return m_name; }
    float getFadeInTime() const { return m_fadeInTime; }
    float getFadeOutTime() const { return m_fadeOutTime; }
    float getVolume() const { return m_volume; }

private:
    std::string m_name;
    float m_fadeInTime;
    float m_fadeOutTime;
    float m_volume;
};

class MusicState : public State<const FrameEvent&, const std::string&> {
public:
    explicit MusicState(MusicPlayer& player)
        : m_player(player)
    {
    }

    virtual void queueTrack(MusicTrack* track) = 0;
    virtual bool isPlaying() = 0;
    virtual void stopNow() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

protected:
    MusicPlayer& m_player;
};

class MusicStoppedState : public MusicState {
public:
    using MusicState::MusicState;
    void enter() override;
    void queueTrack(MusicTrack* track) override;
    bool isPlaying() override { return false; }
    void stopNow() override { }
    void resume() override;
    void stop() override;
};

class MusicPlayingState : public MusicState {
public:
    using MusicState::MusicState;
    void enter() override;
    void update(const FrameEvent& event) override;
    void queueTrack(MusicTrack* track) override;
    bool isPlaying() override { return true; }
    void stopNow() override;
    void resume() override;
    void stop() override;
};

class MusicSwitchState : public MusicState {
public:
    using MusicState::MusicState;
    void enter() override;
    void update(const FrameEvent& event) override;
    void queueTrack(MusicTrack* track) override;
    bool isPlaying() override;
    void stopNow() override;
    void resume() override { }
    void stop() override;

    void startNextTrack();
};

class MusicPlayer : public virtual Object {
public:
    MusicPlayer();
    // Silences the music at once, without a fade.
    ~MusicPlayer() override;

    virtual void setState(MusicState* state);
    virtual void update(const FrameEvent& event);

    // A null track is ignored.
    void queueTrack(MusicTrack* track);
    bool isPlaying();
    void resume();
    void stop();
    void stopNow();

    // For the states.
    void enqueue(MusicTrack* track);
    void clearQueue();
    std::deque<Ref<MusicTrack>>& queue() { return m_queue; }
    SoundHandle* handle() const { return m_handle; }
    void setHandle(SoundHandle* handle) { m_handle = handle; }
    void releaseHandle();
    MusicTrack* currentTrack() const { return m_currentTrack.get(); }
    void setCurrentTrack(MusicTrack* track) { m_currentTrack = track; }
    MusicState* currentState() const;

private:
    Ref<MusicTrack> m_currentTrack;
    SoundHandle* m_handle = nullptr;
    std::deque<Ref<MusicTrack>> m_queue;
    StateHolder<const FrameEvent&, const std::string&> m_states;
};

} // namespace engine
