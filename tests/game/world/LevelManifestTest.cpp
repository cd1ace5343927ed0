/*
 * Checks how a level manifest is loaded from XML, queried by entry index and by level number,
 * changed, and saved back through a temporary file. Each test writes its own file into the
 * fixture's folder, loads it and compares the result with literal values; the save tests then load
 * the file into a second object, so only what reached the disk counts. Entry indexes start at 0
 * and level numbers at 1. The save error reporter is shared by all manifests, so the fixture
 * clears it after each test. The umask tests do their work in a child process.
 */
#include "game/world/LevelManifest.h"

#include <filesystem>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "support/CommitRecorder.h"
#include "support/Unprivileged.h"
#include "engine/core/Ref.h"

namespace {

using engine::Point;
using engine::Ref;
using engine::Vec2;
using game::LevelManifest;
using Type = game::ManifestEntryType;

class LevelManifestTest : public test::WorldFilesTest {
protected:
    void TearDown() override
    {
        // The reporter is static and outlives a test, while the one installed below captures a
        // local vector by reference. Left in place, a failed save in a later test would write to a
        // vector that no longer exists.
        LevelManifest::setSaveErrorReporter(nullptr);
        WorldFilesTest::TearDown();
    }

    Ref<LevelManifest> load(const std::string& text)
    {
        // The check on the next line is EXPECT, not ASSERT, because ASSERT returns without a value
        // and does not compile in a function that returns one. After a failed load the caller
        // still gets a manifest.
        Ref<LevelManifest> manifest = new LevelManifest();
        EXPECT_TRUE(manifest->load(writeFile("manifest.xml", text)));
        return manifest;
    }
};

// theme, level, level, theme, level with story, help and bonus entries in between.
const char* const kManifest = "<levelManifest>\n"
                              "  <theme path=\"res/Themes/garden.xml\" strParam=\"The Garden\"/>\n"
                              "  <story path=\"intro\" strParam=\"finalBoss\"/>\n"
                              "  <level path=\"res/levels/a.xml\" mapPos=\"100,50\"/>\n"
                              "  <helpScreen path=\"res/screenLayouts/help1.xml\"/>\n"
                              "  <bonus path=\"res/levels/bonus1.xml\" strParam=\"quick\"/>\n"
                              "  <level path=\"res/levels/b.xml\" strParam=\"tricky\"/>\n"
                              "  <theme path=\"res/Themes/caves.xml\" strParam=\"The Caves\"/>\n"
                              "  <unknown path=\"nothing\"/>\n"
                              "  <bonus path=\"res/levels/bonus2.xml\"/>\n"
                              "  <level path=\"res/levels/c.xml\" mapPos=\"12.5, 7.25\"/>\n"
                              "</levelManifest>\n";

// The unknown element takes no index: the caves theme is entry 6 and the bonus after the unknown
// element is entry 7, which makes nine entries in all.
TEST_F(LevelManifestTest, ReadsEveryKindOfEntryInOrder)
{
    Ref<LevelManifest> manifest = load(kManifest);
    struct Case {
        Type type;
        const char* path;
        const char* param;
    } cases[] = {
        { Type::Theme, "res/Themes/garden.xml", "The Garden" },
        { Type::Story, "intro", "finalBoss" },
        { Type::Level, "res/levels/a.xml", "" },
        { Type::HelpScreen, "res/screenLayouts/help1.xml", "" },
        { Type::Bonus, "res/levels/bonus1.xml", "quick" },
        { Type::Level, "res/levels/b.xml", "tricky" },
        { Type::Theme, "res/Themes/caves.xml", "The Caves" },
        { Type::Bonus, "res/levels/bonus2.xml", "" },
        { Type::Level, "res/levels/c.xml", "" },
    };
    // This must stop the test on a mismatch, since the loop runs to the manifest's count and would
    // otherwise read past the end of the table.
    ASSERT_EQ(manifest->getEntryCount(), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
        EXPECT_EQ(manifest->getEntryType(i), cases[i].type) << i;
        EXPECT_EQ(manifest->getEntryPath(i), cases[i].path) << i;
        EXPECT_EQ(manifest->getEntryParam(i), cases[i].param) << i;
    }
    // An index on either side of 0 to 8 gives None or an empty path, so callers may probe past the
    // end.
    EXPECT_EQ(manifest->getEntryType(-1), Type::None);
    EXPECT_EQ(manifest->getEntryType(9), Type::None);
    EXPECT_EQ(manifest->getEntryPath(9), "");
}

// Level numbers count level entries alone. Level 2 is entry 5, because a help screen and a bonus
// stand after level 1 at entry 2, and its theme is the nearest one before it, entry 0.
TEST_F(LevelManifestTest, LookUpsOverInterleavedEntries)
{
    Ref<LevelManifest> manifest = load(kManifest);
    struct Case {
        int32_t level;
        int32_t entry;
        int32_t themeEntry;
        // First and last level number of the theme's section, both inclusive. A number that
        // belongs to no level gives the last section, here (3,3).
        Point range;
        // A level without a mapPos sits at (320,240), as level 2 does; a level that does not exist
        // gives (0,0).
        Vec2 mapPos;
    } cases[] = {
        { 1, 2, 0, Point(1, 2), Vec2(100, 50) },
        { 2, 5, 0, Point(1, 2), Vec2(320, 240) },
        { 3, 8, 6, Point(3, 3), Vec2(12.5f, 7.25f) },
        { 4, -1, -1, Point(3, 3), Vec2(0, 0) },
        { -1, -1, -1, Point(3, 3), Vec2(0, 0) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manifest->findLevelEntry(c.level), c.entry) << c.level;
        EXPECT_EQ(manifest->findThemeEntryForLevel(c.level), c.themeEntry) << c.level;
        EXPECT_EQ(manifest->getThemeLevelRange(c.level), c.range) << c.level;
        EXPECT_EQ(manifest->getLevelMapPos(c.level), c.mapPos) << c.level;
    }
    // Level 0 gives entry 0, here a theme, and not -1. A result of 0 is therefore no proof that a
    // level was found.
    EXPECT_EQ(manifest->findLevelEntry(0), 0);
}

// Elements without attributes still count as entries. The second theme is entry 3, so level 3 is
// entry 4 and forms a section of its own.
TEST_F(LevelManifestTest, PlainSectionLookUps)
{
    Ref<LevelManifest> manifest
        = load("<levelManifest><theme/><level/><level/><theme/><level/></levelManifest>");
    EXPECT_EQ(manifest->findLevelEntry(1), 1);
    EXPECT_EQ(manifest->findLevelEntry(3), 4);
    EXPECT_EQ(manifest->findLevelEntry(4), -1);
    EXPECT_EQ(manifest->findThemeEntryForLevel(3), 3);
    EXPECT_EQ(manifest->getThemeLevelRange(2), Point(1, 2));
    EXPECT_EQ(manifest->getThemeLevelRange(3), Point(3, 3));
}

TEST_F(LevelManifestTest, MapPositionsMove)
{
    Ref<LevelManifest> manifest = load(kManifest);
    manifest->setLevelMapPos(2, 5.0f, 6.0f);
    // Only levels 1 to 3 exist, so this call and the next must change nothing; level 1 still has
    // its loaded position afterwards.
    manifest->setLevelMapPos(0, 1.0f, 1.0f);
    manifest->setLevelMapPos(7, 1.0f, 1.0f);
    EXPECT_EQ(manifest->getLevelMapPos(2), Vec2(5, 6));
    EXPECT_EQ(manifest->getLevelMapPos(1), Vec2(100, 50));
}

TEST_F(LevelManifestTest, SaveThenLoadGivesTheSameEntries)
{
    Ref<LevelManifest> manifest = load(kManifest);
    // Moving a level before the save shows that the current position is written, not the one read
    // from the file.
    manifest->setLevelMapPos(3, 400.5f, 10.0f);
    {
        test::CommitRecorder commits;
        ASSERT_TRUE(manifest->save());
        // Data is flushed before the rename so that a crash cannot leave the final name on a file
        // with missing contents. The folder is flushed last because the rename itself is a change
        // to the folder.
        EXPECT_EQ(test::CommitRecorder::calls, (std::vector<std::string> { "flush", "rename", "flush folder" }))
            << "flushed before it replaces the file";
        // The size seen at the flush must equal the size of the finished file. Bytes still held in
        // a stream buffer at that moment would make it smaller.
        EXPECT_EQ(test::CommitRecorder::flushedBytes,
            std::vector<long long> { static_cast<long long>(std::filesystem::file_size(pathOf("manifest.xml"))) })
            << "every byte is written before the flush";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1) << "no temporary is left";
    Ref<LevelManifest> again = new LevelManifest();
    ASSERT_TRUE(again->load(pathOf("manifest.xml")));
    ASSERT_EQ(again->getEntryCount(), manifest->getEntryCount());
    for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
        EXPECT_EQ(again->getEntryType(i), manifest->getEntryType(i)) << i;
        EXPECT_EQ(again->getEntryPath(i), manifest->getEntryPath(i)) << i;
        EXPECT_EQ(again->getEntryParam(i), manifest->getEntryParam(i)) << i;
    }
    // Covers a position from the file (level 1), the default (level 2) and the moved one (level
    // 3).
    for (int32_t level = 1; level <= 3; ++level)
        EXPECT_EQ(again->getLevelMapPos(level), manifest->getLevelMapPos(level)) << level;
    const std::string text = readFile("manifest.xml");
    EXPECT_NE(text.find("<story path=\"intro\" strParam=\"finalBoss\" />"), std::string::npos) << text;
    // Positions are written with six decimals and no space after the comma, though the loaded text
    // for this level had one.
    EXPECT_NE(text.find("mapPos=\"400.500000,10.000000\""), std::string::npos) << text;
    // An element dropped on load is not carried over, so saving removes it from the file.
    EXPECT_EQ(text.find("<unknown"), std::string::npos);
}

