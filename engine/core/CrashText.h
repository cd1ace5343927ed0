#pragma once
// Text for crash reports, built in a caller's fixed buffer without allocating, so it can be used inside a
// signal handler; what does not fit is cut, never written past the buffer. Also the message-template
// formatter of the crash dialog.

#include <cstddef>
#include <cstdint>

namespace engine {

class CrashText {
public:
    CrashText(char* buffer, size_t capacity);

    CrashText& add(const char* text);
    CrashText& add(const char* text, size_t size);
    CrashText& addChar(char c);
    // Upper-case hexadecimal, at least digits wide with leading zeros.
    CrashText& addHex(uint64_t value, int digits);

    void clear();
    const char* c_str() const { return m_buffer; }
    size_t size() const { return m_size; }
    bool isCut() const { return m_cut; }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_cut = false;
};

// Formats a message template: %1 to %99 take the inserts (an optional "!s!" after the number is accepted),
// %n is a line break, %% a percent sign, %0 ends the text and "% ", "%." and "%!" give the character.
// An insert beyond those given, any other conversion, or a text that does not fit is a failure (false).
bool formatCrashTemplate(const char* templateText, const char* const* inserts, int insertCount, CrashText& out);

} // namespace engine
