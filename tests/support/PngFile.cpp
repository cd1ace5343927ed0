#include "support/PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/graphics/MemoryBitmap.h"

namespace test {

bool writePngFile(const std::filesystem::path& path, engine::MemoryBitmap& bitmap)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, uint32_t(bitmap.getWidth()), uint32_t(bitmap.getHeight()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(bitmap.getWidth()) * 4);
    const uint32_t* pixels = bitmap.pixels();
    for (int32_t y = 0; y < bitmap.getHeight(); ++y) {
        for (int32_t x = 0; x < bitmap.getWidth(); ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(bitmap.getWidth()) + size_t(x)];
            row[size_t(x) * 4] = png_byte(p >> 16);
            row[size_t(x) * 4 + 1] = png_byte(p >> 8);
            row[size_t(x) * 4 + 2] = png_byte(p);
            row[size_t(x) * 4 + 3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace test
