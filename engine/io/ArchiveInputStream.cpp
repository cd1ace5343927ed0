/*
 * Serves one archive entry as a stream by mapping its own position to absolute offsets in the
 * loader's shared file. Each delivered piece also feeds a running digest, which close completes
 * and compares with the one from the table. A seek gives up that check for good, and a successful
 * close drops the loader, after which read throws.
 */
#include "engine/io/ArchiveInputStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/DigestConstants.h"

namespace engine {

ArchiveInputStream::ArchiveInputStream(ArchiveLoader* loader, const ArchiveTocEntry& entry)
    : m_loader(loader)
    , m_start(entry.offset)
    , m_end(static_cast<int64_t>(entry.offset) + entry.size)
    , m_position(entry.offset)
{
    std::memcpy(m_expected, entry.digest, sizeof m_expected);
    md5Init(m_digest, kArchiveSeed);
}

ArchiveInputStream::~ArchiveInputStream()
{
    try {
        close();
    } catch (const Exception& e) {
        if (App* app = getApp())
            app->logEngine("ArchiveInputStream::close - %s\n", e.what());
    }
}

int32_t ArchiveInputStream::read(void* buffer, int32_t count)
{
    if (!m_loader)
        throw Exception("Attempt to read from closed stream\n");
    if (count <= 0 || m_position >= m_end)
        return 0;
    // The smaller value is taken in 64 bits, so a long remainder is not cut off before the
    // comparison.
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, m_end - m_position));
    const int32_t got = m_loader->Read(buffer, static_cast<uint32_t>(m_position), wanted);
    if (got <= 0)
        return 0;
    const int32_t delivered = std::min(got, wanted);
    if (m_verify)
        md5Update(m_digest, buffer, static_cast<size_t>(delivered));
    m_position += delivered;
    return delivered;
}

void ArchiveInputStream::verifyRemainder()
{
    unsigned char piece[128];
    try {
        while (m_position < m_end) {
            if (read(piece, sizeof piece) <= 0)
                break;
        }
    } catch (const Exception&) {
        // Cleared before rethrowing, so that a later close, the destructor's included, does not
        // start the check again.
        m_verify = false;
        throw;
    }
    const bool complete = m_position >= m_end;
    md5Final(m_digest);
    m_verify = false;
    if (!complete || std::memcmp(m_digest.digest, m_expected, sizeof m_expected) != 0)
        throw Exception("Invalid Archive");
}

bool ArchiveInputStream::close()
{
    if (m_verify && m_loader)
        verifyRemainder();
    // Reached only when no check was due or it passed; a failed one throws above and keeps the
    // loader.
    m_loader.reset();
    return true;
}

bool ArchiveInputStream::seek(int32_t offset, int32_t origin)
{
    int64_t base = 0;
    switch (origin) {
    case Start:
        base = m_start;
        break;
    case Current:
        base = m_position;
        break;
    case End:
        base = m_end;
        break;
    default:
        return false;
    }
    const int64_t target = base + offset;
    if (target < m_start || target - m_start > std::numeric_limits<int32_t>::max())
        return false;
    m_position = target;
    // The digest needs every byte once and in order, so even a seek to the current position ends
    // checking. A refused seek returns earlier and leaves it on.
    m_verify = false;
    return true;
}

int64_t ArchiveInputStream::tell()
{
    return m_position - m_start;
}

} // namespace engine
