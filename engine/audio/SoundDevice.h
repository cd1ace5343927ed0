#pragma once
// The DirectSound device here: our own Mixer, played through the SDL audio device, or offline (no output)
// for tests, which then advance the mixer themselves.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/os/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace os {

constexpr uint32_t kCooperativePriority = 2;

class SoundDevice {
public:
    // Null, with the reason in error, when no audio output can be opened.
    static std::unique_ptr<SoundDevice> create(std::string* error);
    static std::unique_ptr<SoundDevice> createOffline(uint32_t outputRate = AudioDevice::kRate);

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    ~SoundDevice();

    bool setCooperativeLevel(void* window, uint32_t level);
    std::unique_ptr<SoundBuffer> createSoundBuffer(const BufferDesc& desc);

    // Closes the output before anything else goes: buffers may outlive the device, silently.
    void close();

    Mixer& mixer() { return *m_mixer; }
    bool isOffline() const { return !m_output; }

private:
    SoundDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioDevice> output);

    std::shared_ptr<Mixer> m_mixer;
    std::unique_ptr<AudioDevice> m_output;
};

} // namespace os
