#pragma once
// The program's icons, compiled in: square pictures of 0xAARRGGBB pixels by resource id.

#include <cstdint>
#include <vector>

namespace engine {

// Empty when the id names no icon.
std::vector<uint32_t> loadIcon(int32_t id, int32_t& size);

} // namespace engine
