#pragma once
// What the data tests share: where the build put the data tree, the tools and the archive, a scratch folder
// per build tree, the image entries of a theme file, and reading, comparing and writing pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/Component.h"
#include "support/PngFile.h"

namespace test {

struct ThemeImage {
    std::string name;
    std::string file;
};

struct ThemeFile {
    std::string basePath;
    std::vector<ThemeImage> images;
    // The "sound" and "music" entries.
    std::vector<ThemeImage> sounds;
};

// Collects the "image", "sound" and "music" entries of a theme file with their resolved paths.
class ThemeImages : public engine::XmlDefaultHandler {
public:
    explicit ThemeImages(ThemeFile& theme) : m_theme(theme) {}
    void startElement(const std::string& name, const engine::AttributeSet& a) override
    {
        if (name == "theme")
            m_theme.basePath = a.getString("basePath", "");
        else if (name == "image")
            m_theme.images.push_back({a.getString("name", ""), m_theme.basePath + "/" + a.getString("file", "")});
        else if (name == "sound" || name == "music")
            m_theme.sounds.push_back({a.getString("name", ""), resolve(a)});
    }

private:
    std::string resolve(const engine::AttributeSet& a) const
    {
        const std::string file = a.getString("file", "");
        return file.empty() ? a.getString("fullPath", "") : m_theme.basePath + "/" + file;
    }

    ThemeFile& m_theme;
};

// Collects the sounds that the elements of a layout name ("overSound", "activeSound").
class LayoutSounds : public engine::XmlDefaultHandler {
public:
    explicit LayoutSounds(std::vector<std::string>& sounds) : m_sounds(sounds) {}
    void startElement(const std::string&, const engine::AttributeSet& a) override
    {
        for (const char* key : {"overSound", "activeSound"})
            if (!a.getString(key, "").empty())
                m_sounds.push_back(a.getString(key, ""));
    }

private:
    std::vector<std::string>& m_sounds;
};

// The build's own folders: bin (tools, archive, test programs), data (descriptions, sheets) and the tree.
struct DataPaths {
    std::filesystem::path bin, data, tree;

    DataPaths()
    {
        bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        data = bin.parent_path() / "data";
        tree = data / "tree";
    }

    // A folder of this build tree's own, so that test runs of other trees on the machine never share it.
    std::filesystem::path scratch(const std::string& prefix) const
    {
        return std::filesystem::temp_directory_path() / (prefix + std::to_string(std::hash<std::string>{}(bin.string())));
    }
};

inline std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every regular file below root by its relative path, with its bytes.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& root)
{
    std::map<std::string, std::string> out;
    for (const std::filesystem::directory_entry& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[std::filesystem::relative(e.path(), root).generic_string()] = readAll(e.path());
    return out;
}

// The shipped files of one folder of the tree, as resource names, sorted.
inline std::vector<std::string> shippedFiles(
    const std::filesystem::path& tree, const std::string& folder, const std::string& extension)
{
    std::vector<std::string> out;
    for (const std::filesystem::directory_entry& e : std::filesystem::recursive_directory_iterator(tree / folder))
        if (e.is_regular_file() && e.path().extension() == extension)
            out.push_back(std::filesystem::relative(e.path(), tree).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Log lines as one text.
inline std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

inline float luminance(uint32_t p)
{
    return (0.299f * float((p >> 16) & 0xFF) + 0.587f * float((p >> 8) & 0xFF) + 0.114f * float(p & 0xFF)) / 255.0f;
}

inline int32_t red(uint32_t p) { return int32_t((p >> 16) & 0xFF); }
inline int32_t green(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
inline int32_t blue(uint32_t p) { return int32_t(p & 0xFF); }

inline uint32_t pixelAt(engine::MemoryBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.pixels()[size_t(y) * size_t(bitmap.getWidth()) + size_t(x)];
}

inline void writePng(const std::filesystem::path& path, engine::MemoryBitmap& bitmap)
{
    ASSERT_TRUE(writePngFile(path, bitmap)) << path;
}

// Writes the picture into the build's sheets, to be looked at by eye.
inline void writeSheet(const DataPaths& paths, engine::MemoryBitmap& bitmap, const std::string& name)
{
    std::filesystem::create_directories(paths.data / "sheets");
    const std::filesystem::path png = paths.data / "sheets" / name;
    writePng(png, bitmap);
    std::cout << "[ picture  ] " << png.string() << "\n";
}

// Draws the component on a 640 x 480 picture, over the background colour when one is given, and writes it
// into the build's sheets for a look by eye; the picture is returned for checks.
inline engine::Ref<engine::MemoryBitmap> drawSheet(const DataPaths& paths, engine::Component& component,
    const std::string& picture, const engine::Color* background = nullptr)
{
    engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(640, 480);
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    if (background) {
        context->setColor(*background);
        context->fillRect(engine::Rect(0, 0, 640, 480));
    }
    component.draw(*context);
    writeSheet(paths, *out, picture);
    return out;
}

} // namespace test
