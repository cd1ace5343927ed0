#pragma once
// A sound decoded whole into memory when it loads; any number of handles read it, each from its own
// position.

#include <vector>

#include "engine/audio/SoundDataSource.h"

namespace engine {

class WaveBufferSource : public SoundDataSource {
public:
    // Larger sounds are refused before anything is allocated: they belong in a streamed source.
    static constexpr uint32_t kMaxSize = 64u << 20;

    bool open(SoundStreamAdapter* stream) override;
    bool getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition) override;
    void rewind() override { }
    bool close() override;
    uint32_t getSize() const override { return m_size; }
    const PcmFormat& getFormat() const override { return m_format; }
    bool isStreamed() const override { return false; }

private:
    PcmFormat m_format;
    uint32_t m_size = 0;
    std::vector<uint8_t> m_pcm;
};

} // namespace engine
