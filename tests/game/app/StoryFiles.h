#pragma once
// What the story tests share: a temporary folder that the application reads as its disk tree (pictures
// sized by their names, fake fonts, see UiTestApp), a message-box service that records what it was asked
// to show, and a receiver that records a screen's actions.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/os/DialogService.h"
#include "support/UiTestApp.h"

namespace test {

class RecordedDialogs : public os::DialogService {
public:
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        shown.push_back(title + ": " + text);
    }

    std::vector<std::string> shown;
};

class RecordedActions : public engine::SignalReceiver {
public:
    void onAction(const std::string& action) { seen.push_back(action); }
    int32_t count(const std::string& action) const
    {
        int32_t n = 0;
        for (const std::string& a : seen)
            n += a == action ? 1 : 0;
        return n;
    }

    std::vector<std::string> seen;
};

class StoryFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path()
            / (std::string("ottum_story_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        app.setUseDiskFiles(true);
        app.setBaseDirectory(m_folder.string() + "/");
        os::setDialogService(&dialogs);
    }

    void TearDown() override
    {
        os::setDialogService(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // Writes the file below the folder and gives back its relative path.
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return name;
    }

    UiTestApp app;
    RecordedDialogs dialogs;

private:
    std::filesystem::path m_folder;
};

} // namespace test
