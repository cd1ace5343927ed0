#pragma once
// A temporary folder for the data files a world test writes, removed with the fixture, and a headless
// application that reads them from the disk.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "support/FakeApp.h"

namespace test {

class WorldFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path()
            / (std::string("ottum_world_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        app.setUseDiskFiles(true);
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string pathOf(const std::string& name) const { return (m_folder / name).string(); }

    std::string writeFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(pathOf(name), std::ios::binary) << text;
        return pathOf(name);
    }

    std::string readFile(const std::string& name) const
    {
        std::ifstream in(pathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path& folder() const { return m_folder; }

    FakeApp app;

private:
    std::filesystem::path m_folder;
};

} // namespace test
