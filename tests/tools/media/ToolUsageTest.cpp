// The data tools' usage: asked for, it is the answer (standard output, status 0); after a wrong command line
// it is the complaint (standard error, status 2).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/media/ToolUsage.h"

namespace {

std::string binFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Runs the shell command and gives its standard output alone and its exit status (-1 when it did not exit).
int runForOutput(const std::string& command, std::string& output)
{
    output.clear();
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ToolUsage, HelpIsAskedByEitherSpellingAnywhereOnTheLine)
{
    struct Case {
        std::vector<const char*> argv;
        bool asked;
    };
    const Case cases[] = {
        {{"tool", "--help"}, true},
        {{"tool", "-h"}, true},
        {{"tool", "out", "--help"}, true},
        {{"tool", "--out", "base", "-h"}, true},
        {{"tool"}, false},
        {{"tool", "help"}, false},
        {{"tool", "--helpful"}, false},
        {{"--help"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        EXPECT_EQ(c.asked, media::helpAsked(int(c.argv.size()), c.argv.data()));
    }
}

TEST(ToolUsage, EveryDataToolAnswersHelpOnStandardOutputAndAWrongLineWithTwo)
{
    struct Case {
        const char* tool;
        const char* wrongLine;
    };
    const Case cases[] = {
        {"tvapack", "one"},
        {"fontgen", "--out"},
        {"soundgen", "only-a-description"},
        {"imagegen", "only-a-folder"},
        {"levelgen", "only-a-folder"},
        {"icongen", "folder name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string program = binFolder() + "/" + c.tool;
        const std::string usage = std::string("usage: ") + c.tool + " ";
        std::string output;
        EXPECT_EQ(0, runForOutput(program + " --help", output));
        EXPECT_EQ(0u, output.find(usage)) << output;
        EXPECT_EQ(media::kUsageError, runForOutput(program + " " + c.wrongLine, output));
        EXPECT_EQ("", output) << "the complaint goes to standard error";
    }
}
