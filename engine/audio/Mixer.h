#pragma once
// The mixing core that stands in for DirectSound's buffers here: sound buffers with a PCM format, a play
// cursor, lock/unlock, play looping or once, volume, pan and frequency, mixed into 16-bit stereo. Plain
// C++: the SDL audio device calls render() from its callback, tests call it themselves as a fake clock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/audio/MixerLimiter.h"
#include "engine/os/AudioRenderer.h"

namespace os {

// The layout of a WAVEFORMATEX record.
struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

constexpr uint16_t kFormatPcm = 1;

// Buffer capabilities, with DirectSound's numbers.
constexpr uint32_t kCapsPrimaryBuffer = 0x00000001;
constexpr uint32_t kCapsLocSoftware = 0x00000008;
constexpr uint32_t kCapsCtrlFrequency = 0x00000020;
constexpr uint32_t kCapsCtrlPan = 0x00000040;
constexpr uint32_t kCapsCtrlVolume = 0x00000080;
constexpr uint32_t kCapsCtrlPositionNotify = 0x00000100;
constexpr uint32_t kCapsGetCurrentPosition2 = 0x00010000;

constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;

constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
constexpr uint32_t kBufferSizeMin = 4;
constexpr uint32_t kBufferSizeMax = 0x0FFFFFFF;
constexpr uint32_t kBufferDescSize = 36;

struct BufferDesc {
    uint32_t size = kBufferDescSize;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    const WaveFormat* format = nullptr;
};

// The gain of a volume or attenuation in hundredths of a decibel: 10^(mB/2000), 0 at -10000 and below.
float gainFromMillibels(int32_t millibels);

class Mixer;

// One buffer of the mixer. The primary buffer only carries the output format; secondary buffers play.
// Every operation is for the main thread; the mixing thread only ever sees a buffer under the mixer's lock,
// and bytes written between lock and unlock are staged and reach the buffer at unlock.
class SoundBuffer {
public:
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    ~SoundBuffer();

    // Up to two regions: the second one exists when the range wraps past the end. Bytes 0 means the
    // whole buffer. False when already locked or the range starts outside the buffer.
    bool lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
        uint32_t* secondBytes);
    bool unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);

    bool play(uint32_t flags);
    // Keeps the position.
    bool stop();
    bool setCurrentPosition(uint32_t position);
    // The play cursor (block aligned) and a write cursor a little ahead of it, in bytes.
    bool getCurrentPosition(uint32_t* play, uint32_t* write) const;
    uint32_t getStatus() const;

    bool setVolume(int32_t millibels);
    int32_t getVolume() const;
    bool setPan(int32_t pan);
    int32_t getPan() const;
    // 100..100000 Hz, or kFrequencyOriginal for the format's own rate.
    bool setFrequency(uint32_t frequency);
    uint32_t getFrequency() const;

    // The primary buffer only.
    bool setFormat(const WaveFormat& format);

    uint32_t sizeBytes() const { return m_sizeBytes; }
    bool isPrimary() const { return (m_flags & kCapsPrimaryBuffer) != 0; }

private:
    friend class Mixer;

    SoundBuffer(std::shared_ptr<Mixer> mixer, const BufferDesc& desc);
    void updateGains();
    void updateStep();
    // Brings the float samples of the written bytes up to date; called with the mixer locked.
    void updateFloats(uint32_t offset, uint32_t bytes);
    // Adds this buffer's next frames into a stereo accumulator; called with the mixer locked.
    void mixInto(float* accumulator, uint32_t frames);
    void mixRun(float* accumulator, uint32_t frames, uint64_t& position, uint64_t step) const;
    // How many of the next frames the two-voice loop may take from this buffer.
    uint32_t pairableFrames(uint32_t frames) const;
    // Mixes the first frames both buffers can give into the accumulator, first's before second's, and says
    // how many; each then mixes the rest of its frames itself.
    static uint32_t mixPair(SoundBuffer& first, SoundBuffer& second, float* accumulator, uint32_t frames);

    std::shared_ptr<Mixer> m_mixer;
    uint32_t m_flags = 0;
    WaveFormat m_format;
    uint32_t m_sizeBytes = 0;
    uint32_t m_frameCount = 0;

    // Read by the mixing thread under the mixer's lock.
    std::vector<int16_t> m_samples;
    // The stereo samples again as floats, for the loops that read them so (empty where none do).
    std::vector<float> m_floats;
    bool m_playing = false;
    bool m_looping = false;
    uint64_t m_position = 0; // frames, 32.32 fixed point
    uint64_t m_step = 0; // frames per output frame, 32.32 fixed point
    float m_gainLeft = 1.0f;
    float m_gainRight = 1.0f;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency = kFrequencyOriginal;

    // Main thread only.
    std::vector<uint8_t> m_staging;
    uint32_t m_lockOffset = 0;
    bool m_locked = false;
};

class Mixer : public AudioRenderer, public std::enable_shared_from_this<Mixer> {
public:
    static constexpr uint32_t kOutputChannels = kChannels;

    static std::shared_ptr<Mixer> create(uint32_t outputRate);

    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Null when the description or its format is not one the mixer plays (16-bit PCM, mono or stereo).
    std::unique_ptr<SoundBuffer> createBuffer(const BufferDesc& desc);

    // Mixes the next frames of every playing buffer into interleaved 16-bit stereo, advancing their cursors;
    // sums that round beyond a 16-bit sample go through the limiter instead of clipping.
    void render(int16_t* output, uint32_t frames) override;
    // The limiter's gain after the last render: 1 while nothing is limited.
    float limiterGain() const;

    uint32_t outputRate() const { return m_outputRate; }
    uint64_t framesRendered() const;
    size_t bufferCount() const;

private:
    friend class SoundBuffer;

    explicit Mixer(uint32_t outputRate);
    void attach(SoundBuffer* buffer);
    void detach(SoundBuffer* buffer);

    // The render's sums, aligned for whole-cache-line vector stores.
    static constexpr size_t kAccumulatorAlignment = 64;
    struct AlignedDelete {
        void operator()(float* p) const { ::operator delete[](p, std::align_val_t(kAccumulatorAlignment)); }
    };

    mutable std::mutex m_mutex;
    const uint32_t m_outputRate;
    std::unique_ptr<float[], AlignedDelete> m_accumulator;
    std::vector<SoundBuffer*> m_buffers;
    MixerLimiter m_limiter;
    uint64_t m_framesRendered = 0;
};

} // namespace os
