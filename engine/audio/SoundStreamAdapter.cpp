/*
 * Each call goes to the stream held by reference, and a missing stream or a failure is turned into
 * 0 for a read and -1 for the rest.
 */
#include "engine/audio/SoundStreamAdapter.h"

namespace engine {

SoundStreamAdapter::SoundStreamAdapter(SeekableInputStream* stream)
    : m_stream(stream)
{
}

int32_t SoundStreamAdapter::read(void* buffer, int32_t count)
{
    if (!m_stream || !buffer || count <= 0)
        return 0;
    // A negative count becomes 0, which the decoder takes as the end.
    const int32_t got = m_stream->read(buffer, count);
    return got < 0 ? 0 : got;
}

int32_t SoundStreamAdapter::seek(int32_t offset, int32_t origin)
{
    return m_stream && m_stream->seek(offset, origin) ? 0 : -1;
}

int32_t SoundStreamAdapter::tell()
{
    // A place its 32-bit seek could not return to is told as unknown.
    const int64_t position = m_stream ? m_stream->tell() : -1;
    return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t SoundStreamAdapter::close()
{
    return m_stream && m_stream->close() ? 0 : -1;
}

} // namespace engine
