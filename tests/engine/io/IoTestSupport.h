#pragma once
// Helpers shared by the stream, archive and XML tests: a temporary folder, whole-file reads and writes,
// and a content handler that records the parser's events as one line of text.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"

namespace test {

class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter { 0 };
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path()
            / ("ottum_io_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing slash, as the application's base directory is given.
    std::string base() const { return m_path.string() + "/"; }
    std::string path(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes below 32 and above 126 are shown as \xNN so that traces compare readably.
inline std::string visible(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 32 || c > 126) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

class EventRecorder : public engine::XmlContentHandler {
public:
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        add("SE " + visible(name));
        for (const auto& [key, value] : attributes)
            trace += " " + visible(key) + "=" + visible(value);
    }
    void endElement(const std::string& name) override { add("EE " + visible(name)); }
    void startDocument() override { add("SD"); }
    void endDocument() override { add("ED"); }
    void characters(const std::string& text) override { add("CH " + visible(text)); }

    std::string trace;

private:
    void add(const std::string& event)
    {
        if (!trace.empty())
            trace += "|";
        trace += event;
    }
};

// The parser's events for the document, ending with "|ERROR message" when it fails.
inline std::string parseTrace(const std::string& document)
{
    EventRecorder recorder;
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    try {
        engine::XmlParser::parse(&recorder, source.get());
    } catch (const engine::Exception& e) {
        return recorder.trace + "|ERROR " + visible(e.what());
    }
    return recorder.trace;
}

} // namespace test
