#pragma once
// The application of the fuzz targets: no window, silent logs, and every file the code under test names
// reads the fuzzer's bytes, so that includes and referenced files see the same input. Every picture name
// that is not empty gives a small blank picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/platform/HeadlessApp.h"

namespace fuzz {

class FuzzApp : public engine::HeadlessApp {
public:
    FuzzApp(const uint8_t* data, size_t size)
        : HeadlessApp(640, 480)
        , document(reinterpret_cast<const char*>(data), size)
    {
    }

    engine::XmlInputSource* openXmlSource(const std::string&) override
    {
        return new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    }
    engine::Bitmap* loadImage(const std::string& path) override
    {
        return path.empty() ? nullptr : createImage(4, 4);
    }

    std::string document;

protected:
    void writeLog(const char*) override { }
};

// Reads every pixel of a decoded picture, so that a size that does not match its pixels shows.
inline uint32_t touchEveryPixel(engine::MemoryBitmap& bitmap)
{
    uint32_t sum = 0;
    const uint32_t* pixels = bitmap.pixels();
    if (!pixels)
        return 0;
    const size_t count = size_t(bitmap.getWidth()) * size_t(bitmap.getHeight());
    for (size_t i = 0; i < count; ++i)
        sum += pixels[i];
    return sum;
}

} // namespace fuzz
