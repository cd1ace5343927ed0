// The game has one name wherever a player reads it: every text of the shipped data that names the game
// spells it as the window title does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataTree.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Ottum Dash!";

TEST(GameName, EveryTextThatNamesTheGameSpellsItOneWay)
{
    const test::DataPaths paths;
    ASSERT_TRUE(fs::is_directory(paths.tree / "res")) << "the data tree is built with the tests";
    // "Ottum" in mixed case (the bonus word is in capitals) starts the name, except in the splat that breaks
    // it over two lines.
    const std::string name = kName;
    int32_t found = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(paths.tree / "res")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string text = test::readAll(entry.path());
        for (size_t at = text.find("Ottum"); at != std::string::npos; at = text.find("Ottum", at + 1)) {
            if (text.compare(at + 5, 2, "\\n") == 0)
                continue;
            ++found;
            EXPECT_EQ(text.substr(at, name.size()), name) << fs::relative(entry.path(), paths.tree).generic_string();
        }
    }
    EXPECT_GE(found, 2) << "the menu title and the quit question name the game";
}

} // namespace
