/*
 * Computes a 16-byte digest over data that arrives in pieces of any length. md5Init sets the
 * chaining words from the seed, md5Update runs full 64-byte blocks through the transform and keeps
 * the tail in the context, and md5Final pads that tail and writes the state out. They must be
 * called in that order, because each works on what the earlier calls left in the context. The bit
 * count also tells how full the buffer is, so no separate fill level is stored.
 */
#include "engine/io/Md5.h"

#include <cstring>

#include "engine/io/DigestConstants.h"

namespace engine {

namespace {

constexpr uint32_t kInitA = 0x67452301u;
constexpr uint32_t kInitB = 0xEFCDAB89u;
constexpr uint32_t kInitC = 0x98BADCFEu;
constexpr uint32_t kInitD = 0x10325476u;

// n must lie in 1..31, since 0 would shift a 32-bit value right by 32, which is undefined. The
// rounds use 4 to 23.
inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Built by shifts, so the result does not depend on the machine's byte order: 01 02 03 04 gives
// 0x04030201. The casts come before the shifts because a byte of 0x80 or more would overflow a
// signed int at << 24.
inline uint32_t loadLe(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

inline void storeLe(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The round functions in the forms that shorten the chain through b, the word each step waits on: the
// parts that do not need b are added first, and G's two halves share no bits, so they add instead of or.
#define MD5_F(a, b, c, d, x, s, t) \
    a += (x) + (t);                \
    a += ((c ^ d) & b) ^ d;        \
    a = rotl(a, s) + b
// Like the other round macros, this expands to several statements and repeats its arguments, so it
// needs a braced context and plain variables as arguments.
#define MD5_G(a, b, c, d, x, s, t) \
    a += (x) + (t) + (c & ~d);     \
    a += b & d;                    \
    a = rotl(a, s) + b
#define MD5_H(a, b, c, d, x, s, t) \
    a += (x) + (t);                \
    a += b ^ c ^ d;                \
    a = rotl(a, s) + b
#define MD5_I(a, b, c, d, x, s, t) \
    a += (x) + (t);                \
    a += c ^ (b | ~d);             \
    a = rotl(a, s) + b

inline uint32_t loadWord(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Copied rather than read through a cast pointer, because md5Update passes the caller's data
    // at whatever alignment it has.
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
#else
    return loadLe(p);
#endif
}

// The transform over count consecutive blocks, the chaining words kept in registers between them.
void transformBlocks(uint32_t state[4], const unsigned char* block, size_t count)
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, block += 64) {
        // The words as they stood before this block, added back after its 64 steps.
        const uint32_t aa = a, bb = b, cc = c, dd = d;
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = loadWord(block + 4 * i);

        // Each step changes only its first argument. Instead of moving the four words along, the
        // calls rotate their names, so after four steps every name is back in its first role.
        MD5_F(a, b, c, d, x[0], 7, 0xd76aa478u);
        MD5_F(d, a, b, c, x[1], 12, 0xe8c7b756u);
        MD5_F(c, d, a, b, x[2], 17, 0x242070dbu);
        MD5_F(b, c, d, a, x[3], 22, 0xc1bdceeeu);
        MD5_F(a, b, c, d, x[4], 7, 0xf57c0fafu);
        MD5_F(d, a, b, c, x[5], 12, 0x4787c62au);
        MD5_F(c, d, a, b, x[6], 17, 0xa8304613u);
        MD5_F(b, c, d, a, x[7], 22, 0xfd469501u);
        MD5_F(a, b, c, d, x[8], 7, 0x698098d8u);
        MD5_F(d, a, b, c, x[9], 12, 0x8b44f7afu);
        MD5_F(c, d, a, b, x[10], 17, 0xffff5bb1u);
        MD5_F(b, c, d, a, x[11], 22, 0x895cd7beu);
        MD5_F(a, b, c, d, x[12], 7, 0x6b901122u);
        MD5_F(d, a, b, c, x[13], 12, 0xfd987193u);
        MD5_F(c, d, a, b, x[14], 17, 0xa679438eu);
        MD5_F(b, c, d, a, x[15], 22, 0x49b40821u);

        // The second round takes the words in steps of 5 modulo 16, starting at 1: 1, 6, 11, 0 and
        // so on.
        MD5_G(a, b, c, d, x[1], 5, 0xf61e2562u);
        MD5_G(d, a, b, c, x[6], 9, 0xc040b340u);
        MD5_G(c, d, a, b, x[11], 14, 0x265e5a51u);
        MD5_G(b, c, d, a, x[0], 20, 0xe9b6c7aau);
        MD5_G(a, b, c, d, x[5], 5, 0xd62f105du);
        MD5_G(d, a, b, c, x[10], 9, 0x02441453u);
        MD5_G(c, d, a, b, x[15], 14, 0xd8a1e681u);
        MD5_G(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
        MD5_G(a, b, c, d, x[9], 5, 0x21e1cde6u);
        MD5_G(d, a, b, c, x[14], 9, 0xc33707d6u);
        MD5_G(c, d, a, b, x[3], 14, 0xf4d50d87u);
        MD5_G(b, c, d, a, x[8], 20, 0x455a14edu);
        MD5_G(a, b, c, d, x[13], 5, 0xa9e3e905u);
        MD5_G(d, a, b, c, x[2], 9, 0xfcefa3f8u);
        MD5_G(c, d, a, b, x[7], 14, 0x676f02d9u);
        MD5_G(b, c, d, a, x[12], 20, 0x8d2a4c8au);

        // The third round goes in steps of 3 from 5: 5, 8, 11, 14, 1.
        MD5_H(a, b, c, d, x[5], 4, 0xfffa3942u);
        MD5_H(d, a, b, c, x[8], 11, 0x8771f681u);
        MD5_H(c, d, a, b, x[11], 16, 0x6d9d6122u);
        MD5_H(b, c, d, a, x[14], 23, 0xfde5380cu);
        MD5_H(a, b, c, d, x[1], 4, 0xa4beea44u);
        MD5_H(d, a, b, c, x[4], 11, 0x4bdecfa9u);
        MD5_H(c, d, a, b, x[7], 16, 0xf6bb4b60u);
        MD5_H(b, c, d, a, x[10], 23, 0xbebfbc70u);
        MD5_H(a, b, c, d, x[13], 4, 0x289b7ec6u);
        MD5_H(d, a, b, c, x[0], 11, 0xeaa127fau);
        MD5_H(c, d, a, b, x[3], 16, 0xd4ef3085u);
        MD5_H(b, c, d, a, x[6], 23, 0x04881d05u);
        MD5_H(a, b, c, d, x[9], 4, 0xd9d4d039u);
        MD5_H(d, a, b, c, x[12], 11, 0xe6db99e5u);
        MD5_H(c, d, a, b, x[15], 16, 0x1fa27cf8u);
        MD5_H(b, c, d, a, x[2], 23, 0xc4ac5665u);

        // The fourth round goes in steps of 7 from 0: 0, 7, 14, 5.
        MD5_I(a, b, c, d, x[0], 6, 0xf4292244u);
        MD5_I(d, a, b, c, x[7], 10, 0x432aff97u);
        MD5_I(c, d, a, b, x[14], 15, 0xab9423a7u);
        MD5_I(b, c, d, a, x[5], 21, 0xfc93a039u);
        MD5_I(a, b, c, d, x[12], 6, 0x655b59c3u);
        MD5_I(d, a, b, c, x[3], 10, 0x8f0ccc92u);
        MD5_I(c, d, a, b, x[10], 15, 0xffeff47du);
        MD5_I(b, c, d, a, x[1], 21, 0x85845dd1u);
        MD5_I(a, b, c, d, x[8], 6, 0x6fa87e4fu);
        MD5_I(d, a, b, c, x[15], 10, 0xfe2ce6e0u);
        MD5_I(c, d, a, b, x[6], 15, 0xa3014314u);
        MD5_I(b, c, d, a, x[13], 21, 0x4e0811a1u);
        MD5_I(a, b, c, d, x[4], 6, 0xf7537e82u);
        MD5_I(d, a, b, c, x[11], 10, 0xbd3af235u);
        MD5_I(c, d, a, b, x[2], 15, 0x2ad7d2bbu);
        MD5_I(b, c, d, a, x[9], 21, 0xeb86d391u);

        // Chains this block to the ones before it. Without the addition the steps could be run
        // backwards from the result.
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    // Stored once after the last block. A count of 0 writes back the words unchanged.
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

} // namespace

void md5Init(Md5Context& context, uint32_t seed)
{
    context.bitCountLow = 0;
    context.bitCountHigh = 0;
    // Unsigned arithmetic wraps modulo 2^32, so any seed is valid.
    context.state[0] = kInitA + seed * kDigestMultiplierA;
    context.state[1] = kInitB + seed * kDigestMultiplierB;
    context.state[2] = kInitC + seed * kDigestMultiplierC;
    context.state[3] = kInitD + seed * kDigestMultiplierD;
    std::memset(context.buffer, 0, sizeof context.buffer);
    std::memset(context.digest, 0, sizeof context.digest);
}

void md5Update(Md5Context& context, const void* data, size_t length)
{
    const auto* input = static_cast<const unsigned char*>(data);
    // Bytes waiting in the buffer. After 100 bytes the count is 800 bits, and 800 >> 3 is 100, of
    // which & 0x3F leaves 36.
    size_t index = (context.bitCountLow >> 3) & 0x3F;
    // Widened before the shift, so that the bits above the low 32 survive for the high word.
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    const uint32_t low = context.bitCountLow + static_cast<uint32_t>(bits);
    // A wrapped sum is smaller than what it started from, which signals the carry: 0xFFFFFFF8 plus
    // 8 gives 0.
    if (low < context.bitCountLow)
        ++context.bitCountHigh;
    context.bitCountLow = low;
    context.bitCountHigh += static_cast<uint32_t>(bits >> 32);

    size_t used = 0;
    if (index > 0) {
        const size_t room = 64 - index;
        // Still no full block, so the bytes just join the tail. The count above already includes
        // them.
        if (length < room) {
            std::memcpy(context.buffer + index, input, length);
            return;
        }
        // The buffered bytes come first in the message, so their block must be completed and
        // transformed before the rest of the input.
        std::memcpy(context.buffer + index, input, room);
        md5Transform(context.state, context.buffer);
        used = room;
        index = 0;
    }
    // Full blocks are read straight from the caller's memory. With 36 bytes buffered and 200
    // arriving, 28 fill the buffer, 128 go through as two blocks and 44 are kept.
    const size_t blocks = (length - used) / 64;
    transformBlocks(context.state, input + used, blocks);
    used += blocks * 64;
    // The buffer is empty at this point, so the tail starts at its beginning.
    if (used < length)
        std::memcpy(context.buffer, input + used, length - used);
}

void md5Final(Md5Context& context)
{
    // The length is saved before padding, because md5Update counts the padding bytes too.
    unsigned char lengthBytes[8];
    storeLe(lengthBytes, context.bitCountLow);
    storeLe(lengthBytes + 4, context.bitCountHigh);
    const size_t index = (context.bitCountLow >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving room for the 8 length bytes. At least one byte is added: index
    // 55 pads 1, while index 56 pads 64, the most the padding array must supply.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const unsigned char padding[64] = { 0x80 };
    md5Update(context, padding, padLength);
    // Completes the last block exactly, so the state is final after this call.
    md5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        storeLe(context.digest + 4 * i, context.state[i]);
}

// Handles a single block; md5Update uses it for the block gathered in the buffer.
void md5Transform(uint32_t state[4], const unsigned char block[64])
{
    transformBlocks(state, block, 1);
}

} // namespace engine
