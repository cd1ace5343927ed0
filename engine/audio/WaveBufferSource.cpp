/*
 * Opening decodes the whole sound into m_pcm and lets the decoder go. After that getBytes() only
 * copies from memory, and the position belongs to the caller, so handles sharing the source don't
 * disturb one another.
 */
#include "engine/audio/WaveBufferSource.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/audio/OggDecoder.h"
#include "engine/core/App.h"
#include "engine/io/MemoryTracker.h"

namespace engine {

bool WaveBufferSource::open(SoundStreamAdapter* stream)
{
    close();
    std::unique_ptr<OggDecoder> decoder = openOggDecoder(stream);
    if (!decoder)
        return false;
    m_format = makePcmFormat(decoder->getChannels(), decoder->getSampleRate());
    const uint32_t claimed = decoder->getDecodedSize();
    if (claimed > kMaxSize) {
        if (App* app = getApp())
            app->logEngine(
                "WaveBufferSource::open: a sound of %u bytes is too large to load whole\n", claimed);
        return false;
    }
    try {
        MemoryTracker::setAllocationSite(__FILE__, __LINE__);
        m_pcm.assign(claimed, 0);
    } catch (const std::bad_alloc&) {
        m_pcm.clear();
        return false;
    }
    // The limit of kMaxSize above keeps this cast within int32_t.
    const int32_t got = claimed == 0 ? 0 : decoder->read(m_pcm.data(), static_cast<int32_t>(claimed));
    decoder->close();
    if (got <= 0) {
        close();
        if (App* app = getApp())
            app->logEngine("WaveBufferSource::open: nothing of the sound decodes\n");
        return false;
    }
    // Fewer bytes may decode than were claimed. Reads stop at m_size, so the zeros left at the end
    // of m_pcm are not played.
    m_size = static_cast<uint32_t>(got);
    return true;
}

bool WaveBufferSource::getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition)
{
    auto* out = static_cast<uint8_t*>(destination);
    // A position past the end would make the unsigned subtraction below wrap to a huge length.
    if (readPosition > m_size)
        readPosition = 0;
    const uint32_t head = std::min(count, m_size - readPosition);
    if (head != 0)
        std::memcpy(out, m_pcm.data() + readPosition, head);
    if (head == count) {
        readPosition += count;
        return false;
    }
    uint32_t done = head;
    if (loop && m_size != 0) {
        // Normally one wrap; a request longer than the whole sound wraps as often as it takes.
        while (done < count) {
            // With 1000 bytes, position 900 and 300 asked for, 100 come from the end and 200 from
            // the start, leaving the position at 200.
            const uint32_t part = std::min(count - done, m_size);
            std::memcpy(out + done, m_pcm.data(), part);
            done += part;
            readPosition = part;
        }
        return false;
    }
    // Without looping the rest is filled with zeros, and true tells the caller that the sound has
    // ended.
    std::memset(out + done, 0, count - done);
    readPosition = 0;
    return true;
}

bool WaveBufferSource::close()
{
    m_pcm.clear();
    // clear() alone keeps the capacity, so this asks for the memory back.
    m_pcm.shrink_to_fit();
    m_size = 0;
    return true;
}

} // namespace engine
