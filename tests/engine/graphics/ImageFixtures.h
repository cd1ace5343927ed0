#pragma once
// Picture files made in memory with libpng and libjpeg for the decoding tests, and an application that
// serves them by name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/FakeApp.h"

namespace test {

struct PngPicture {
    int32_t width = 4, height = 3;
    int32_t colorType = 2;  // PNG_COLOR_TYPE_*
    int32_t bitDepth = 8;
    bool interlaced = false;
    // Samples row by row, channel by channel (palette: indices), each up to the bit depth's maximum.
    std::vector<uint32_t> samples;
    // Palette entries as 0xRRGGBB, and transparency values (palette alphas, or one grey / RGB key).
    std::vector<uint32_t> palette;
    std::vector<uint32_t> transparency;
};

std::string makePng(const PngPicture& picture);
// RGB pixels 0xRRGGBB row by row; quality 100.
std::string makeJpeg(int32_t width, int32_t height, const std::vector<uint32_t>& rgb, bool grey = false);

class FileServingApp : public FakeApp {
public:
    std::map<std::string, std::string> files;

    bool fileExists(const std::string& path) override { return files.count(path) != 0; }
    bool diskFileExists(const std::string& path) override { return files.count(path) != 0; }
    engine::SeekableInputStream* openFile(const std::string& path) override;
    engine::SeekableInputStream* openDiskFile(const std::string& path) override;
    engine::XmlInputSource* openXmlSource(const std::string& path) override;
    engine::XmlInputSource* openDiskXmlSource(const std::string& path) override;
    void parseXmlFile(const std::string& path, engine::XmlContentHandler* handler) override;
};

} // namespace test
