#pragma once
// A playable instance of a loaded sound, with its own volume, pan, pitch, loop flag and fades. Its owner
// ends it with release().

#include <cstdint>
#include <string>

namespace engine {

class SoundHandle;

// Told when a handle wraps round to the start of its sound, and when it stops.
class SoundHandleListener {
public:
    virtual void looped(SoundHandle* handle) = 0;
    virtual void stopped(SoundHandle* handle) = 0;

protected:
    ~SoundHandleListener() = default;
};

class SoundHandle {
public:
    SoundHandle() = default;
    SoundHandle(const SoundHandle&) = delete;
    SoundHandle& operator=(const SoundHandle&) = delete;

    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual void release() = 0;
    virtual void setFrequency(float pitch) = 0;
    virtual float getFrequency() const = 0;
    virtual void setPan(float pan) = 0;
    virtual float getPan() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool getLoop() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void setFadeInTime(float seconds) = 0;
    virtual void setFadeOutTime(float seconds) = 0;
    virtual void setListener(SoundHandleListener* listener) { m_listener = listener; }
    virtual void clearListener() { m_listener = nullptr; }
    virtual void setGroup(int32_t group) { m_group = group; }
    virtual int32_t getGroup() const { return m_group; }
    virtual std::string getName() const = 0;
    virtual bool isStatic() const = 0;
    virtual bool open(const std::string& name, bool software) = 0;
    virtual void update(int32_t elapsedMs) = 0;
    virtual void refreshStatus() = 0;
    virtual void updateFade(int32_t elapsedMs) = 0;
    virtual void updateData() = 0;
    virtual void fillBuffer(uint32_t offset, uint32_t length) = 0;
    virtual void zeroBuffer(uint32_t offset, uint32_t length) = 0;
    // Bytes into the sound at which a non-looping sound starts to fade out; negative means never.
    virtual int64_t getFadeOutStart() const = 0;
    virtual void applyVolume(float volume) = 0;

protected:
    virtual ~SoundHandle() = default;

    SoundHandleListener* m_listener = nullptr;
    int32_t m_group = 0;
};

} // namespace engine
