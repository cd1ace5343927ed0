/*
 * Builds text in a buffer the caller provides, without allocating. Everything is written through
 * addChar(), which keeps the buffer terminated after each character and notes when something did
 * not fit. The template function fills such a text and reports failure if it was cut.
 */
#include "engine/core/CrashText.h"

namespace engine {

CrashText::CrashText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity)
{
    if (m_capacity > 0)
        m_buffer[0] = '\0';
}

CrashText& CrashText::add(const char* text)
{
    if (!text)
        return *this;
    while (*text)
        addChar(*text++);
    return *this;
}

CrashText& CrashText::add(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        addChar(text[i]);
    return *this;
}

CrashText& CrashText::addChar(char c)
{
    // One place is kept for the terminator, so a capacity of 8 holds 7 characters.
    if (m_size + 1 < m_capacity) {
        m_buffer[m_size++] = c;
        m_buffer[m_size] = '\0';
    } else {
        m_cut = true;
    }
    return *this;
}

CrashText& CrashText::addHex(uint64_t value, int digits)
{
    char reversed[16];
    int count = 0;
    // Runs at least once so that 0 gives a digit. Digits come out lowest first and are written
    // back in reverse: 0x1F with 4 digits gives 001F.
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 16);
    for (int i = count; i < digits && i < 16; ++i)
        addChar('0');
    while (count > 0)
        addChar(reversed[--count]);
    return *this;
}

void CrashText::clear()
{
    m_size = 0;
    m_cut = false;
    if (m_capacity > 0)
        m_buffer[0] = '\0';
}

bool formatCrashTemplate(const char* templateText, const char* const* inserts, int insertCount, CrashText& out)
{
    out.clear();
    if (!templateText)
        return false;
    const char* p = templateText;
    while (*p) {
        if (*p != '%') {
            out.addChar(*p++);
            continue;
        }
        ++p;
        if (*p >= '1' && *p <= '9') {
            int number = *p++ - '0';
            // A second digit belongs to the number, so %12 means insert 12 and not insert 1
            // followed by a 2.
            if (*p >= '0' && *p <= '9')
                number = number * 10 + (*p++ - '0');
            if (*p == '!') {
                if (p[1] != 's' || p[2] != '!')
                    return false;
                p += 3;
            }
            // Inserts count from 1. On this and the other failures, out keeps the text written so
            // far.
            if (number > insertCount || !inserts)
                return false;
            out.add(inserts[number - 1] ? inserts[number - 1] : "");
            continue;
        }
        switch (*p) {
        case 'n':
            out.addChar('\n');
            break;
        case '%':
        case ' ':
        case '.':
        case '!':
            out.addChar(*p);
            break;
        // %0 ends the text here, whatever follows it.
        case '0':
            return !out.isCut();
        // A lone % at the end also lands here, on the terminator.
        default:
            return false;
        }
        ++p;
    }
    return !out.isCut();
}

} // namespace engine
