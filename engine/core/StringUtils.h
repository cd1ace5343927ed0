#pragma once
// Text helpers shared by the whole program: case-insensitive comparison of Windows-1252 text, leading
// integers, bounded printf formatting, the checked formatter for texts from data, locale-grouped numbers and
// the message-template formatter.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

// The byte with Windows-1252 upper-case letters folded to lower case.
unsigned char foldCase(unsigned char c);

// -1, 0 or 1 as a sorts before, equal to or after b with case ignored.
int32_t compareNoCase(const std::string& a, const std::string& b);

// The leading decimal integer (leading blanks and a sign allowed); 0 when there is none. Values beyond the
// 32-bit range saturate.
int32_t stringToInt(const std::string& text);

// printf into out, cut at 1023 characters.
void stringPrintf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One value for formatChecked: an integer for a %d conversion or a text for a %s conversion.
class FormatArg {
public:
    FormatArg(int32_t value)
        : m_isText(false)
        , m_value(value)
    {
    }
    FormatArg(const char* text)
        : m_text(text ? text : "")
    {
    }
    FormatArg(std::string text)
        : m_text(std::move(text))
    {
    }

    bool isText() const { return m_isText; }
    int32_t value() const { return m_value; }
    const std::string& text() const { return m_text; }

private:
    bool m_isText = true;
    int32_t m_value = 0;
    std::string m_text;
};

// Formats a text that comes from data (string tables, the registry) like printf without ever handing it
// to printf: %% gives a percent sign, %d (with an optional 0 flag and a width up to kMaxFormatWidth) and %s
// take the next argument when it is of their kind. Every other conversion, a conversion whose argument is
// missing or of the other kind, stays in the text as written.
constexpr int32_t kMaxFormatWidth = 64;
std::string formatChecked(const std::string& format, std::initializer_list<FormatArg> args);

// An integer number text with the user locale's digit grouping and the given number of fractional zeros.
// A text that is not an integer is handed back unchanged.
void formatLocaleNumber(std::string& out, const std::string& numberText, int32_t digits);

// The value with the user locale's digit grouping (25000 becomes 25,000 under an English locale).
void formatGroupedInt(std::string& out, int32_t value);

// Fills a message template (the crash handler's formatter, see CrashText.h): %1 to %99 take the inserts,
// %n is a line break, %% a percent sign and %0 ends the text. False, with out emptied, when the template
// names an insert beyond those given, holds any other conversion or comes out longer than 1023 characters.
bool formatMessageTemplate(const std::string& text, const std::vector<std::string>& inserts, std::string& out);

} // namespace engine
