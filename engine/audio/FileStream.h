#pragma once
// A streamed sound: keeps its Ogg Vorbis stream open and decodes while a handle plays it. One handle at a
// time.

#include <memory>

#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundDataSource.h"

namespace engine {

class FileStream : public SoundDataSource {
public:
    ~FileStream() override;

    bool open(SoundStreamAdapter* stream) override;
    // The read position is not used: the decoder keeps its own.
    bool getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition) override;
    void rewind() override;
    bool close() override;
    uint32_t getSize() const override;
    const PcmFormat& getFormat() const override { return m_format; }
    bool isStreamed() const override { return true; }
    int32_t addHandle(SoundHandle* handle) override;
    bool isExhausted() const override { return m_exhausted; }

private:
    PcmFormat m_format;
    std::unique_ptr<OggDecoder> m_decoder;
    bool m_exhausted = false;
};

} // namespace engine
