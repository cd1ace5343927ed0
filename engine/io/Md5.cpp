#include "engine/io/Md5.h"

#include <cstring>

#include "engine/io/DigestConstants.h"

namespace engine {

namespace {

constexpr uint32_t kInitA = 0x67452301u;
constexpr uint32_t kInitB = 0xEFCDAB89u;
constexpr uint32_t kInitC = 0x98BADCFEu;
constexpr uint32_t kInitD = 0x10325476u;

inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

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

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

using RoundFunction = uint32_t (*)(uint32_t, uint32_t, uint32_t);

inline void step(RoundFunction f, uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a = rotl(a + f(b, c, d) + x + t, s) + b;
}

} // namespace

void md5Init(Md5Context& context, uint32_t seed)
{
    context.bitCountLow = 0;
    context.bitCountHigh = 0;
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
    size_t index = (context.bitCountLow >> 3) & 0x3F;
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    const uint32_t low = context.bitCountLow + static_cast<uint32_t>(bits);
    if (low < context.bitCountLow)
        ++context.bitCountHigh;
    context.bitCountLow = low;
    context.bitCountHigh += static_cast<uint32_t>(bits >> 32);

    size_t used = 0;
    if (index > 0) {
        const size_t room = 64 - index;
        if (length < room) {
            std::memcpy(context.buffer + index, input, length);
            return;
        }
        std::memcpy(context.buffer + index, input, room);
        md5Transform(context.state, context.buffer);
        used = room;
        index = 0;
    }
    for (; used + 64 <= length; used += 64)
        md5Transform(context.state, input + used);
    if (used < length)
        std::memcpy(context.buffer, input + used, length - used);
}

void md5Final(Md5Context& context)
{
    unsigned char lengthBytes[8];
    storeLe(lengthBytes, context.bitCountLow);
    storeLe(lengthBytes + 4, context.bitCountHigh);
    const size_t index = (context.bitCountLow >> 3) & 0x3F;
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const unsigned char padding[64] = { 0x80 };
    md5Update(context, padding, padLength);
    md5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        storeLe(context.digest + 4 * i, context.state[i]);
}

void md5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLe(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    step(F, a, b, c, d, x[0], 7, 0xd76aa478u);
    step(F, d, a, b, c, x[1], 12, 0xe8c7b756u);
    step(F, c, d, a, b, x[2], 17, 0x242070dbu);
    step(F, b, c, d, a, x[3], 22, 0xc1bdceeeu);
    step(F, a, b, c, d, x[4], 7, 0xf57c0fafu);
    step(F, d, a, b, c, x[5], 12, 0x4787c62au);
    step(F, c, d, a, b, x[6], 17, 0xa8304613u);
    step(F, b, c, d, a, x[7], 22, 0xfd469501u);
    step(F, a, b, c, d, x[8], 7, 0x698098d8u);
    step(F, d, a, b, c, x[9], 12, 0x8b44f7afu);
    step(F, c, d, a, b, x[10], 17, 0xffff5bb1u);
    step(F, b, c, d, a, x[11], 22, 0x895cd7beu);
    step(F, a, b, c, d, x[12], 7, 0x6b901122u);
    step(F, d, a, b, c, x[13], 12, 0xfd987193u);
    step(F, c, d, a, b, x[14], 17, 0xa679438eu);
    step(F, b, c, d, a, x[15], 22, 0x49b40821u);

    step(G, a, b, c, d, x[1], 5, 0xf61e2562u);
    step(G, d, a, b, c, x[6], 9, 0xc040b340u);
    step(G, c, d, a, b, x[11], 14, 0x265e5a51u);
    step(G, b, c, d, a, x[0], 20, 0xe9b6c7aau);
    step(G, a, b, c, d, x[5], 5, 0xd62f105du);
    step(G, d, a, b, c, x[10], 9, 0x02441453u);
    step(G, c, d, a, b, x[15], 14, 0xd8a1e681u);
    step(G, b, c, d, a, x[4], 20, 0xe7d3fbc8u);
    step(G, a, b, c, d, x[9], 5, 0x21e1cde6u);
    step(G, d, a, b, c, x[14], 9, 0xc33707d6u);
    step(G, c, d, a, b, x[3], 14, 0xf4d50d87u);
    step(G, b, c, d, a, x[8], 20, 0x455a14edu);
    step(G, a, b, c, d, x[13], 5, 0xa9e3e905u);
    step(G, d, a, b, c, x[2], 9, 0xfcefa3f8u);
    step(G, c, d, a, b, x[7], 14, 0x676f02d9u);
    step(G, b, c, d, a, x[12], 20, 0x8d2a4c8au);

    step(H, a, b, c, d, x[5], 4, 0xfffa3942u);
    step(H, d, a, b, c, x[8], 11, 0x8771f681u);
    step(H, c, d, a, b, x[11], 16, 0x6d9d6122u);
    step(H, b, c, d, a, x[14], 23, 0xfde5380cu);
    step(H, a, b, c, d, x[1], 4, 0xa4beea44u);
    step(H, d, a, b, c, x[4], 11, 0x4bdecfa9u);
    step(H, c, d, a, b, x[7], 16, 0xf6bb4b60u);
    step(H, b, c, d, a, x[10], 23, 0xbebfbc70u);
    step(H, a, b, c, d, x[13], 4, 0x289b7ec6u);
    step(H, d, a, b, c, x[0], 11, 0xeaa127fau);
    step(H, c, d, a, b, x[3], 16, 0xd4ef3085u);
    step(H, b, c, d, a, x[6], 23, 0x04881d05u);
    step(H, a, b, c, d, x[9], 4, 0xd9d4d039u);
    step(H, d, a, b, c, x[12], 11, 0xe6db99e5u);
    step(H, c, d, a, b, x[15], 16, 0x1fa27cf8u);
    step(H, b, c, d, a, x[2], 23, 0xc4ac5665u);

    step(I, a, b, c, d, x[0], 6, 0xf4292244u);
    step(I, d, a, b, c, x[7], 10, 0x432aff97u);
    step(I, c, d, a, b, x[14], 15, 0xab9423a7u);
    step(I, b, c, d, a, x[5], 21, 0xfc93a039u);
    step(I, a, b, c, d, x[12], 6, 0x655b59c3u);
    step(I, d, a, b, c, x[3], 10, 0x8f0ccc92u);
    step(I, c, d, a, b, x[10], 15, 0xffeff47du);
    step(I, b, c, d, a, x[1], 21, 0x85845dd1u);
    step(I, a, b, c, d, x[8], 6, 0x6fa87e4fu);
    step(I, d, a, b, c, x[15], 10, 0xfe2ce6e0u);
    step(I, c, d, a, b, x[6], 15, 0xa3014314u);
    step(I, b, c, d, a, x[13], 21, 0x4e0811a1u);
    step(I, a, b, c, d, x[4], 6, 0xf7537e82u);
    step(I, d, a, b, c, x[11], 10, 0xbd3af235u);
    step(I, c, d, a, b, x[2], 15, 0x2ad7d2bbu);
    step(I, b, c, d, a, x[9], 21, 0xeb86d391u);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace engine
