#pragma once
// The application of the fuzz targets: no window, silent logs, and every file the code under test names
// reads the fuzzer's bytes, so that includes and referenced files see the same input. Every file exists but
// numbered frames from kFrames on (so that frame discovery ends), and every picture name that is not empty
// gives a small blank picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/platform/HeadlessApp.h"

namespace fuzz {

// How much of its input the code under test has taken in this process: elements its XML readers were
// handed, archive entries, pixels or sound bytes decoded. The seed runs of the plain build check that every
// target makes it grow, so that a harness that stops before the parser fails there.
inline uint64_t& reached()
{
    static uint64_t count = 0;
    return count;
}

// Hands every event on to a reader and counts the elements it was given.
class CountingHandler : public engine::XmlContentHandler {
public:
    explicit CountingHandler(engine::XmlContentHandler* reader)
        : m_reader(reader)
    {
    }
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        ++reached();
        m_reader->startElement(name, attributes);
    }
    void endElement(const std::string& name) override { m_reader->endElement(name); }
    void startDocument() override { m_reader->startDocument(); }
    void endDocument() override { m_reader->endDocument(); }
    void characters(const std::string& text) override { m_reader->characters(text); }

private:
    engine::XmlContentHandler* m_reader;
};

class FuzzApp : public engine::HeadlessApp {
public:
    // Frames of an animation or particle effect that exist: 0 to kFrames - 1. Claiming them all would
    // make an effect load frames without end.
    static constexpr unsigned long kFrames = 3;

    FuzzApp(const uint8_t* data, size_t size)
        : HeadlessApp(640, 480)
        , document(reinterpret_cast<const char*>(data), size)
    {
    }

    bool fileExists(const std::string& path) override
    {
        const std::string stem = path.substr(0, path.rfind('.'));
        const size_t digits = stem.find_last_not_of("0123456789") + 1;
        if (digits >= stem.size())
            return true;
        const std::string number = stem.substr(digits);
        return number.size() <= 2 && std::stoul(number) < kFrames;
    }
    engine::XmlInputSource* openXmlSource(const std::string&) override
    {
        return new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    }
    void parseXmlFile(const std::string& path, engine::XmlContentHandler* handler) override
    {
        CountingHandler counting(handler);
        HeadlessApp::parseXmlFile(path, &counting);
    }
    engine::Bitmap* loadImage(const std::string& path) override
    {
        return path.empty() ? nullptr : createImage(4, 4);
    }

    std::string document;

protected:
    void writeLog(const char*) override { }
};

// Reads every pixel of a decoded picture, so that a size that does not match its pixels shows, and counts
// them as reached.
inline uint32_t touchEveryPixel(engine::MemoryBitmap& bitmap)
{
    uint32_t sum = 0;
    const uint32_t* pixels = bitmap.pixels();
    if (!pixels)
        return 0;
    const size_t count = size_t(bitmap.getWidth()) * size_t(bitmap.getHeight());
    for (size_t i = 0; i < count; ++i)
        sum += pixels[i];
    reached() += count;
    return sum;
}

} // namespace fuzz
