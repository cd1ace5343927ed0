/*
 * Compares, parses and formats short texts. The formatting functions build their result in a local
 * string or buffer and write the caller's out last. Integers reach digit grouping as decimal text:
 * formatGroupedInt prints the value through stringPrintf and hands it to formatLocaleNumber, which
 * takes its separators from numberFormat. Those are read on first use and shared from then on, the
 * one lasting state here. formatChecked does its own scanning and leaves the padding to formatInt.
 */
#include "engine/core/StringUtils.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <locale>
#include <mutex>

#include "engine/core/App.h"
#include "engine/core/CrashText.h"

namespace engine {

unsigned char foldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // Latin-1 capitals (except the multiplication sign) and the four capitals Windows-1252 adds.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These bytes lie 16 below their lower-case forms, not 32: 0x8A becomes 0x9A. 0x9F fits
    // neither distance and pairs with 0xFF.
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 16);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

int32_t compareNoCase(const std::string& a, const std::string& b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = foldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldCase(static_cast<unsigned char>(b[i]));
        // Folded bytes compare as unsigned, so accented letters sort after the ASCII ones even
        // where plain char is signed.
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text begins the other here, so the shorter sorts first: "ab" before "ABC".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int32_t stringToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()
        && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v'
            || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at 2147483648 after every digit, so a long run of digits cannot overflow the 64-bit
        // value. The limit is one past INT32_MAX because "-2147483648" must still come out
        // exactly.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void stringPrintf(std::string& out, const char* format, ...)
{
    char buffer[getTextBufferSize()];
    va_list args;
    va_start(args, format);
    // The arguments are read before out is written, so one of them may point into out's own text.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out.assign(written < 0 ? "" : buffer);
}

namespace {

struct NumberFormat {
    char decimalSeparator = '.';
    char thousandsSeparator = ',';
    int grouping = 3;
};

// Read once from the user's locale; the C locale (no grouping) and separators outside printable ASCII
// fall back to "," and groups of 3.
const NumberFormat& numberFormat()
{
    static NumberFormat format;
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            const std::locale user("");
            const auto& punct = std::use_facet<std::numpunct<char>>(user);
            const std::string grouping = punct.grouping();
            const char thousands = punct.thousands_sep();
            const char decimal = punct.decimal_point();
            // CHAR_MAX or a size of zero or less means no grouping, and zero would break the
            // modulo in formatLocaleNumber. Only the first group size is used, for all groups.
            if (!grouping.empty() && grouping[0] > 0 && grouping[0] < CHAR_MAX && thousands >= 0x20
                && thousands < 0x7F) {
                format.grouping = grouping[0];
                format.thousandsSeparator = thousands;
            }
            // The facet was read in full above, so an exception leaves the defaults whole. Caught
            // inside the lambda, it also counts as a finished call, and the locale is not tried
            // again.
            if (decimal > 0x20 && decimal < 0x7F)
                format.decimalSeparator = decimal;
        } catch (const std::exception&) {
            // No usable user locale: keep the fallback.
        }
    });
    return format;
}

} // namespace

// With the fallback separators, "-25000" and 2 digits give "-25,000.00". The sign is set aside
// first so that it never counts as a digit; a lone "-" is no number and comes back as it is.
void formatLocaleNumber(std::string& out, const std::string& numberText, int32_t digits)
{
    const bool negative = !numberText.empty() && numberText[0] == '-';
    const std::string magnitude = numberText.substr(negative ? 1 : 0);
    if (magnitude.empty() || magnitude.find_first_not_of("0123456789") != std::string::npos) {
        out = numberText;
        return;
    }
    const NumberFormat& format = numberFormat();
    std::string grouped;
    const size_t count = magnitude.size();
    for (size_t i = 0; i < count; ++i) {
        grouped += magnitude[i];
        const size_t left = count - 1 - i;
        // Groups are counted from the right: in 1234567 a separator follows the 1 (6 digits left)
        // and the 4 (3 left), but not the last digit.
        if (left > 0 && left % static_cast<size_t>(format.grouping) == 0)
            grouped += format.thousandsSeparator;
    }
    if (digits > 0) {
        grouped += format.decimalSeparator;
        grouped.append(static_cast<size_t>(digits < 9 ? digits : 9), '0');
    }
    out = negative ? "-" + grouped : grouped;
}

namespace {

std::string formatInt(int32_t value, bool zeroPad, int32_t width)
{
    // Widened because the negative of INT32_MIN does not fit 32 bits.
    const int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    const std::string sign = wide < 0 ? "-" : "";
    const size_t length = sign.size() + digits.size();
    // The width includes the sign: -5 in width 4 is "-005" with zeros and "  -5" with blanks.
    const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (zeroPad)
        return sign + std::string(pad, '0') + digits;
    return std::string(pad, ' ') + sign + digits;
}

} // namespace

std::string formatChecked(const std::string& format, std::initializer_list<FormatArg> args)
{
    std::string out;
    const FormatArg* next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        const bool zeroPad = j < format.size() && format[j] == '0';
        if (zeroPad)
            ++j;
        int32_t width = 0;
        bool widthFits = true;
        for (; j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])); ++j) {
            if (widthFits)
                width = width * 10 + (format[j] - '0');
            // Accumulation stops at the first value past the limit, so width cannot overflow,
            // while the loop still skips the remaining digits.
            widthFits = widthFits && width <= kMaxFormatWidth;
        }
        const char conversion = j < format.size() ? format[j] : '\0';
        const bool haveArg = next != args.end();
        if (conversion == 'd' && widthFits && haveArg && !next->isText()) {
            out += formatInt(next->value(), zeroPad, width);
            ++next;
            i = j + 1;
        } else if (conversion == 's' && j == i + 1 && haveArg && next->isText()) {
            out += next->text();
            ++next;
            i = j + 1;
        } else {
            // Only the percent sign is copied; the characters after it go through the loop as
            // plain text. The argument is not used up, so in "%5s %s" the second conversion takes
            // the first text.
            out += format[i++];
        }
    }
    return out;
}

void formatGroupedInt(std::string& out, int32_t value)
{
    std::string text;
    stringPrintf(text, "%d", value);
    formatLocaleNumber(out, text, 0);
}

bool formatMessageTemplate(const std::string& text, const std::vector<std::string>& inserts, std::string& out)
{
    std::vector<const char*> pointers;
    pointers.reserve(inserts.size());
    // Taken by reference: the pointers must refer to the caller's strings, not to a loop copy that
    // dies each round.
    for (const std::string& insert : inserts)
        pointers.push_back(insert.c_str());
    char buffer[getTextBufferSize()];
    CrashText formatted(buffer, sizeof buffer);
    const bool ok = formatCrashTemplate(text.c_str(), pointers.data(), static_cast<int>(pointers.size()), formatted);
    out.assign(ok ? formatted.c_str() : "");
    return ok;
}

} // namespace engine
