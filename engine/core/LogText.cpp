/*
 * Formats once into the caller's buffer and, only when the text was cut, again in full to see how
 * it ended.
 */
#include "engine/core/LogText.h"

#include <cstdio>
#include <string>

namespace engine {

void formatLogMessage(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return;
    va_list again;
    // The first vsnprintf uses args up, so the second pass needs its own copy.
    va_copy(again, args);
    const int written = std::vsnprintf(buffer, size, format, args);
    if (written < 0) {
        buffer[0] = '\0';
    } else if (static_cast<size_t>(written) >= size && size >= 2) {
        std::string whole(static_cast<size_t>(written) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        // With size 8, "123456789\n" becomes "123456\n".
        if (whole[static_cast<size_t>(written) - 1] == '\n')
            buffer[size - 2] = '\n';
    }
    va_end(again);
}

} // namespace engine