// Escapes are decoded on load and must be written again on save. A raw quote or angle bracket in
// an attribute would end the value early or break the parse.
TEST_F(LevelManifestTest, SavedTextsWithMarkupCharactersReadBack)
{
    Ref<LevelManifest> manifest
        = load("<levelManifest><theme path=\"a&amp;b\" strParam=\"&quot;Q&quot; &lt;x&gt;\"/>"
               "</levelManifest>");
    ASSERT_TRUE(manifest->save());
    Ref<LevelManifest> again = new LevelManifest();
    ASSERT_TRUE(again->load(pathOf("manifest.xml")));
    EXPECT_EQ(again->getEntryPath(0), "a&b");
    EXPECT_EQ(again->getEntryParam(0), "\"Q\" <x>");
}

TEST_F(LevelManifestTest, SaveToAnUnwritablePathFailsCleanly)
{
    std::vector<std::string> shown;
    LevelManifest::setSaveErrorReporter([&shown](const std::string& text, const std::string& caption) {
        shown.push_back(caption + ": " + text);
    });
    Ref<LevelManifest> manifest = load(kManifest);

    // A folder now stands where the file was: it stays as it is and nothing is left behind.
    std::filesystem::remove(pathOf("manifest.xml"));
    std::filesystem::create_directories(pathOf("manifest.xml"));
    // The file inside keeps the folder from being empty, and its text shows afterwards that the
    // failed save did not touch it.
    writeFile("manifest.xml/keep.txt", "kept");
    EXPECT_FALSE(manifest->save());
    EXPECT_EQ(readFile("manifest.xml/keep.txt"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1) << "no temporary is left";

    Ref<LevelManifest> lost = new LevelManifest();
    // The failed load still leaves a path to save to, so the next save fails on the absent folder
    // and reports it.
    EXPECT_FALSE(lost->load(pathOf("no/such/folder/m.xml")));
    EXPECT_FALSE(lost->save());
    // One message for each of the two failed saves; the failed load adds none. The test stops here
    // on a mismatch because the next line reads the first message.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error: Unable to open file - not saved");
    EXPECT_TRUE(app.logContains("LevelManifest::save"));
}

// A manifest that was never loaded has an empty path, and save returns false.
TEST_F(LevelManifestTest, NothingIsWrittenWithoutAPath)
{
    LevelManifest manifest;
    EXPECT_FALSE(manifest.save());
    EXPECT_EQ(manifest.getPath(), "");
}

// The finished theme stays and the level cut off in its tag is not added, which gives one entry.
// Loading the second file into the same object replaces the entries: the count is 1 again, not 2,
// and the type is now Level.
TEST_F(LevelManifestTest, FileThatDoesNotParseKeepsTheEntriesReadBeforeTheError)
{
    Ref<LevelManifest> manifest = new LevelManifest();
    EXPECT_FALSE(manifest->load(writeFile("broken.xml", "<levelManifest><theme path=\"t\"/><level path=")));
    EXPECT_EQ(manifest->getEntryCount(), 1);
    EXPECT_EQ(manifest->getPath(), pathOf("broken.xml"));
    EXPECT_TRUE(manifest->load(writeFile("ok.xml", "<levelManifest><level path=\"x\"/></levelManifest>")));
    EXPECT_EQ(manifest->getEntryCount(), 1);
    EXPECT_EQ(manifest->getEntryType(0), Type::Level);
}

} // namespace

