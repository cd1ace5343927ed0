#pragma once
// Format constants of the seeded digest and of the packed archive, shared by the engine and the tools that
// pack data: changing any of them makes every existing archive unreadable.

#include <cstdint>

namespace engine {

// The digest's four chaining words start at their RFC 1321 values plus seed times these multipliers.
constexpr uint32_t kDigestMultiplierA = 0x9E3779B1u;
constexpr uint32_t kDigestMultiplierB = 0x85EBCA77u;
constexpr uint32_t kDigestMultiplierC = 0xC2B2AE3Du;
constexpr uint32_t kDigestMultiplierD = 0x27D4EB2Fu;

// The seed of every digest in a packed archive (table of contents and entries).
constexpr uint32_t kArchiveSeed = 0x4B7A91E3u;

} // namespace engine
