#pragma once
// The seeded digest: MD5 as RFC 1321 defines it, except that the four initial chaining words depend on a
// 32-bit seed (seed 0 gives plain MD5). It proves that archives and saved progress are the game's own.

#include <cstddef>
#include <cstdint>

namespace engine {

struct Md5Context {
    uint32_t bitCountLow;
    uint32_t bitCountHigh;
    uint32_t state[4];
    unsigned char buffer[64];
    unsigned char digest[16];
};

void md5Init(Md5Context& context, uint32_t seed);
void md5Update(Md5Context& context, const void* data, size_t length);
// Writes the 16-byte digest into the context; start it again with md5Init before reuse.
void md5Final(Md5Context& context);
void md5Transform(uint32_t state[4], const unsigned char block[64]);

} // namespace engine
