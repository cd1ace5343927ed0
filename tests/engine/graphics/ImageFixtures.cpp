#include "ImageFixtures.h"

#include <cstdio>
#include <png.h>
#include <jpeglib.h>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"

namespace test {

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

int32_t channelsOf(int32_t colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

} // namespace

std::string makePng(const PngPicture& picture)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, uint32_t(picture.width), uint32_t(picture.height), picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : picture.palette)
        palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    std::vector<png_byte> alphas;
    png_color_16 key{};
    if (!picture.transparency.empty()) {
        if (picture.colorType == PNG_COLOR_TYPE_PALETTE) {
            for (uint32_t a : picture.transparency)
                alphas.push_back(png_byte(a));
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        } else {
            key.gray = png_uint_16(picture.transparency[0]);
            key.red = png_uint_16(picture.transparency[0]);
            key.green = png_uint_16(picture.transparency.size() > 1 ? picture.transparency[1] : 0);
            key.blue = png_uint_16(picture.transparency.size() > 2 ? picture.transparency[2] : 0);
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    const int32_t channels = channelsOf(picture.colorType);
    const size_t rowBytes = (size_t(picture.width) * channels * picture.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(size_t(picture.height), std::vector<png_byte>(rowBytes, 0));
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t i = 0; i < picture.width * channels; ++i) {
            const uint32_t v = picture.samples[size_t(y) * picture.width * channels + i];
            png_byte* row = rows[size_t(y)].data();
            if (picture.bitDepth == 16) {
                row[i * 2] = png_byte(v >> 8);
                row[i * 2 + 1] = png_byte(v);
            } else if (picture.bitDepth == 8) {
                row[i] = png_byte(v);
            } else {
                const int32_t bit = i * picture.bitDepth;
                row[bit / 8] |= png_byte(v << (8 - picture.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string makeJpeg(int32_t width, int32_t height, const std::vector<uint32_t>& rgb, bool grey)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = rgb[size_t(info.next_scanline) * width + x];
            if (grey) {
                row[size_t(x)] = static_cast<unsigned char>(p);
            } else {
                row[size_t(x) * 3] = static_cast<unsigned char>(p >> 16);
                row[size_t(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
                row[size_t(x) * 3 + 2] = static_cast<unsigned char>(p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

engine::SeekableInputStream* FileServingApp::openFile(const std::string& path)
{
    auto it = files.find(path);
    return it == files.end() ? nullptr : new engine::MemoryInputStream(it->second);
}

engine::SeekableInputStream* FileServingApp::openDiskFile(const std::string& path)
{
    auto it = files.find(path);
    if (it == files.end())
        throw engine::IOException(2);
    return new engine::MemoryInputStream(it->second);
}

engine::XmlInputSource* FileServingApp::openXmlSource(const std::string& path)
{
    engine::SeekableInputStream* stream = openFile(path);
    return stream ? new engine::StreamXmlInputSource(stream) : nullptr;
}

engine::XmlInputSource* FileServingApp::openDiskXmlSource(const std::string& path)
{
    return new engine::StreamXmlInputSource(openDiskFile(path));
}

void FileServingApp::parseXmlFile(const std::string& path, engine::XmlContentHandler* handler)
{
    engine::Ref<engine::XmlInputSource> source = openXmlSource(path);
    if (source)
        engine::XmlParser::parse(handler, source.get());
}

} // namespace test
