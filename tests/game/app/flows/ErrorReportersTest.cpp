// The running game shows the failures that the world's loaders report (a level that does not load, a
// level manifest that cannot be saved) in a message box, and stops showing them once it has ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/os/DialogService.h"
#include "game/world/Level.h"
#include "game/world/LevelManifest.h"

namespace {

struct RecordingDialogs : os::DialogService {
    RecordingDialogs() { os::setDialogService(this); }
    ~RecordingDialogs() override { os::setDialogService(nullptr); }
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        shown.push_back(title + "|" + text);
    }
    std::vector<std::string> shown;
};

class ErrorReporters : public test::GameFixture { };

TEST_F(ErrorReporters, TheGameShowsAManifestThatCannotBeSavedAndALevelThatDoesNotLoadUntilItEnds)
{
    RecordingDialogs dialogs;
    start();
    app.setUseDiskFiles(true);
    const std::filesystem::path file = folder / "manifest.xml";
    std::ofstream(file) << "<levelManifest><theme path=\"a\"/><level path=\"x\" mapPos=\"1,2\"/></levelManifest>";
    game::LevelManifest manifest;
    ASSERT_TRUE(manifest.load(file.string()));
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(manifest.save());
    game::Level::reportLoadFailure();
    EXPECT_EQ(dialogs.shown,
        (std::vector<std::string> { "Error|Unable to open file - not saved", "Error|Failed to load level" }));

    game->terminate();
    started = false;
    dialogs.shown.clear();
    EXPECT_FALSE(manifest.save());
    game::Level::reportLoadFailure();
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
