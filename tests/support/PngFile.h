#pragma once
// Writes a picture as a PNG file, for pictures the tests leave in the build's sheets to be looked at by eye.

#include <filesystem>

namespace engine {
class MemoryBitmap;
}

namespace test {

// False when the file cannot be written.
bool writePngFile(const std::filesystem::path& path, engine::MemoryBitmap& bitmap);

} // namespace test
