#pragma once
// The program's icons, compiled in: square pictures of 0xAARRGGBB pixels by resource id.

#include <cstdint>
#include <vector>

namespace engine {

// Empty when the id names no icon.
std::vector<uint32_t> loadIcon(int32_t id, int32_t& size);

// The game's icon drawn at any size (the window's is 32): the desktop's icon files are drawn from it.
std::vector<uint32_t> drawGameIcon(int32_t size);

} // namespace engine
