// The data tools' usage: asked for, it is the answer (standard output, status 0); after a wrong command line
// it is the complaint (standard error, status 2).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "tools/media/ToolUsage.h"

TEST(ToolUsage, HelpIsAskedByEitherSpellingAnywhereOnTheLine)
{
    struct Case {
        std::vector<const char*> argv;
        bool asked;
    };
    // The last rows hold the limits: a bare "help" and the longer "--helpful" are not the option,
    // and "--help" as the first entry is the program's own name, which does not count.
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
    // Each wrong line goes into the shell command unquoted, so "folder name" reaches icongen as
    // two arguments, while the others give one.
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
        const std::string program = test::programFolder() + "/" + c.tool;
        const std::string usage = std::string("usage: ") + c.tool + " ";
        std::string output;
        EXPECT_EQ(0, test::runShell(program + " --help", output, test::Streams::OutputOnly));
        // Position 0 means that the usage opens the output, with nothing printed before it.
        EXPECT_EQ(0u, output.find(usage)) << output;
        // runShell clears output first, so the help text of the run above cannot linger, and the
        // error stream is discarded, so an empty string shows that nothing went to standard
        // output.
        EXPECT_EQ(media::kUsageError, test::runShell(program + " " + c.wrongLine, output, test::Streams::OutputOnly));
        EXPECT_EQ("", output) << "the complaint goes to standard error";
    }
}
