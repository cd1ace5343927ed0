/*
 * Converts between numbers and text without consulting the process locale. The two readers take a
 * cursor and an end, and move the cursor only on success; textToInt, textToDouble and scanText are
 * built on them. The format functions write into a local buffer and return a string.
 */
#include "engine/io/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipSpace(const char* p, const char* end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Reads an optionally signed decimal integer at p; false without a digit.
bool readInt(const char*& p, const char* end, int32_t& out)
{
    // Works on a copy of the cursor, so a failed read leaves p and out untouched.
    const char* q = skipSpace(p, end);
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    if (q >= end || *q < '0' || *q > '9')
        return false;
    int64_t value = 0;
    // The negative range reaches one further: 2147483648 against 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        // Clamping at every digit keeps the 64-bit value from overflowing, while the remaining
        // digits are still consumed. "99999999999" ends as 2147483647.
        value = value * 10 + (*q - '0');
        if (value > limit)
            value = limit;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    p = q;
    return true;
}

// Reads a number the way strtod does (without hexadecimal forms); false when none starts at p.
bool readDouble(const char*& p, const char* end, double& out)
{
    const char* q = skipSpace(p, end);
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    // from_chars accepts a minus sign itself, so without this check "+-5" would pass as a number.
    if (q >= end || *q == '+' || *q == '-')
        return false;
    double value = 0.0;
    const auto result = std::from_chars(q, end, value, std::chars_format::general);
    if (result.ptr == q)
        return false;
    // from_chars leaves value unset when out of range, so the exponent's sign decides: "1e-400"
    // becomes 0 and "1e400" infinity.
    if (result.ec == std::errc::result_out_of_range) {
        bool tiny = false;
        for (const char* r = q; r + 1 < result.ptr; ++r) {
            if ((*r == 'e' || *r == 'E') && r[1] == '-')
                tiny = true;
        }
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    out = negative ? -value : value;
    p = result.ptr;
    return true;
}

// Converting a double beyond the float range is undefined, so such values become infinity first. A
// NaN fails both comparisons and passes through.
float toFloat(double value)
{
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

// The end is passed along because a string_view need not be null-terminated. Trailing text is
// ignored: "12abc" gives 12.
int32_t textToInt(std::string_view text)
{
    const char* p = text.data();
    int32_t value = 0;
    return readInt(p, p + text.size(), value) ? value : 0;
}

double textToDouble(std::string_view text)
{
    const char* p = text.data();
    double value = 0.0;
    return readDouble(p, p + text.size(), value) ? value : 0.0;
}

// With "(%d,%f)" and the text "(3,x", the bracket matches, 3 is stored, the comma matches and "%f"
// fails, so 1 is returned. Each target's type must fit its letter, or std::get throws.
int scanText(std::string_view text, const char* format, std::initializer_list<ScanTarget> targets)
{
    const char* p = text.data();
    const char* end = p + text.size();
    auto target = targets.begin();
    int converted = 0;
    for (const char* f = format; *f; ++f) {
        if (isSpace(*f)) {
            p = skipSpace(p, end);
        } else if (*f == '%' && (f[1] == 'd' || f[1] == 'f')) {
            // Running out of targets ends the scan like a mismatch.
            if (target == targets.end())
                return converted;
            ++f;
            if (*f == 'd') {
                int32_t value = 0;
                if (!readInt(p, end, value))
                    return converted;
                *std::get<int32_t*>(*target) = value;
            } else {
                double value = 0.0;
                if (!readDouble(p, end, value))
                    return converted;
                *std::get<float*>(*target) = toFloat(value);
            }
            ++target;
            ++converted;
        } else {
            // A '%' before any letter but d or f is matched literally too.
            if (p >= end || *p != *f)
                return converted;
            ++p;
        }
    }
    return converted;
}

std::string formatInt(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFloat(float value)
{
    // The widest float in fixed notation with six decimals is 39 digits, a sign, a point and 6 digits.
    char buffer[64];
    // to_chars writes no terminator, so the string is built from the end pointer it returns.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string formatRange(const std::string& min, const std::string& max)
{
    std::string text;
    // The 3 covers the brackets and the comma.
    text.reserve(min.size() + max.size() + 3);
    text += '(';
    text += min;
    text += ',';
    text += max;
    text += ')';
    return text;
}

} // namespace engine
