/*
 * Reads a dump held in memory back into its header and records, copying each piece out by memcpy
 * so that alignment does not matter.
 */
#include "engine/platform/CrashDumpFormat.h"

#include <cstring>

namespace engine {

bool parseCrashDump(const std::string& bytes, CrashDumpHeader& header, std::vector<CrashDumpRecord>& records)
{
    // On failure, records may still hold those read before the bad one.
    records.clear();
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kCrashDumpMagic, sizeof kCrashDumpMagic) != 0 ||
        header.version != kCrashDumpVersion || header.headerSize != sizeof header)
        return false;
    size_t offset = sizeof header;
    // Every record moves the offset forward by at least its head, so this ends.
    while (bytes.size() - offset >= sizeof(CrashDumpRecordHead)) {
        CrashDumpRecordHead head;
        std::memcpy(&head, bytes.data() + offset, sizeof head);
        offset += sizeof head;
        if (head.type == uint32_t(CrashDumpRecordType::End))
            return head.size == 0;
        // Comparing with the bytes left, instead of adding to the offset, keeps a huge 64-bit size
        // from wrapping round.
        if (head.size > bytes.size() - offset)
            return false;
        records.push_back({CrashDumpRecordType(head.type), bytes.substr(offset, size_t(head.size))});
        offset += size_t(head.size);
    }
    // The data ran out before an End record, so the dump is cut short.
    return false;
}

} // namespace engine
