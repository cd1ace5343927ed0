#pragma once
// Encodes pictures as PNG with libpng: the tools write the game's pictures and sheets with it, the tests
// make pictures of every kind the decoder reads.

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct PngImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorType = 6; // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int32_t bitDepth = 8;
    bool interlaced = false;
    int32_t compressionLevel = -1; // zlib's level, -1 for libpng's default
    // Samples row by row, channel by channel (palette: indices), each up to the bit depth's maximum.
    std::vector<uint32_t> samples;
    // Palette entries as 0xRRGGBB, and transparency values (palette alphas, or one grey or RGB key).
    std::vector<uint32_t> palette;
    std::vector<uint32_t> transparency;
};

// The PNG bytes, or false with the reason in error.
bool encodePng(const PngImage& image, std::string& out, std::string& error);

// 0xAARRGGBB pixels as 8-bit RGBA samples, or their alpha alone as 8-bit grey samples.
std::vector<uint32_t> rgbaSamples(const uint32_t* pixels, size_t count);
std::vector<uint32_t> alphaSamples(const uint32_t* pixels, size_t count);

// Encodes and writes the file, making its folder when missing; false with the reason in error.
bool writePngFile(const std::string& path, const PngImage& image, std::string& error);

} // namespace media
