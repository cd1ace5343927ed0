/*
 * Turns a MemoryBitmap into a PNG or JPEG file, or throws. Both PNG functions go through
 * writePicture and differ only in the sample converter and colour type they pass. The JPEG path
 * opens its file through create and feeds libjpeg one converted row at a time; a fatal libjpeg
 * error jumps back and becomes an exception.
 */
#include "ImageWriter.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "engine/core/Exception.h"
#include "tools/media/PngWriter.h"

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

// Pictures are written with zlib's best compression: the archive holds them as they are.
void writePicture(const std::string& path, engine::MemoryBitmap& bitmap,
                  std::vector<uint32_t> (*samples)(const uint32_t*, size_t), int32_t colorType)
{
    media::PngImage image;
    image.width = bitmap.getWidth();
    image.height = bitmap.getHeight();
    image.colorType = colorType;
    image.compressionLevel = 9;
    image.samples = samples(bitmap.pixels(), size_t(image.width) * size_t(image.height));
    std::string error;
    if (!media::writePngFile(path, image, error))
        throw engine::Exception(error);
}

} // namespace

void writePng(const std::string& path, engine::MemoryBitmap& bitmap)
{
    writePicture(path, bitmap, media::rgbaSamples, 6);
}

void writeAlphaPng(const std::string& path, engine::MemoryBitmap& bitmap)
{
    writePicture(path, bitmap, media::alphaSamples, 0);
}

void writeJpeg(const std::string& path, engine::MemoryBitmap& bitmap, int quality, bool keepColour)
{
    // libjpeg gives the handler only a pointer to the manager. As the manager is the first member,
    // that address is also the whole struct's, which is how the handler finds the jump buffer.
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
    // Returns 0 when armed and 1 after the handler jumps, so it must precede the first libjpeg
    // call that can fail. The row and file are built above it, and the throw releases both.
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
    // The defaults depend on the input colour space set above and reset the quality tables, so
    // quality comes after.
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uint32_t* pixels = bitmap.pixels();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100; at 255 the
            // channel is unchanged.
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
    // FileCloser drops the result of fclose, so buffered data that cannot be written is noticed
    // here.
    if (std::fflush(file.get()) != 0)
        throw engine::Exception("cannot write " + path);
}

} // namespace imagegen
