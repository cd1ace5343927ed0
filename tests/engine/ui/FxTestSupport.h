#pragma once
// Test helpers for effects: an application that reads disk files and whose file list is set by the test
// (pictures named "_WxH" load as blank images of that size), and a writer of temporary definition files.

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "support/UiTestApp.h"

namespace test {

class FxTestApp : public UiTestApp {
public:
    FxTestApp() { setUseDiskFiles(true); }

    bool fileExists(const std::string& path) override
    {
        return files.count(path) != 0 || UiTestApp::fileExists(path);
    }

    std::set<std::string> files;
};

inline std::string writeTempFile(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

} // namespace test