namespace {

// One damaged or foreign file with the load result, the log line and the number of entries
// expected from it.
struct HostileManifest {
    const char* what;
    std::string text;
    bool loads;
    // The line the log holds (after "LevelManifest <path>: " for what the reader dropped); empty for none.
    const char* line;
    // Entries kept after the reader has dropped what it cannot use.
    int32_t entries;
};

std::string repeatText(int32_t count, const std::string& text)
{
    std::string out;
    for (int32_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// A manifest that cannot be opened (missing, or a folder in its place) throws an exception without a
// message; the manifest's line names the file and says so, after the file system's own line.
TEST_F(LevelManifestTest, AFileThatCannotBeOpenedIsNamedInTheLineThatCatchesIt)
{
    std::filesystem::create_directory(pathOf("folder.xml"));
    const struct {
        const char* what;
        std::string path;
        std::vector<std::string> engineLines;
    } cases[] = {
        { "missing", pathOf("missing.xml"), { "Failed to open file: " + pathOf("missing.xml") + "\n" } },
        { "a folder", pathOf("folder.xml"),
            { "Not a regular file: " + pathOf("folder.xml") + "\n",
                "Failed to open file: " + pathOf("folder.xml") + "\n" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the log so that the comparison below sees only the lines of this load.
        app.takeLog();
        Ref<LevelManifest> manifest = new LevelManifest();
        EXPECT_FALSE(manifest->load(c.path));
        EXPECT_EQ(manifest->getEntryCount(), 0);
        // The whole log is compared, so the file system's lines must come first, the manifest's
        // line last, and nothing else may appear.
        std::vector<std::string> expected = c.engineLines;
        expected.push_back("LevelManifest::load: " + c.path + ": cannot be opened\n");
        EXPECT_EQ(app.takeLog(), expected);
    }
}

// Problems of one kind share a single line with a count and the first example. Two chapters and a
// cutscene give "3, first: <chapter>"; of 50,000 nested levels the outermost is kept and 49,999
// are counted as ignored.
TEST_F(LevelManifestTest, HostileFilesAreReadToWhatTheGameCanPlayWithOneLinePerKind)
{
    const HostileManifest cases[] = {
        { "a monster manifest", R"(<monsterManifest><level path="x"/><monsterType name="a"/></monsterManifest>)",
            false, "the root element <monsterManifest> is no level manifest; nothing read", 0 },
        { "unknown elements", R"(<levelManifest><chapter/><level path="a"/><chapter/><cutscene/></levelManifest>)",
            true, "unknown element ignored (3, first: <chapter>)", 1 },
        { "map positions that are no number",
            R"(<levelManifest><theme/><level path="a" mapPos="nan,4"/><level path="b" mapPos="1,inf"/></levelManifest>)",
            true, "mapPos that is no number read as (320,240) (2, first: nan,4)", 3 },
        { "map positions far off the map",
            R"(<levelManifest><theme/><level path="a" mapPos="1e30,4"/><level path="b" mapPos="5,-3000"/></levelManifest>)",
            true, "mapPos off the map read as (320,240) (2, first: 1e30,4)", 3 },
        { "50,000 nested levels",
            "<levelManifest>" + repeatText(50000, "<level path=\"x\">") + repeatText(50000, "</level>")
                + "</levelManifest>",
            true, "nested element ignored (49999, first: <level>)", 1 },
        { "repeated attributes", R"(<levelManifest><level path="a" path="b"/><story path="c"/></levelManifest>)",
            true, "repeated attribute names, the last value read (1, first: <level>)", 2 },
    };
    for (const HostileManifest& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<LevelManifest> manifest = new LevelManifest();
        const std::string path = writeFile("hostile.xml", c.text);
        // Taken after the file is written, so that the log holds just what the load adds.
        app.takeLog();
        EXPECT_EQ(manifest->load(path), c.loads);
        EXPECT_EQ(manifest->getEntryCount(), c.entries);
        const std::vector<std::string> log = app.takeLog();
        ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
        EXPECT_NE(log[0].find(path + ": " + c.line), std::string::npos) << log[0];
        // The map position cases begin with a theme, so their levels are entries 1 and 2 and the
        // loop checks both for the default position. It ends at level 3, where the look-up gives
        // -1.
        for (int32_t level = 1; manifest->findLevelEntry(level) > 0; ++level)
            EXPECT_EQ(manifest->getLevelMapPos(level), Vec2(320.0f, 240.0f));
    }
}

// Runs the manifest fixture once per umask value.
class ManifestUmask : public LevelManifestTest, public ::testing::WithParamInterface<mode_t> {};

// Under any umask a saved manifest is read back at the next start: a replaced one keeps its mode, a new one
// is its owner's to read and write.
TEST_P(ManifestUmask, ASaveIsReadBackAndAnExistingFileKeepsItsMode)
{
    // In this style the child starts the test program afresh and runs this test up to the exit
    // check, instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const mode_t mask = GetParam();
    const std::string path = writeFile("manifest.xml", kManifest);
    // Sets the mode outright, so that the 0644 checked later does not depend on the umask the
    // tests were started with.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // The umask and the user belong to the whole process, so both are changed in a child only.
    // Privileges are dropped because root can read and write a file whatever its mode, which would
    // hide a wrong one. Failed checks in the child do not reach the parent by themselves; they are
    // collected and passed on as the child ends.
    EXPECT_EXIT(
        {
            if (!test::becomeUnprivileged(pathOf("")))
                test::endChild("no unprivileged user\n");
            ::umask(mask);
            test::ChildChecks check;
            const auto modeOf = [](const std::string& file) {
                // The mask keeps the permission bits and drops the file type; a file that cannot
                // be examined gives 0.
                struct stat info {};
                return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
            };
            for (const float x : { 400.5f, 200.0f }) {
                // The second pass loads and replaces the file the first pass saved, and its
                // different position shows that the new save took effect.
                LevelManifest manifest;
                // The comma expression moves the level only after a successful load, and its value
                // is the result of the save.
                check(manifest.load(path) && (manifest.setLevelMapPos(3, x, 10.0f), manifest.save()),
                    "the manifest is saved");
                LevelManifest next;
                check(next.load(path) && next.getLevelMapPos(3) == Vec2(x, 10.0f), "the next start reads it back");
            }
            check(modeOf(path) == 0644, "the manifest keeps its mode");
            const std::string fresh = pathOf("fresh.xml");
            LevelManifest made;
            made.load(fresh);
            check(made.save() && made.save(), "a new manifest is saved and saved again");
            LevelManifest next;
            check(next.load(fresh), "the next start reads the new manifest");
            check((modeOf(fresh) & 0600) == 0600, "the new manifest is its owner's to read and write");
            test::endChild(check.failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// A file created with the usual 0666 would get 0444 under 0222, 0400 under 0277 and 0 under 0777,
// so its owner could not write it, or not even read it. Mask 0000 removes no bits.
INSTANTIATE_TEST_SUITE_P(Masks, ManifestUmask,
    ::testing::Values(mode_t(0222), mode_t(0277), mode_t(0777), mode_t(0000)),
    [](const ::testing::TestParamInfo<mode_t>& info) { return test::umaskName(info.param); });

} // namespace
