#pragma once
// The text of one log message, formatted into a bounded buffer.

#include <cstdarg>
#include <cstddef>

namespace engine {

// printf into the buffer, cut to fit; a cut message keeps the line feed it ended with, so that the next
// message starts on a line of its own.
void formatLogMessage(char* buffer, size_t size, const char* format, va_list args);

} // namespace engine
