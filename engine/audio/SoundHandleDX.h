#pragma once
// The two kinds of sound handle, each playing through one DirectSound buffer, which here is a buffer of
// our own mixer (engine/audio/Mixer.h). SoundHandleDX streams: it plays a two-second ring and refills
// the half the play cursor has left from its source. StaticSoundHandleDX copies its whole sound into its
// buffer once.

#include <memory>

#include "engine/audio/SoundHandle.h"
#include "engine/audio/Mixer.h"

namespace engine {

class SimpleSoundDX;
class SoundDataSource;

// The buffer volume, in hundredths of a decibel, of a linear volume: 2000 ln v, truncated, -10000 at 0.
int32_t volumeToMillibels(float volume);

class SoundHandleDX : public SoundHandle {
public:
    enum FadeState : int32_t { FadingIn = 0, Steady = 1, FadingOut = 2 };

    explicit SoundHandleDX(SimpleSoundDX* system);

    bool play() override;
    void pause() override;
    void stop() override;
    void rewind() override;
    void release() override;
    void setFrequency(float pitch) override;
    float getFrequency() const override { return m_pitch; }
    void setPan(float pan) override;
    float getPan() const override { return m_pan; }
    void setVolume(float volume) override;
    float getVolume() const override { return m_volume; }
    void setLoop(bool loop) override { m_loop = loop; }
    bool getLoop() const override { return m_loop; }
    bool isPlaying() const override { return m_playing; }
    void setFadeInTime(float seconds) override;
    void setFadeOutTime(float seconds) override;
    std::string getName() const override { return m_name; }
    bool isStatic() const override { return false; }
    bool open(const std::string& name, bool software) override;
    void update(int32_t elapsedMs) override;
    void refreshStatus() override { }
    void updateFade(int32_t elapsedMs) override;
    void updateData() override;
    void fillBuffer(uint32_t offset, uint32_t length) override;
    void zeroBuffer(uint32_t offset, uint32_t length) override;
    int64_t getFadeOutStart() const override;
    void applyVolume(float volume) override;

    // The sound system is going away: drop the source and stop asking the system for volumes.
    void detachFromSystem();

    FadeState fadeState() const { return m_fadeState; }
    uint32_t bytesPlayed() const { return m_bytesPlayed; }
    os::SoundBuffer* buffer() const { return m_buffer.get(); }

protected:
    ~SoundHandleDX() override = default;

    // Listener calls may release the handle; the release waits until the outermost operation returns.
    class Busy {
    public:
        explicit Busy(SoundHandleDX& handle)
            : m_handle(handle)
        {
            ++m_handle.m_busy;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy();

    private:
        SoundHandleDX& m_handle;
    };

    void notifyStopped();
    void notifyLooped();
    void startFadeIn();
    std::unique_ptr<os::SoundBuffer> createBuffer(
        uint32_t flags, uint32_t size, const os::WaveFormat& format);
    // The named source, rewound and holding this handle; null when this handle is open already, has no
    // system, or the source is unknown or refuses another handle.
    SoundDataSource* claimSource(const std::string& name);
    void destroy();

    SimpleSoundDX* m_system = nullptr;
    SoundDataSource* m_source = nullptr;
    std::unique_ptr<os::SoundBuffer> m_buffer;
    uint32_t m_bufferSize = 0;
    uint32_t m_halfSize = 0;
    uint32_t m_pendingHalf = 0;
    uint32_t m_readPosition = 0;
    std::string m_name;
    float m_pitch = 1.0f;
    float m_volume = 1.0f;
    float m_pan = 0.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_ended = false;
    uint32_t m_endOffset = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_bytesPlayed = 0;
    uint32_t m_lastCursor = 0;
    float m_fadeInTime = 0.0f;
    float m_fadeOutTime = 0.0f;
    float m_fadeTimer = -1.0f;
    FadeState m_fadeState = Steady;

private:
    int32_t m_busy = 0;
    bool m_releaseRequested = false;
};

class StaticSoundHandleDX : public SoundHandleDX {
public:
    explicit StaticSoundHandleDX(SimpleSoundDX* system)
        : SoundHandleDX(system)
    {
    }

    bool play() override;
    void rewind() override;
    bool isStatic() const override { return true; }
    bool open(const std::string& name, bool software) override;
    void refreshStatus() override;
    void updateData() override;
    int64_t getFadeOutStart() const override;

protected:
    ~StaticSoundHandleDX() override = default;

private:
    uint32_t m_avgBytesPerSec = 0;
};

} // namespace engine
