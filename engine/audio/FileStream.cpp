/*
 * Decodes an open Ogg Vorbis stream piece by piece into the caller's memory. Until open succeeds,
 * reads give only silence; after it each read advances the decoder, which holds the one play
 * position, and close drops the decoder together with the format and the exhausted mark.
 */
#include "engine/audio/FileStream.h"

#include <cstring>

namespace engine {

FileStream::~FileStream()
{
    close();
}

bool FileStream::open(SoundStreamAdapter* stream)
{
    close();
    m_decoder = openOggDecoder(stream);
    if (!m_decoder)
        return false;
    m_format = makePcmFormat(m_decoder->getChannels(), m_decoder->getSampleRate());
    return true;
}

bool FileStream::getBytes(uint32_t count, void* destination, bool loop, uint32_t&)
{
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    bool ended = false;
    bool rewound = false;
    while (done < count) {
        const int32_t got = m_decoder ? m_decoder->read(out + done, static_cast<int32_t>(count - done)) : 0;
        if (got > 0) {
            done += static_cast<uint32_t>(got);
            rewound = false;
            continue;
        }
        // The end shows only when a read gives nothing, so when the last bytes exactly fill a
        // request, the next call reports it.
        ended = true;
        // Nothing even right after rewinding: the stream is damaged and would be decoded for ever.
        if (rewound)
            m_exhausted = true;
        if (!loop || m_exhausted || !m_decoder) {
            std::memset(out + done, 0, count - done);
            return true;
        }
        m_decoder->rewind();
        rewound = true;
    }
    return ended;
}

void FileStream::rewind()
{
    if (m_decoder)
        m_decoder->rewind();
}

bool FileStream::close()
{
    m_decoder.reset();
    m_format = makePcmFormat(0, 0);
    m_exhausted = false;
    return true;
}

uint32_t FileStream::getSize() const
{
    return m_decoder ? m_decoder->getDecodedSize() : 0;
}

int32_t FileStream::addHandle(SoundHandle* handle)
{
    // A second handle would draw from the same decoder and take data from the first.
    if (!m_handles.empty())
        return -1;
    return SoundDataSource::addHandle(handle);
}

} // namespace engine
