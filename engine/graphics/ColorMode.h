#pragma once
// How a drawing's colour meets what is under it, numbered as the render state's mode word keeps it.

#include <cstdint>

namespace engine {

enum class ColorMode : uint32_t { None = 0, Additive = 1, Multiply = 2 };

} // namespace engine
