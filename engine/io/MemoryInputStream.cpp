/*
 * Serves reads and seeks from bytes the stream owns, with one position shared by read, seek and
 * tell. Closing only clears a flag: the bytes and the position stay.
 */
#include "engine/io/MemoryInputStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {

MemoryInputStream::MemoryInputStream(std::string bytes)
    : m_bytes(std::move(bytes))
{
}

MemoryInputStream::MemoryInputStream(const void* data, size_t size)
    : m_bytes(static_cast<const char*>(data), size)
{
}

int32_t MemoryInputStream::read(void* buffer, int32_t count)
{
    const int64_t size = static_cast<int64_t>(m_bytes.size());
    if (!m_open || count <= 0 || m_position >= size)
        return 0;
    // Bounded by count, so the cast back to 32 bits loses nothing. With 10 bytes, position 8 and
    // count 5, it delivers 2.
    const int32_t delivered = static_cast<int32_t>(std::min<int64_t>(count, size - m_position));
    std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(delivered));
    m_position += delivered;
    return delivered;
}

bool MemoryInputStream::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen;
}

bool MemoryInputStream::seek(int32_t offset, int32_t origin)
{
    int64_t base = 0;
    switch (origin) {
    case Start:
        break;
    case Current:
        base = m_position;
        break;
    case End:
        base = static_cast<int64_t>(m_bytes.size());
        break;
    default:
        return false;
    }
    // Added in 64 bits so the sum cannot wrap. A refused target leaves the position where it was.
    const int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max())
        return false;
    m_position = target;
    return true;
}

int64_t MemoryInputStream::tell()
{
    return m_position;
}

} // namespace engine
