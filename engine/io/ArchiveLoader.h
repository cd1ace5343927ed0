#pragma once
// One open packed archive: its file, read through one shared stream, and its table of contents. The table
// is verified against its digest when the archive is opened; every entry is read through a verifying
// ArchiveInputStream. Archive files are untrusted input: every field is checked against the file.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/ArchiveFormat.h"
#include "engine/io/InputStream.h"

namespace engine {

struct ArchiveTocEntry {
    unsigned char digest[kArchiveDigestSize];
    uint32_t offset;
    uint32_t size;
    // As stored in the table; lookups use the lower-cased form.
    std::string name;
};

class ArchiveToc : public Object {
public:
    // Reads the table at the stream's position; entries must lie inside the first fileSize bytes.
    void read(SeekableInputStream* stream, uint32_t fileSize);
    void readTocHeader(SeekableInputStream* stream);

    // Names compare without regard to ASCII case; of two names equal that way, the first stays.
    void add(const std::string& name, std::unique_ptr<ArchiveTocEntry> entry);
    const ArchiveTocEntry* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }

    // The entries in table order.
    const std::vector<const ArchiveTocEntry*>& entries() const { return m_order; }

private:
    std::unordered_map<std::string, std::unique_ptr<ArchiveTocEntry>> m_entries;
    std::vector<const ArchiveTocEntry*> m_order;
    unsigned char m_digest[kArchiveDigestSize] = {};
};

class ArchiveLoader : public Object {
public:
    // Opens the disk file through the application; throws an engine::Exception naming what failed.
    void openReader(const std::string& path);
    // The same over a stream that is already open (the loader takes a reference).
    void openStream(SeekableInputStream* stream);
    void readToc();

    bool contains(const std::string& name) const { return m_toc && m_toc->contains(name); }
    // A new verifying stream over the entry; throws when the table has no such name.
    SeekableInputStream* getInputStream(const std::string& name);
    // Reads from the shared file at an absolute offset.
    int32_t Read(void* buffer, uint32_t offset, int32_t count);

    ArchiveToc* toc() const { return m_toc.get(); }
    // Drops the file; entry streams still open fail their next read.
    void closeArchive();

private:
    Ref<ArchiveToc> m_toc;
    Ref<SeekableInputStream> m_file;
    uint32_t m_tocOffset = 0;
    uint32_t m_fileSize = 0;
};

// Lower-cases ASCII letters only, whatever the locale.
std::string toLowerAscii(const std::string& text);

} // namespace engine
