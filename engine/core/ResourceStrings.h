#pragma once
// The program's compiled-in resource strings, there before any App is: the company and the program's name
// that the settings, the editor's levels and the log folder are named after, and the name as a player reads
// it, for window titles and message boxes.

#include <cstdint>
#include <string>

namespace engine {

constexpr int32_t kCompanyNameString = 500;
constexpr int32_t kProgramNameString = 501;
constexpr int32_t kGameTitleString = 502;

// Empty for an id that names no string.
std::string resourceString(int32_t id);

} // namespace engine
