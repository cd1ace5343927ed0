#pragma once
// The packed archive's file layout, shared by the reader and the packer. All integers are little-endian.
//   header:  u32 magic, u16 major, u16 minor, u32 offset of the table of contents
//   table:   u16 major, u16 minor, 16-byte digest, u32 entry count, entries
//   entry:   u32 data offset, u32 data size, 16-byte data digest, u16 name length n, n name bytes ending
//            with a zero byte
// The table's digest covers the count and every entry record; every digest uses kArchiveSeed.

#include <cstdint>

namespace engine {

constexpr uint32_t kArchiveMagic = 0x54564146u;
constexpr uint16_t kArchiveMajorVersion = 1;
constexpr uint16_t kArchiveMinorVersion = 0;
constexpr uint16_t kArchiveTocMajorVersion = 1;
constexpr uint16_t kArchiveTocMinorVersion = 0;
constexpr uint32_t kArchiveHeaderSize = 12;
// The longest name record, terminating zero included.
constexpr uint32_t kArchiveMaxNameLength = 260;
constexpr uint32_t kArchiveDigestSize = 16;

} // namespace engine
