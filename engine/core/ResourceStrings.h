#pragma once
// The program's compiled-in resource strings, there before any App is: the company and the program's name
// that the settings, the editor's levels and the log folder are named after.

#include <cstdint>
#include <string>

namespace engine {

constexpr int32_t kCompanyNameString = 500;
constexpr int32_t kProgramNameString = 501;

// Empty for an id that names no string.
std::string resourceString(int32_t id);

} // namespace engine
