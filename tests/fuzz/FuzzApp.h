#pragma once
// The application of the fuzz targets: no window, silent logs, and every file the code under test names
// reads the fuzzer's bytes, so that includes and referenced files see the same input. Every picture name
// that is not empty gives a small blank picture.

#include <cstddef>
#include <cstdint>
#include <string>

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

} // namespace fuzz
