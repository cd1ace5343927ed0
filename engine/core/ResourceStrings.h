#pragma once
// The program's compiled-in resource strings, there before any App is: the company (500) and the
// program's name (501) that the settings, the editor's levels and the log folder are named after, and
// the name as a player reads it (502), for window titles and message boxes.

#include <cstdint>
#include <string>

namespace engine {

// Empty for an id that names no string.
std::string resourceString(int32_t id);

} // namespace engine
