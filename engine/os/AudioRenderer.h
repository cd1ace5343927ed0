#pragma once
// What the audio device asks, from its callback thread, for the next frames of interleaved 16-bit stereo:
// the mixer above this floor answers it, so that the device binds SDL and nothing else.

#include <cstdint>

namespace os {

class AudioRenderer {
public:
    static constexpr uint32_t kChannels = 2;

    virtual ~AudioRenderer() = default;
    virtual void render(int16_t* output, uint32_t frames) = 0;
};

} // namespace os
