/*
 * Checks a picture's size, packs its samples into rows of bytes and has libpng write them to a
 * string in memory. The output and error strings are libpng's I/O and error pointers, so the
 * callbacks fill the caller's variables directly. A failure inside libpng jumps back into
 * encodePng, which frees the structs and returns false. writePngFile puts the finished bytes on
 * disk, and two helpers split 0xAARRGGBB pixels into samples.
 */
#include "tools/media/PngWriter.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <png.h>

namespace media {

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given no flush function, libpng would fall back to its own, which treats the I/O pointer as a
// FILE.
void flushNothing(png_structp) {}

void reportError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "libpng failed";
    // libpng does not allow an error handler to return, so control goes to the setjmp in
    // encodePng.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

int32_t channelsOf(int32_t colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Packs the samples of one row at the image's bit depth (16-bit samples big-endian, as PNG stores them).
void packRow(const PngImage& image, int32_t y, std::vector<png_byte>& row)
{
    const int32_t count = image.width * channelsOf(image.colorType);
    // The branch for depths below 8 merges bits with |=, so the row has to start at zero.
    std::fill(row.begin(), row.end(), png_byte(0));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t v = image.samples[size_t(y) * size_t(count) + size_t(i)];
        if (image.bitDepth == 16) {
            row[size_t(i) * 2] = png_byte(v >> 8);
            row[size_t(i) * 2 + 1] = png_byte(v);
        } else if (image.bitDepth == 8) {
            row[size_t(i)] = png_byte(v);
        } else {
            // At 2 bits, sample 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4, as PNG
            // fills a byte from its high bits down.
            const int32_t bit = i * image.bitDepth;
            row[size_t(bit / 8)] |= png_byte(v << (8 - image.bitDepth - bit % 8));
        }
    }
}

} // namespace

bool encodePng(const PngImage& image, std::string& out, std::string& error)
{
    const size_t samples = size_t(image.width) * size_t(image.height) * size_t(channelsOf(image.colorType));
    // packRow indexes the samples without a check of its own and relies on this match.
    if (image.width <= 0 || image.height <= 0 || image.samples.size() != samples) {
        error = "the picture's size does not match its samples";
        return false;
    }
    out.clear();
    error.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, reportError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "libpng cannot start";
        return false;
    }
    // Everything that setjmp may come back to lives outside this frame's registers.
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 key{};
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    // Entered a second time when libpng reports an error: reportError has filled error by then,
    // and the half-written output is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    if (image.compressionLevel >= 0)
        png_set_compression_level(png, image.compressionLevel);
    png_set_IHDR(png, info, uint32_t(image.width), uint32_t(image.height), image.bitDepth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t c : image.palette)
        palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!image.transparency.empty()) {
        if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
            for (uint32_t a : image.transparency)
                alphas.push_back(png_byte(a));
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        } else {
            // Missing values read as 0, so a grey key can be given as a single value.
            const auto at = [&image](size_t i) { return i < image.transparency.size() ? image.transparency[i] : 0; };
            key.gray = png_uint_16(at(0));
            key.red = png_uint_16(at(0));
            key.green = png_uint_16(at(1));
            key.blue = png_uint_16(at(2));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    // Writes out the header chunks set so far, so the palette and transparency have to be set
    // before it.
    png_write_info(png, info);
    // Rounds up to whole bytes: 10 one-bit samples take (10 + 7) / 8 = 2.
    const size_t rowBytes =
        (size_t(image.width) * size_t(channelsOf(image.colorType)) * size_t(image.bitDepth) + 7) / 8;
    rows.assign(size_t(image.height), std::vector<png_byte>(rowBytes, 0));
    for (int32_t y = 0; y < image.height; ++y) {
        packRow(image, y, rows[size_t(y)]);
        pointers.push_back(rows[size_t(y)].data());
    }
    // Takes the pointers to all rows at once, as an interlaced picture goes over them in several
    // passes.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint32_t> rgbaSamples(const uint32_t* pixels, size_t count)
{
    // 0x80FF4020 becomes 255, 64, 32, 128: alpha moves from first to last.
    std::vector<uint32_t> samples(count * 4);
    for (size_t i = 0; i < count; ++i) {
        samples[i * 4] = (pixels[i] >> 16) & 0xFF;
        samples[i * 4 + 1] = (pixels[i] >> 8) & 0xFF;
        samples[i * 4 + 2] = pixels[i] & 0xFF;
        samples[i * 4 + 3] = pixels[i] >> 24;
    }
    return samples;
}

std::vector<uint32_t> alphaSamples(const uint32_t* pixels, size_t count)
{
    std::vector<uint32_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = pixels[i] >> 24;
    return samples;
}

bool writePngFile(const std::string& path, const PngImage& image, std::string& error)
{
    // Encoding comes first, so a picture that is refused leaves an existing file as it was.
    std::string bytes;
    if (!encodePng(image, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A folder that cannot be made shows up as a failed open below.
    std::error_code ignored;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so the check after it also sees a late write error.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace media
