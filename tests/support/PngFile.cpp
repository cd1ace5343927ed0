/*
 * Converts a bitmap's pixels to RGBA samples, width times height of them, and passes them to the
 * media PNG writer, whose error text is dropped.
 */
#include "support/PngFile.h"

#include <string>

#include "engine/graphics/MemoryBitmap.h"
#include "tools/media/PngWriter.h"

namespace test {

bool writePngFile(const std::filesystem::path& path, engine::MemoryBitmap& bitmap)
{
    media::PngImage image;
    image.width = bitmap.getWidth();
    image.height = bitmap.getHeight();
    image.samples = media::rgbaSamples(bitmap.pixels(), size_t(image.width) * size_t(image.height));
    std::string error;
    return media::writePngFile(path.string(), image, error);
}

} // namespace test
