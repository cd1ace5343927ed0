#pragma once
// The sound card here: an SDL2 audio device (44100 Hz, 16-bit stereo) whose callback asks a renderer (the
// mixer) for the next frames. The only code of the sound system that includes SDL.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/os/AudioRenderer.h"

namespace os {

class AudioDevice {
public:
    static constexpr uint32_t kRate = 44100;

    // Opens the default output and starts it; null, with the reason in error, when there is none (no audio
    // driver, no sound card).
    static std::unique_ptr<AudioDevice> open(std::shared_ptr<AudioRenderer> renderer, std::string* error);

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Stops the callback for good; after it returns the renderer is never called again.
    void close();

private:
    explicit AudioDevice(std::shared_ptr<AudioRenderer> renderer);
    static void callback(void* user, uint8_t* stream, int length);

    std::shared_ptr<AudioRenderer> m_renderer;
    uint32_t m_deviceId = 0;
};

} // namespace os
