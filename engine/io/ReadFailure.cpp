/*
 * Turns a caught exception into log text, with a fixed phrase when its message is null or empty.
 */
#include "engine/io/ReadFailure.h"

namespace engine {

std::string readFailureText(const std::exception& error)
{
    const char* message = error.what();
    return message && *message ? message : "cannot be opened";
}

} // namespace engine
