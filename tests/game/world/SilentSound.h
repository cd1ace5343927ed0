#pragma once
// Half a second of silence, enough for a sound handle to play, for tests that run sounds on the offline
// mixer.

#include <algorithm>
#include <cstdint>

#include "engine/audio/SoundDataSource.h"

namespace test {

class SilentSource : public engine::SoundDataSource {
public:
    bool open(engine::SoundStreamAdapter*) override { return true; }
    bool getBytes(uint32_t count, void* destination, bool, uint32_t& readPosition) override
    {
        std::fill_n(static_cast<uint8_t*>(destination), count, uint8_t(0));
        readPosition += count;
        return readPosition >= getSize();
    }
    void rewind() override { }
    bool close() override { return true; }
    uint32_t getSize() const override { return 22050 * 2 / 2; }
    const engine::PcmFormat& getFormat() const override { return m_format; }
    bool isStreamed() const override { return false; }

private:
    engine::PcmFormat m_format = engine::makePcmFormat(1, 22050);
};

} // namespace test
