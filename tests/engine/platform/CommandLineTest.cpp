#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/platform/CommandLine.h"
#include "support/CaseName.h"

namespace {

struct Case {
    const char* text;
    std::map<std::string, std::string> options;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class CommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, ParsesToOptions)
{
    engine::CommandLine line;
    line.parse(GetParam().text);
    EXPECT_EQ(line.options(), GetParam().options) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CommandLineTable,
    ::testing::Values(Case{"", {}}, Case{"/s", {{"s", ""}}}, Case{"-c:1234", {{"c", "1234"}}},
                      Case{"/p 1234", {{"p", ""}}}, Case{"-X:Hello", {{"x", "Hello"}}},
                      Case{"-f:\"a b\" -g", {{"f", "a b"}, {"g", ""}}}, Case{"-f:\"a b", {{"f", "a b"}}},
                      Case{"-x: -y:", {{"x", ""}, {"y", ""}}}, Case{"-a:1 -a:2", {{"a", "1"}}},
                      Case{"- x", {}}, Case{"-:v", {}}, Case{"-s-c", {{"s-c", ""}}},
                      Case{"-v:a-b/c -w", {{"v", "a-b/c"}, {"w", ""}}}, Case{"word-q", {{"q", ""}}},
                      Case{"-", {}}, Case{"-\xC4:x", {{"\xC4", "x"}}}),
    test::PrintedCaseName());

TEST(CommandLine, QueriesLowerCaseTheirNames)
{
    engine::CommandLine line("/S -C:99");
    EXPECT_TRUE(line.hasOption("s"));
    EXPECT_TRUE(line.hasOption("S"));
    EXPECT_FALSE(line.hasValue("s"));
    EXPECT_TRUE(line.hasValue("C"));
    EXPECT_EQ(line.getValue("c"), std::optional<std::string>("99"));
    EXPECT_EQ(line.getValue("p"), std::nullopt);
}

TEST(CommandLine, NullTextChangesNothing)
{
    engine::CommandLine line("-a:1");
    line.parse(nullptr);
    EXPECT_TRUE(line.hasOption("a"));
    EXPECT_EQ(line.text(), "-a:1");
}

} // namespace
