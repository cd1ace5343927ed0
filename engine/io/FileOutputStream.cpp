/*
 * Writes bytes to a stdio file that it owns from construction until close, expanding each line
 * feed on the way. The result of write counts the caller's bytes, not those stored, so it compares
 * directly with count.
 */
#include "engine/io/FileOutputStream.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Exception.h"
#include "engine/io/FileSystem.h"
#include "engine/os/AtomicFile.h"

namespace engine {

FileOutputStream::FileOutputStream(const std::string& path)
{
    // Binary mode: the line-feed translation is done in write, the same on every platform.
    m_file = std::fopen(toForwardSlashes(path).c_str(), "w+b");
    if (!m_file)
        throw Exception("Unable to open file");
}

FileOutputStream::FileOutputStream(std::FILE* file)
    : m_file(file)
{
    if (!m_file)
        throw Exception("Unable to open file");
}

FileOutputStream::~FileOutputStream()
{
    // The result of fclose is dropped here; a caller that must know whether the last buffered
    // bytes were written calls close first.
    close();
}

int32_t FileOutputStream::flushToDisk()
{
    return m_file ? os::flushToDisk(m_file) : EBADF;
}

int32_t FileOutputStream::close()
{
    if (!m_file)
        return 0;
    const int result = std::fclose(m_file);
    m_file = nullptr;
    return result;
}

int32_t FileOutputStream::write(const void* data, int32_t count)
{
    if (!m_file || count <= 0)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int32_t written = 0;
    // Each pass writes the run up to the next line feed, then the line feed as two bytes: 'a',
    // line feed, 'b' stores four bytes and returns 3.
    while (written < count) {
        const void* lineFeed = std::memchr(bytes + written, '\n', static_cast<size_t>(count - written));
        const int32_t run = lineFeed
            ? static_cast<int32_t>(static_cast<const char*>(lineFeed) - (bytes + written))
            : count - written;
        if (run > 0) {
            const size_t put = std::fwrite(bytes + written, 1, static_cast<size_t>(run), m_file);
            written += static_cast<int32_t>(put);
            if (put != static_cast<size_t>(run))
                return written;
        }
        if (!lineFeed)
            break;
        // On failure the line feed stays uncounted, even if the carriage return was written.
        if (std::fwrite("\r\n", 1, 2, m_file) != 2)
            return written;
        ++written;
    }
    return written;
}

} // namespace engine
