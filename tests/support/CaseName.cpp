/*
 * Spells a text in letters, digits and underscores in one pass, with a second, all-hex pass when
 * the first leaves nothing.
 */
#include "support/CaseName.h"

namespace test {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendHex(std::string& name, char c)
{
    // Unsigned first, since a negative char shifted would index before kHex.
    const unsigned char byte = static_cast<unsigned char>(c);
    name += 'x';
    name += kHex[byte >> 4];
    name += kHex[byte & 15];
}

}

std::string caseName(std::string_view text, std::string_view separators)
{
    std::string name;
    bool pendingSeparator = false;
    for (const char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            // Only noted here and written before the next kept byte, so " a, b" gives a_b.
            pendingSeparator = !name.empty();
            continue;
        }
        if (pendingSeparator)
            name += '_';
        pendingSeparator = false;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += c;
        } else {
            appendHex(name, c);
        }
    }
    if (name.empty()) {
        for (const char c : text)
            appendHex(name, c);
    }
    return name.empty() ? "Empty" : name;
}

}
