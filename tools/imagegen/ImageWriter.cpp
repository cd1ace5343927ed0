#include "ImageWriter.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/core/Exception.h"

namespace imagegen {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File create(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw engine::Exception("cannot write " + path);
    return file;
}

void writePngRows(const std::string& path, int32_t width, int32_t height, int colorType, int channels,
                  const std::vector<png_byte>& data)
{
    File file = create(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw engine::Exception("libpng cannot start " + path);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw engine::Exception("libpng failed writing " + path);
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_byte*>(data.data() + size_t(y) * size_t(width) * size_t(channels)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0)
        throw engine::Exception("cannot write " + path);
}

} // namespace

void writePng(const std::string& path, engine::MemoryBitmap& bitmap)
{
    const int32_t w = bitmap.getWidth(), h = bitmap.getHeight();
    std::vector<png_byte> data(size_t(w) * size_t(h) * 4);
    const uint32_t* pixels = bitmap.pixels();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        data[i * 4] = png_byte(pixels[i] >> 16);
        data[i * 4 + 1] = png_byte(pixels[i] >> 8);
        data[i * 4 + 2] = png_byte(pixels[i]);
        data[i * 4 + 3] = png_byte(pixels[i] >> 24);
    }
    writePngRows(path, w, h, PNG_COLOR_TYPE_RGB_ALPHA, 4, data);
}

void writeAlphaPng(const std::string& path, engine::MemoryBitmap& bitmap)
{
    const int32_t w = bitmap.getWidth(), h = bitmap.getHeight();
    std::vector<png_byte> data(size_t(w) * size_t(h));
    const uint32_t* pixels = bitmap.pixels();
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = png_byte(pixels[i] >> 24);
    writePngRows(path, w, h, PNG_COLOR_TYPE_GRAY, 1, data);
}

void writeJpeg(const std::string& path, engine::MemoryBitmap& bitmap, int quality, bool keepColour)
{
    struct ErrorExit {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };
    const int32_t w = bitmap.getWidth(), h = bitmap.getHeight();
    std::vector<JSAMPLE> row(size_t(w) * 3);
    File file = create(path);
    jpeg_compress_struct info;
    ErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->jump, 1);
    };
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        throw engine::Exception("libjpeg failed writing " + path);
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uint32_t* pixels = bitmap.pixels();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            const uint32_t a = keepColour ? 255 : p >> 24;
            row[size_t(x) * 3] = JSAMPLE((((p >> 16) & 0xFF) * a + 127) / 255);
            row[size_t(x) * 3 + 1] = JSAMPLE((((p >> 8) & 0xFF) * a + 127) / 255);
            row[size_t(x) * 3 + 2] = JSAMPLE(((p & 0xFF) * a + 127) / 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fflush(file.get()) != 0)
        throw engine::Exception("cannot write " + path);
}

} // namespace imagegen
