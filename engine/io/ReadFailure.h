#pragma once
// What a log line says of a caught failure to read a file. A disk file that cannot be opened throws an
// engine::Exception without a message (the file streams' rule; the engine's own line names the full
// path), so the line that catches it names the file and says that it cannot be opened.

#include <exception>
#include <string>

namespace engine {

// The exception's message, or "cannot be opened" for one without.
std::string readFailureText(const std::exception& error);

} // namespace engine
