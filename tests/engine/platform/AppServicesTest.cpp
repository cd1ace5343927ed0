#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/LogText.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/os/DialogService.h"
#include "support/FakeApp.h"
#include "support/CaseName.h"

namespace {

class TestImage : public engine::MemoryBitmap {
public:
    TestImage(int32_t width, int32_t height, int32_t alphaType)
    {
        allocate(width, height);
        setAlphaType(alphaType, 0);
    }
};

// Loads "missing*" as a failure, anything else as a 64x32 picture with alpha; counts the archive loads.
class ImageApp : public test::FakeApp {
public:
    engine::Bitmap* loadImage(const std::string& path) override
    {
        ++loads;
        if (path.rfind("missing", 0) == 0)
            return nullptr;
        return new TestImage(64, 32, 2);
    }
    engine::Bitmap* loadDiskImage(const std::string& path) override
    {
        return path.rfind("missing", 0) == 0 ? nullptr : new TestImage(64, 32, 2);
    }
    std::string loadString(int32_t id) override
    {
        if (id == 7)
            return "Hello %1";
        if (id == 8)
            return "%1 and %2";
        return FakeApp::loadString(id);
    }

    int loads = 0;
};

TEST(AppLog, CutsLinesAt1023Characters)
{
    test::FakeApp app;
    const std::string text(2000, 'x');
    app.log("%s", text.c_str());
    app.logEngine("%s", text.c_str());
    ASSERT_EQ(app.logLines.size(), 2u);
    EXPECT_EQ(app.logLines[0], std::string(1023, 'x'));
    EXPECT_EQ(app.logLines[1], std::string(1023, 'x'));
}

void formatInto(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    engine::formatLogMessage(buffer, size, format, args);
    va_end(args);
}

// The line feed of a cut message takes the last character's place, before the terminator, inside the buffer.
TEST(AppLog, ACutMessageEndsInItsLineFeedAndTerminatorInsideItsBuffer)
{
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    formatInto(buffer, 12, "%s\n", "abcdefghijklmnop");
    EXPECT_EQ(std::string(buffer, 12), std::string("abcdefghij\n") + '\0');
    EXPECT_EQ(std::string(buffer + 12, 4), "####") << "nothing is written past the buffer";
}

TEST(AppLog, ACutMessageKeepsItsLineFeed)
{
    test::FakeApp app;
    const std::string text(2000, 'x');
    app.log("%s\n", text.c_str());
    app.logEngine("%s", (text + "\n").c_str());
    app.log("next\n");
    ASSERT_EQ(app.logLines.size(), 3u);
    EXPECT_EQ(app.logLines[0], std::string(1022, 'x') + "\n");
    EXPECT_EQ(app.logLines[1], std::string(1022, 'x') + "\n");
    EXPECT_EQ(app.logLines[2], "next\n");
}

TEST(AppStrings, ResourceTableGivesCompanyProductAndTheNamePlayersRead)
{
    test::FakeApp app;
    EXPECT_EQ(app.loadString(500), "Vantaro");
    EXPECT_EQ(app.loadString(501), "OttumDash!");
    EXPECT_EQ(app.loadString(502), "Ottum Dash!");
    EXPECT_EQ(app.loadString(503), "");
    EXPECT_EQ(app.formatResourceString(503, {"x"}), "");
}

TEST(AppStrings, VersionComesFromTheBuild)
{
    test::FakeApp app;
    EXPECT_FALSE(app.getVersion().empty());
    EXPECT_NE(app.getVersion(), "no version info");
    EXPECT_EQ(app.getVersion().find("0."), 0u);
}

TEST(AppStrings, FormatsResourceTemplates)
{
    ImageApp app;
    EXPECT_EQ(app.formatResourceString(7, {"you"}), "Hello you");
    EXPECT_TRUE(app.logLines.empty());
}

TEST(AppStrings, TemplateNamingAMissingInsertComesBackUnformatted)
{
    ImageApp app;
    EXPECT_EQ(app.formatResourceString(8, {"one"}), "%1 and %2");
    ASSERT_EQ(app.logLines.size(), 1u);
    EXPECT_EQ(app.logLines[0].rfind("Failed to format message: ", 0), 0u);
}

struct TemplateCase {
    const char* text;
    std::vector<std::string> inserts;
    bool ok;
    const char* result;
};

void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class MessageTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(MessageTemplate, FillsInserts)
{
    std::string out;
    EXPECT_EQ(engine::formatMessageTemplate(GetParam().text, GetParam().inserts, out), GetParam().ok);
    EXPECT_EQ(out, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageTemplate,
    ::testing::Values(TemplateCase{"plain", {}, true, "plain"},
        TemplateCase{"%2-%1", {"a", "b"}, true, "b-a"}, TemplateCase{"100%%", {}, true, "100%"},
        TemplateCase{"a%nb", {}, true, "a\nb"}, TemplateCase{"cut%0here", {}, true, "cut"},
        TemplateCase{"%1", {}, false, ""}, TemplateCase{"%3", {"a", "b"}, false, ""},
        TemplateCase{"end%", {}, false, ""},
        TemplateCase{"%10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, true, "ten"},
        TemplateCase{"%11", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, false, ""},
        TemplateCase{"%1 is %1", {"%2"}, true, "%2 is %2"},
        TemplateCase{"%1!s!.", {"x"}, true, "x."}, TemplateCase{"%q", {}, false, ""}),
    test::PrintedCaseName());

TEST(MessageTemplate, AResultBeyond1023CharactersFails)
{
    std::string out;
    EXPECT_TRUE(engine::formatMessageTemplate("%1", {std::string(1023, 'x')}, out));
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_FALSE(engine::formatMessageTemplate("%1!", {std::string(1023, 'x')}, out));
    EXPECT_EQ(out, "");
}

struct CompareCase {
    const char* a;
    const char* b;
    int32_t result;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.a) + " vs " + c.b);
}

class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCase, IgnoresCase)
{
    EXPECT_EQ(engine::compareNoCase(GetParam().a, GetParam().b), GetParam().result);
    EXPECT_EQ(engine::compareNoCase(GetParam().b, GetParam().a), -GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCase,
    ::testing::Values(CompareCase{"abc", "ABD", -1}, CompareCase{"Hello", "hELLO", 0},
        CompareCase{"ab", "abc", -1}, CompareCase{"", "", 0}, CompareCase{"\xC9t\xC9", "\xE9t\xE9", 0},
        CompareCase{"\x8A", "\x9A", 0}, CompareCase{"b", "A", 1}),
    test::PrintedCaseName());

struct IntCase {
    const char* text;
    int32_t value;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class StringToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(StringToInt, ReadsTheLeadingInteger)
{
    EXPECT_EQ(engine::stringToInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringToInt,
    ::testing::Values(IntCase{"42", 42}, IntCase{"  -17x", -17}, IntCase{"+5", 5}, IntCase{"abc", 0},
        IntCase{"", 0}, IntCase{"- 3", 0}, IntCase{"99999999999", INT32_MAX},
        IntCase{"-2147483648", INT32_MIN}, IntCase{"-99999999999", INT32_MIN}),
    test::PrintedCaseName());

TEST(StringPrintf, CutsAt1023Characters)
{
    std::string out;
    engine::stringPrintf(out, "%s", std::string(3000, 'y').c_str());
    EXPECT_EQ(out, std::string(1023, 'y'));
    engine::stringPrintf(out, "%d-%s", 7, "x");
    EXPECT_EQ(out, "7-x");
}

struct GroupCase {
    int32_t value;
    const char* text;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::to_string(c.value));
}

class GroupedInt : public ::testing::TestWithParam<GroupCase> {};

// The test main pins the C locale, which has no grouping: the fallback is "," and groups of three.
TEST_P(GroupedInt, GroupsThousands)
{
    std::string out;
    engine::formatGroupedInt(out, GetParam().value);
    EXPECT_EQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupedInt,
    ::testing::Values(GroupCase{-1234, "-1,234"}, GroupCase{25000, "25,000"}, GroupCase{0, "0"},
        GroupCase{999, "999"}, GroupCase{1000000, "1,000,000"}, GroupCase{INT32_MIN, "-2,147,483,648"}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return test::caseName(info.param.text); });

TEST(LocaleNumber, AddsFractionDigitsAndLeavesNonNumbersAlone)
{
    std::string out;
    engine::formatLocaleNumber(out, "1234", 2);
    EXPECT_EQ(out, "1,234.00");
    engine::formatLocaleNumber(out, "12a", 0);
    EXPECT_EQ(out, "12a");
    engine::formatLocaleNumber(out, "-", 0);
    EXPECT_EQ(out, "-");
}

TEST(ImageCache, LoadsOnceAndHoldsOneReference)
{
    ImageApp app;
    engine::Bitmap* first = app.getImage("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.getImage("a.png"), first);
    EXPECT_EQ(app.loads, 1);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(app.findImage("a.png"), first);
    EXPECT_EQ(app.findImage("b.png"), nullptr);
}

TEST(ImageCache, AddRefusesTakenNamesAndNull)
{
    ImageApp app;
    engine::Bitmap* cached = app.getImage("a.png");
    engine::Ref<engine::Bitmap> other(new TestImage(1, 1, 0));
    EXPECT_FALSE(app.addImage(other.get(), "a.png"));
    EXPECT_EQ(app.findImage("a.png"), cached);
    EXPECT_FALSE(app.addImage(nullptr, "null.png"));
    EXPECT_EQ(app.findImage("null.png"), nullptr);
    EXPECT_TRUE(app.addImage(other.get(), "b.png"));
    EXPECT_EQ(other->refCount(), 2);
}

TEST(ImageCache, PurgeDropsOnlyWhatNobodyElseHolds)
{
    ImageApp app;
    engine::Ref<engine::Bitmap> held = app.getImage("held.png");
    app.getImage("loose.png");
    app.purgeImages();
    EXPECT_EQ(app.findImage("held.png"), held.get());
    EXPECT_EQ(app.findImage("loose.png"), nullptr);
}

TEST(ImageCache, FailedLoadLeavesNothingForThePurge)
{
    ImageApp app;
    EXPECT_EQ(app.getImage("missing.png"), nullptr);
    EXPECT_EQ(app.getDiskImage("missing.png"), nullptr);
    app.purgeImages();
    app.dumpImageCache();
    EXPECT_EQ(app.getImage("missing.png"), nullptr);
    EXPECT_EQ(app.loads, 2);
}

TEST(ImageCache, DumpListsSizesAndBytes)
{
    ImageApp app;
    app.getImage("sprite.png");
    app.dumpImageCache();
    ASSERT_EQ(app.logLines.size(), 2u);
    EXPECT_EQ(app.logLines[0], "name\twidth\theight\t#components\tbytes\n");
    EXPECT_EQ(app.logLines[1], "sprite.png\t64\t32\t4\t8192\n");
}

TEST(AppGlobals, AccessorsReachTheApplication)
{
    {
        test::FakeApp app;
        EXPECT_EQ(engine::getApp(), &app);
        EXPECT_EQ(engine::getTextBufferSize(), 1024);
        EXPECT_NE(engine::getTextBuffer(), nullptr);
    }
    EXPECT_EQ(engine::getApp(), nullptr);
}

TEST(DialogService, LogsTheMessageWithoutADisplay)
{
    test::FakeApp app;
    os::dialogService().showMessage("Ottum Dash!", "Something went wrong.", true);
    EXPECT_EQ(app.logLines, std::vector<std::string>{"Ottum Dash!: Something went wrong.\n"});
}

} // namespace
