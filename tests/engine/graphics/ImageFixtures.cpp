/*
 * Supplies the image tests with encoded pictures and an app whose files are strings in a map. The
 * two make functions return a whole PNG or JPEG as a string, which a test stores under a path. The
 * app's open methods then give out streams over those bytes: the plain ones return null for an
 * unknown path, the disk ones throw.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <jpeglib.h>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "tools/media/PngWriter.h"

namespace test {

// If encoding fails, the error text is dropped and the result is empty, so a test notices it only
// when the load fails.
std::string makePng(const PngPicture& picture)
{
    media::PngImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.colorType = picture.colorType;
    image.bitDepth = picture.bitDepth;
    image.interlaced = picture.interlaced;
    image.samples = picture.samples;
    image.palette = picture.palette;
    image.transparency = picture.transparency;
    std::string out;
    std::string error;
    if (!media::encodePng(image, out, error))
        return std::string();
    return out;
}

// Takes one 0xRRGGBB value per pixel, row by row, so rgb needs width * height entries. Grey uses
// only the low byte: 0x808080 becomes 0x80.
std::string makeJpeg(int32_t width, int32_t height, const std::vector<uint32_t>& rgb, bool grey)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be set before the compressor is created, since creation can already
    // report errors. The standard one ends the program on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Null and 0 tell libjpeg to allocate the output itself.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quality, which therefore follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    // Each jpeg_write_scanlines call advances next_scanline, which ends the loop.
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
    // The buffer and size are final only after jpeg_finish_compress. Destroying the compressor
    // does not release the buffer, so it is freed separately.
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
    // The null result is passed on instead of being wrapped in a source.
    return stream ? new engine::StreamXmlInputSource(stream) : nullptr;
}

engine::XmlInputSource* FileServingApp::openDiskXmlSource(const std::string& path)
{
    return new engine::StreamXmlInputSource(openDiskFile(path));
}

void FileServingApp::parseXmlFile(const std::string& path, engine::XmlContentHandler* handler)
{
    engine::Ref<engine::XmlInputSource> source = openXmlSource(path);
    // An unknown path leaves the handler without a single call and raises nothing.
    if (source)
        engine::XmlParser::parse(handler, source.get());
}

} // namespace test
