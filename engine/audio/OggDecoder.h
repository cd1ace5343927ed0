#pragma once
// Decodes an Ogg Vorbis sound stream into 16-bit little-endian PCM through vorbisfile, with the engine's
// stream behind vorbisfile's callbacks.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/Ref.h"

struct OggVorbis_File;

namespace engine {

class OggDecoder {
public:
    // Decoded sizes beyond this are refused when the stream opens: no sound of ours comes near it, and a
    // hostile header can claim anything.
    static constexpr uint32_t kMaxDecodedSize = 0x0FFFFFFF;
    // Our sounds are one link each; a chain of more links than this is refused when the stream opens.
    static constexpr size_t kMaxChainLinks = 16;

    OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    virtual ~OggDecoder();

    // Closes an earlier stream first. False, with the stream closed, when it is not a playable Ogg Vorbis
    // stream (one or two channels, 100 to 100000 Hz, a known length). A chained stream plays link after
    // link; one with a link that does not read, whose links differ in channels or rate, or of more than
    // kMaxChainLinks links, is refused.
    virtual bool open(SoundStreamAdapter* stream);
    virtual bool close();
    // Bytes delivered: fewer than asked only at the end of the sound or at a decode error.
    virtual int32_t read(void* buffer, int32_t count);
    virtual int32_t getSampleRate() const { return m_sampleRate; }
    virtual int32_t getBitsPerSample() const { return 16; }
    virtual uint32_t getRawSize() const { return m_rawSize; }
    virtual uint32_t getDecodedSize() const { return m_decodedSize; }
    virtual int32_t getChannels() const { return m_channels; }
    virtual bool rewind();

private:
    std::unique_ptr<OggVorbis_File> m_file;
    bool m_open = false;
    Ref<SoundStreamAdapter> m_stream;
    uint32_t m_rawSize = 0;
    uint32_t m_decodedSize = 0;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
};

// Null when the stream does not open.
std::unique_ptr<OggDecoder> openOggDecoder(SoundStreamAdapter* stream);

} // namespace engine
