/*
 * Compares encoding and decoding with known pairs, then checks round trips and how decoding treats
 * padding and incomplete groups.
 */
#include "engine/io/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(engine::base64Encode(bytes), text);
        EXPECT_EQ(engine::base64Decode(text), bytes);
    }
}

TEST(Base64, RoundTripsEveryShortByteString)
{
    // Zero and high bytes show mistakes with terminators and signed characters. Lengths 0 to 4
    // cover each remainder modulo 3.
    const char samples[] = { '\x00', '\xff', '\x01', '\x80', 'A' };
    for (size_t length = 0; length <= 4; ++length) {
        for (char c : samples) {
            std::string bytes(length, c);
            if (length > 1)
                bytes[length - 1] = '\xff';
            EXPECT_EQ(engine::base64Decode(engine::base64Encode(bytes)), bytes) << length;
        }
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(engine::base64Decode(engine::base64Encode(all)), all);
}

TEST(Base64, DecodingStopsAtPadding)
{
    // Text after the padding is ignored, even when it is a valid group.
    EXPECT_EQ(engine::base64Decode("Zg==Zm9v"), "f");
    EXPECT_EQ(engine::base64Decode("Zm8=Zm9v"), "fo");
}

TEST(Base64, PartialLastGroupDecodesWithinTheInput)
{
    // A lone last character still gives a byte, with its six bits at the top: Z is 25, and 25 << 2
    // is 0x64. With m, which is 38, the byte becomes 100 | (38 >> 4) = 102, the letter f.
    EXPECT_EQ(engine::base64Decode("Zm9vZ"), std::string("foo") + static_cast<char>(0x64));
    EXPECT_EQ(engine::base64Decode("Zm9vZm"), "foof");
    EXPECT_EQ(engine::base64Decode("Z").size(), 1u);
}

} // namespace
