/*
 * Reads a stream through a fixed buffer, where the bytes from m_next up to m_end are still unread.
 * Every way of reading takes those first, which keeps the bytes in order.
 */
#include "engine/io/XmlInputSource.h"

#include <algorithm>
#include <cstring>

namespace engine {

StreamXmlInputSource::StreamXmlInputSource(InputStream* stream)
    : m_stream(stream)
{
}

bool StreamXmlInputSource::close()
{
    return m_stream ? m_stream->close() : false;
}

int32_t StreamXmlInputSource::read(void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    const int32_t buffered = std::min(count, m_end - m_next);
    if (buffered > 0) {
        std::memcpy(out, m_buffer + m_next, static_cast<size_t>(buffered));
        m_next += buffered;
    }
    if (buffered == count || !m_stream)
        return buffered;
    // The remainder goes straight to the caller's memory, and a negative result counts as nothing
    // read.
    const int32_t direct = m_stream->read(out + buffered, count - buffered);
    return buffered + std::max(direct, 0);
}

bool StreamXmlInputSource::fill()
{
    // Emptied first, so a failed read leaves no stale bytes.
    m_next = 0;
    m_end = 0;
    if (!m_stream)
        return false;
    const int32_t delivered = m_stream->read(m_buffer, kBufferSize);
    if (delivered <= 0)
        return false;
    m_end = std::min(delivered, kBufferSize);
    return true;
}

int32_t StreamXmlInputSource::refill()
{
    return fill() ? m_buffer[m_next++] : -1;
}

const unsigned char* StreamXmlInputSource::buffered(int32_t& count)
{
    if (m_next >= m_end)
        fill();
    count = m_end - m_next;
    return m_buffer + m_next;
}

void StreamXmlInputSource::consume(int32_t count)
{
    // Clamped so that m_next cannot pass m_end or move back.
    m_next += std::clamp(count, 0, m_end - m_next);
}

} // namespace engine
