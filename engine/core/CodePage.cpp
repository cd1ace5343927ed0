/*
 * Both directions share one table for bytes 0x80 to 0x9F; the other bytes equal their code points.
 * Towards the code page, each UTF-8 sequence is decoded to a code point and then looked up. The
 * other way, each byte yields one code point, which is encoded. Undefined bytes don't survive a
 * round trip: 0x81 becomes U+FFFD, which has no byte and is dropped on the way back.
 */
#include "engine/core/CodePage.h"

#include <cstdint>

namespace os {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none.
constexpr uint16_t kHighControls[32] = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

int byteForCodePoint(uint32_t cp)
{
    // Code points 0x80 to 0x9F are left out here and match no table entry, so they give -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough, as table entries have 16 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string utf8ToCodePage(const std::string& utf8)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 1;
        uint32_t cp = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            cp = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xC2) {
            // Leads 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at
            // 0xC2.
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xF8 || i + length > utf8.size()) {
            ++i;
            continue;
        }
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC,
            // which is byte 0x80.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41
            // still yields the A.
            ++i;
            continue;
        }
        i += length;
        const int byte = byteForCodePoint(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
    }
    return out;
}

std::string codePageToUtf8(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range test
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(out, kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : 0xFFFD);
        else
            appendUtf8(out, byte);
    }
    return out;
}

} // namespace os
