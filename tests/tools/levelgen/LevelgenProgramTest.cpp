// The level generator as the build and a maintainer run it: the levels go into the output folder, which it
// makes where it is missing, and they are the shipped generated levels byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/TempFolder.h"
#include "support/ShellCommand.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(LevelgenProgram, WritesIntoAnOutputFolderItMakesWhereMissing)
{
    const fs::path data = fs::path(OTTUM_TEST_SOURCE_DIR) / ".." / ".." / ".." / "data";
    test::TempFolder scratch;
    struct Case {
        const char* name;
        fs::path output;
        int status;
    };
    const Case cases[] = {
        {"a folder that exists", scratch.path(), 0},
        {"folders that do not exist yet", fs::path(scratch.path()) / "new" / "levels", 0},
        {"a folder that cannot be made", "/proc/ottum-levels", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const int status = test::runShell(
            test::programFolder() + "/levelgen " + data.string() + " " + c.output.string() + " meadow03", output);
        EXPECT_EQ(c.status, status) << output;
        if (c.status == 0)
            EXPECT_EQ(readFile(data / "res" / "levels" / "meadow03.xml"), readFile(c.output / "meadow03.xml"));
        else
            EXPECT_NE(output.find("levelgen: cannot make"), std::string::npos) << output;
    }
}
