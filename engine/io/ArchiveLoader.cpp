/*
 * Opens a packed archive in a fixed order: size, magic number, version, table offset, then the
 * table itself. ArchiveToc::read checks each record as it arrives and the digest of the whole at
 * the end. After that, getInputStream looks a name up and returns a stream that calls back into
 * Read. All those streams share one file and its position, so Read puts the position right before
 * it reads.
 */
#include "engine/io/ArchiveLoader.h"

#include <cstring>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/ArchiveInputStream.h"
#include "engine/io/DigestConstants.h"
#include "engine/io/Md5.h"

namespace engine {

namespace {

// The smallest entry record: offset, size, digest, name length and a one-byte name.
constexpr uint32_t kMinEntryRecordSize = 4 + 4 + kArchiveDigestSize + 2 + 1;

// Fills the buffer or throws: a field the file ends inside is never used.
void readExact(SeekableInputStream* stream, void* buffer, int32_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    int32_t done = 0;
    // A stream may return less than was asked for, so reading goes on until the field is full;
    // zero or a negative count means it cannot be filled.
    while (done < count) {
        const int32_t got = stream->read(out + done, count - done);
        if (got <= 0)
            throw Exception("ArchiveToc::read - unexpected end of file\n");
        done += got;
    }
}

uint32_t decodeU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t decodeU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads a field and feeds its bytes to the table digest.
void readDigested(SeekableInputStream* stream, Md5Context& digest, void* buffer, int32_t count)
{
    readExact(stream, buffer, count);
    md5Update(digest, buffer, static_cast<size_t>(count));
}

// Reads n bytes where n is 2 or 4; false when the file ends first.
bool readHeaderField(SeekableInputStream* stream, unsigned char* buffer, int32_t count)
{
    // Turns the exception into a result, so that openStream can choose its own message for each
    // header field.
    try {
        readExact(stream, buffer, count);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

} // namespace

std::string toLowerAscii(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

void ArchiveToc::readTocHeader(SeekableInputStream* stream)
{
    unsigned char versions[4];
    readExact(stream, versions, 4);
    if (decodeU16(versions) != kArchiveTocMajorVersion || decodeU16(versions + 2) != kArchiveTocMinorVersion)
        throw Exception("ArchiveToc::readTocHeader - bad version number\n");
    // Only stored here; read compares it once all the records have gone through the digest.
    readExact(stream, m_digest, kArchiveDigestSize);
}

void ArchiveToc::read(SeekableInputStream* stream, uint32_t fileSize)
{
    readTocHeader(stream);
    Md5Context digest;
    md5Init(digest, kArchiveSeed);

    unsigned char field[4];
    readDigested(stream, digest, field, 4);
    const uint32_t count = decodeU32(field);
    if (count == 0)
        throw Exception("No entries in TOC");
    // Bounds the loop before it allocates anything. A record takes at least 27 bytes, so a file of
    // 2700 bytes can hold no more than 100 entries, and a count of 101 is refused.
    if (count > fileSize / kMinEntryRecordSize)
        throw Exception("ArchiveToc::read - entry count beyond the file\n");

    char name[kArchiveMaxNameLength];
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<ArchiveTocEntry>();
        readDigested(stream, digest, field, 4);
        entry->offset = decodeU32(field);
        readDigested(stream, digest, field, 4);
        entry->size = decodeU32(field);
        readDigested(stream, digest, entry->digest, kArchiveDigestSize);
        readDigested(stream, digest, field, 2);
        const uint16_t nameLength = decodeU16(field);
        // Must come before the name is read, because the length decides how many bytes go into the
        // fixed name buffer.
        if (nameLength == 0 || nameLength > kArchiveMaxNameLength)
            throw Exception("ArchiveToc::read - bad name length\n");
        readDigested(stream, digest, name, nameLength);
        // The sum is made in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
        // pass.
        if (static_cast<uint64_t>(entry->offset) + entry->size > fileSize)
            throw Exception("ArchiveToc::read - entry outside the file\n");
        // The name ends at its first zero byte, or at nameLength when there is none.
        entry->name.assign(name, strnlen(name, nameLength));
        // A copy is needed because moving the entry in the same call could leave the pointer null
        // before its name is read.
        const std::string entryName = entry->name;
        add(entryName, std::move(entry));
    }

    md5Final(digest);
    if (std::memcmp(digest.digest, m_digest, kArchiveDigestSize) != 0)
        throw Exception("Archive TOC - validation failed\n");
}

void ArchiveToc::add(const std::string& name, std::unique_ptr<ArchiveTocEntry> entry)
{
    // For a name already present try_emplace leaves the pointer unmoved, so the duplicate entry is
    // freed on return and gets no place in the order.
    auto [it, inserted] = m_entries.try_emplace(toLowerAscii(name), std::move(entry));
    if (inserted)
        m_order.push_back(it->second.get());
}

const ArchiveTocEntry* ArchiveToc::find(const std::string& name) const
{
    auto it = m_entries.find(toLowerAscii(name));
    return it == m_entries.end() ? nullptr : it->second.get();
}

void ArchiveLoader::openReader(const std::string& path)
{
    Ref<SeekableInputStream> file;
    try {
        file = getApp()->platformOpenFile(path);
    } catch (const Exception&) {
        // A throw and a null result both end in the one message below.
        file.reset();
    }
    if (!file)
        throw Exception("ArchiveLoader::openArchive: unable to open file '" + path + "' \n");
    openStream(file.get());
}

void ArchiveLoader::openStream(SeekableInputStream* stream)
{
    m_file = stream;
    m_fileSize = 0;
    // If the end cannot be reached the size stays 0, and readToc then refuses whatever offset the
    // header gives.
    if (m_file->seek(0, SeekableInputStream::End)) {
        const int32_t size = m_file->tell();
        m_fileSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    }
    m_file->seek(0, SeekableInputStream::Start);

    unsigned char header[4];
    if (!readHeaderField(m_file.get(), header, 4) || decodeU32(header) != kArchiveMagic) {
        // The file is dropped before throwing, so a rejected file does not stay attached to the
        // loader.
        m_file.reset();
        throw Exception("ArchiveLoader::openReader: invalid magic number\n");
    }
    // One 4-byte read brings both version numbers, the major in the first two bytes and the minor
    // in the last two.
    if (!readHeaderField(m_file.get(), header, 4) || decodeU16(header) != kArchiveMajorVersion
        || decodeU16(header + 2) != kArchiveMinorVersion) {
        m_file.reset();
        throw Exception("ArchiveLoader::openReader: invalid version number");
    }
    // A missing offset becomes 0, which lies inside the 12-byte header and so fails the range
    // check in readToc.
    m_tocOffset = readHeaderField(m_file.get(), header, 4) ? decodeU32(header) : 0;
    readToc();
}

void ArchiveLoader::readToc()
{
    if (!m_file)
        throw Exception("ArchiveLoader::readToc - file not open\n");
    m_toc = new ArchiveToc;
    try {
        // The test against the int32_t maximum has to precede the seek, whose argument is a signed
        // 32-bit value.
        if (m_tocOffset < kArchiveHeaderSize || m_tocOffset >= m_fileSize
            || m_tocOffset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
            || !m_file->seek(static_cast<int32_t>(m_tocOffset), SeekableInputStream::Start))
            throw Exception("ArchiveLoader::readToc - bad TOC offset\n");
        m_toc->read(m_file.get(), m_fileSize);
    } catch (const std::exception&) {
        // Whatever went wrong inside the table, the caller gets this single message.
        throw Exception("ArchiveLoader::readToc - unable to read TOC\n");
    }
}

SeekableInputStream* ArchiveLoader::getInputStream(const std::string& name)
{
    const ArchiveTocEntry* entry = m_toc ? m_toc->find(name) : nullptr;
    if (!entry)
        throw Exception("ArchiveLoader::getInputStream - no stream found\n");
    // The stream keeps a reference to this loader, so the loader lives on until its last stream
    // lets go.
    return new ArchiveInputStream(this, *entry);
}

int32_t ArchiveLoader::Read(void* buffer, uint32_t offset, int32_t count)
{
    if (!m_file)
        throw Exception("ArchiveLoader::Read - attempted read from closed archive\n");
    if (offset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    // Another entry stream may have moved the shared position since the last read. Sequential
    // reads by one stream find it already right and skip the seek.
    if (m_file->tell() != static_cast<int32_t>(offset)
        && !m_file->seek(static_cast<int32_t>(offset), SeekableInputStream::Start))
        return 0;
    return m_file->read(buffer, count);
}

void ArchiveLoader::closeArchive()
{
    // The table stays, so contains and find still answer after closing.
    m_file.reset();
}

} // namespace engine
