/*
 * Turns bytes into Base64 text and back, three bytes to four characters of six bits each. Both
 * directions share one alphabet string: encoding indexes it, decoding searches it for the
 * character's position. Neither keeps state between calls or reports an error.
 */
#include "engine/io/Base64.h"

#include <cstdint>

namespace engine {

namespace {

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position in the alphabet; any other character counts as 0.
uint32_t valueOf(char c)
{
    const size_t position = kAlphabet.find(c);
    return position == std::string::npos ? 0 : static_cast<uint32_t>(position);
}

} // namespace

std::string base64Encode(const std::string& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char matter where char is signed: a byte above 0x7F would
        // otherwise sign-extend and set the bits of its neighbours.
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16
            | static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8
            | static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. A lone 'M' (0x4D)
        // gives the positions 19 and 16, so the text is "TQ==".
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string base64Decode(const std::string& text)
{
    std::string bytes;
    // A partial last group gives at most two bytes, hence the 2.
    bytes.reserve(text.size() / 4 * 3 + 2);
    for (size_t i = 0; i < text.size(); i += 4) {
        const uint32_t first = valueOf(text[i]);
        // A final group of one character still yields one byte; its missing partner counts as 0.
        const uint32_t second = i + 1 < text.size() ? valueOf(text[i + 1]) : 0;
        bytes += static_cast<char>((first << 2 | second >> 4) & 0xFF);
        // Leaves the loop, not just the group, so text after the padding is ignored.
        if (i + 2 >= text.size() || text[i + 2] == '=')
            break;
        const uint32_t third = valueOf(text[i + 2]);
        bytes += static_cast<char>((second << 4 | third >> 2) & 0xFF);
        if (i + 3 >= text.size() || text[i + 3] == '=')
            break;
        const uint32_t fourth = valueOf(text[i + 3]);
        bytes += static_cast<char>((third << 6 | fourth) & 0xFF);
    }
    return bytes;
}

} // namespace engine
