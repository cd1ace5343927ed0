#pragma once
// Builds packed archives byte by byte for the reader's tests: header, the entries' data in order, then the
// table of contents, every field written out by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/DigestConstants.h"
#include "engine/io/Md5.h"

namespace test {

struct HandEntry {
    std::string name;
    std::string data;
};

inline void putU16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

inline void putU32(std::string& out, uint32_t v)
{
    putU16(out, static_cast<uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<uint16_t>(v >> 16));
}

inline std::string seededDigest(const std::string& bytes)
{
    engine::Md5Context context;
    engine::md5Init(context, engine::kArchiveSeed);
    engine::md5Update(context, bytes.data(), bytes.size());
    engine::md5Final(context);
    return std::string(reinterpret_cast<const char*>(context.digest), 16);
}

struct BuiltArchive {
    std::string bytes;
    uint32_t tocOffset = 0;
    // Where the entry count lies.
    uint32_t countOffset = 0;
};

inline BuiltArchive buildArchive(const std::vector<HandEntry>& entries)
{
    BuiltArchive archive;
    std::string data;
    std::string records;
    putU32(records, static_cast<uint32_t>(entries.size()));
    uint32_t offset = 12;
    for (const HandEntry& entry : entries) {
        putU32(records, offset);
        putU32(records, static_cast<uint32_t>(entry.data.size()));
        records += seededDigest(entry.data);
        putU16(records, static_cast<uint16_t>(entry.name.size() + 1));
        records += entry.name;
        records += '\0';
        data += entry.data;
        offset += static_cast<uint32_t>(entry.data.size());
    }
    archive.tocOffset = offset;
    archive.bytes += "FAVT";
    putU16(archive.bytes, 1);
    putU16(archive.bytes, 0);
    putU32(archive.bytes, offset);
    archive.bytes += data;
    putU16(archive.bytes, 1);
    putU16(archive.bytes, 0);
    archive.bytes += seededDigest(records);
    archive.countOffset = static_cast<uint32_t>(archive.bytes.size());
    archive.bytes += records;
    return archive;
}

// Rewrites the table digest after a test changed the records.
inline void resealToc(BuiltArchive& archive)
{
    const std::string records = archive.bytes.substr(archive.countOffset);
    archive.bytes.replace(archive.countOffset - 16, 16, seededDigest(records));
}

} // namespace test
