/*
 * Checks a seeded MD5 against known digests and checks that the result does not depend on how the
 * input is cut into feeds. A helper runs the needed order of calls, init, then updates, then
 * final, and returns the digest as lower-case hex for comparison. Only seed 0 is compared with
 * standard MD5 values; other seeds are compared with each other.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "engine/io/Md5.h"

namespace {

std::string hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Hashes the data in one feed when piece is 0, otherwise in feeds of that many bytes with a
// shorter last one. Empty data with a nonzero piece causes no update call.
std::string digest(const std::string& data, uint32_t seed, size_t piece = 0)
{
    engine::Md5Context context;
    engine::md5Init(context, seed);
    if (piece == 0) {
        engine::md5Update(context, data.data(), data.size());
    } else {
        for (size_t i = 0; i < data.size(); i += piece)
            engine::md5Update(context, data.data() + i, std::min(piece, data.size() - i));
    }
    engine::md5Final(context);
    return hex(context.digest, 16);
}

struct Vector {
    std::string input;
    const char* md5;
};

// The repeated letters straddle the padding limits. MD5 adds one marker byte and eight length
// bytes, so 55 bytes fill one 64-byte block exactly, while 56 need a second.
const Vector kVectors[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e" },
    { "a", "0cc175b9c0f1b6a831c399e269772661" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
    { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
    { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
    { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "57edf4a22be3c955ac49da2e2107b67a" },
    { std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65" },
    { std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218" },
    { std::string(63, 'a'), "b06521f39153d618550606be297466d5" },
    { std::string(64, 'a'), "014842d480b571495a4a0363793f7367" },
    { std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435" },
    { std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8" },
};

TEST(Digest, SeedZeroIsRfc1321Md5)
{
    for (const Vector& v : kVectors)
        EXPECT_EQ(digest(v.input, 0), v.md5) << v.input.size() << " bytes";
}

// Many blocks of varied words in one feed: a slip in the order the words enter the rounds shows here.
TEST(Digest, LongVariedInputMatchesMd5)
{
    std::string data(100000, '\0');
    // The first term repeats every 256 bytes; the second shifts it by 7 each time, so successive
    // stretches differ.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131 + 7 * (i >> 8)) & 255);
    EXPECT_EQ(digest(data, 0), "3ceacbbd8c80054dffaa049f54b71afe");
    // Feeds of 4099 bytes are 64 blocks and 3 bytes, so block boundaries drift through the feeds.
    EXPECT_EQ(digest(data, 0, 4096 + 3), "3ceacbbd8c80054dffaa049f54b71afe");
}

TEST(Digest, SplitFeedsGiveTheSameDigest)
{
    for (const Vector& v : kVectors) {
        for (uint32_t seed : { 0u, 1u, 0xDEADBEEFu }) {
            const std::string whole = digest(v.input, seed);
            // Sizes just below, at and above a block exercise the buffering of partial blocks.
            for (size_t piece : { 1, 3, 7, 63, 64, 65 })
                EXPECT_EQ(digest(v.input, seed, piece), whole) << v.input.size() << " " << piece;
        }
    }
    // Feeds of unequal length, which the helper cannot produce in this order.
    engine::Md5Context split;
    engine::md5Init(split, 42);
    engine::md5Update(split, "a", 1);
    engine::md5Update(split, "bc", 2);
    engine::md5Final(split);
    EXPECT_EQ(hex(split.digest, 16), digest("abc", 42));
}

TEST(Digest, SeedsGiveDifferentDigests)
{
    EXPECT_NE(digest("abc", 1), digest("abc", 0));
    EXPECT_NE(digest("abc", 1), digest("abc", 2));
    EXPECT_NE(digest("", 7), digest("", 8));
}

} // namespace
