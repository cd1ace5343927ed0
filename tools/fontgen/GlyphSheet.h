#pragma once
// Builds a bitmap font from a TrueType face: every character of the Windows-1252 range asked for is
// rasterised (fill with a vertical gradient, optional outline and drop shadow), laid out in the sheet the
// way the engine's font loader lays glyph cells out, and written as a PNG with its definition XML.

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

struct Options {
    std::string fontPath = OTTUM_FONT_DIR "/DejaVuSans.ttf";
    std::string face;
    int32_t size = 16;
    int32_t outline = 0;
    int32_t shadowX = 0, shadowY = 0;
    uint32_t fillTop = 0xFFFFFF, fillBottom = 0xFFFFFF;
    uint32_t outlineColor = 0x000000;
    uint32_t shadowColor = 0x000000;
    int32_t shadowAlpha = 160;
    int32_t gap = 1;
    int32_t sheetWidth = 256;
    int32_t first = 32, last = 255;
    // The image name written into the definition; the PNG's file name when empty.
    std::string imageName;
    std::string outputBase;
};

struct Glyph {
    int32_t code = 0;
    int32_t a = 0, b = 0, c = 0;
    // The glyph's picture, b x height, straight-alpha 0xAARRGGBB.
    std::vector<uint32_t> pixels;
};

struct Sheet {
    int32_t width = 0, height = 0;
    int32_t glyphHeight = 0, spaceWidth = 0, topOverlap = 0, bottomOverlap = 0;
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> pixels;
};

// Throws std::runtime_error with the reason when the font cannot be read.
Sheet buildSheet(const Options& options);
void writePng(const std::string& path, const Sheet& sheet);
std::string definitionXml(const Options& options, const Sheet& sheet, const std::string& imageName);

} // namespace fontgen
