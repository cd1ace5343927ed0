// Levels written by the level writer read back as the same level: the shipped levels (read without a
// dropped value), and a table of levels that use every kind of edge (inside the grid and on its border),
// floor tiles, the objects the world can file, decos and the level's own values. A failing save keeps the
// file it would replace.

#include "game/world/LevelWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "support/CommitRecorder.h"
#include "support/Unprivileged.h"
#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "game/data/DataTree.h"
#include "game/world/CageSpawner.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Level.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Level;
using game::Maze;

// The anonymous namespace keeps this class apart from classes of the same name in other test
// files. The maze is made here because picture() and the tests dereference it unchecked.
class TestLevel : public Level {
public:
    TestLevel() { setMaze(new Maze); }
    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
};

// Everything a level file holds, in a form two levels can be compared by.
// An object whose element cannot be written.
class BrokenObject : public game::GridObject {
public:
    explicit BrokenObject(Level* owner)
        : GridObject(owner)
    {
    }
    const game::ClassRecord& getClassRecord() const override
    {
        static const game::ClassRecord record { "BrokenObject", nullptr, game::ObjectKind::None };
        return record;
    }
    // LevelWriter::save turns this throw into a false return, which gives the test of a failing
    // save its error in the middle of writing.
    void writeXml(engine::XmlWriter&) override { throw engine::Exception("Unable to write the object"); }
};

// The defaulted comparison takes in each member, so a new one is compared without further work.
// picture() has to fill it, though, or levels that differ there still compare equal.
struct LevelPicture {
    std::string name, type, theme, music;
    int32_t time = 0;
    int32_t width = 0, height = 0, cellSize = 0;
    Point offset { 0, 0 };
    std::vector<game::EdgeType> hEdges, vEdges;
    std::vector<int32_t> floors;
    std::vector<std::string> objects;
    std::vector<std::string> decos;

    bool operator==(const LevelPicture&) const = default;
};

// A cage spawner's colour and type are asked for directly; other state shows up through
// getParams(), which may give null. An object whose state is in neither place is compared by class
// and cell alone.
std::string describe(game::GridObject& object)
{
    std::string text = object.getClassRecord().name + "@" + std::to_string(object.getCell().x) + ","
        + std::to_string(object.getCell().y);
    if (auto* cage = dynamic_cast<game::CageSpawner*>(&object))
        text += " colour " + std::to_string(game::followerColorIndex(cage->getColor())) + " type "
            + std::to_string(static_cast<int32_t>(cage->getType()));
    if (std::unique_ptr<engine::AttributeSet> params = object.getParams()) {
        for (const auto& [key, value] : *params)
            text += " " + key + "=" + value;
    }
    return text;
}

// The size is read first, because the loops run over it. Cells go column by column, so in a grid
// 10 high, cell (4,7) is entry 4 * 10 + 7 = 47 of the edge and floor lists, which leads from a
// failed comparison back to the cell.
LevelPicture picture(Level& level)
{
    LevelPicture p;
    p.name = level.getName();
    p.type = std::string(game::levelTypeName(level.getType()));
    p.theme = level.getEditorTheme();
    p.music = level.getMusicOverload();
    p.time = level.getTimeLimit();
    Maze& maze = *level.getMaze();
    p.width = maze.getWidth();
    p.height = maze.getHeight();
    p.cellSize = maze.getCellSize();
    p.offset = maze.getGridOffset();
    for (int32_t x = 0; x < p.width; ++x) {
        for (int32_t y = 0; y < p.height; ++y) {
            p.hEdges.push_back(maze.getHEdge(Point { x, y }).getType());
            p.vEdges.push_back(maze.getVEdge(Point { x, y }).getType());
            p.floors.push_back(maze.getFloorTile(Point { x, y }));
        }
    }
    for (const Ref<game::GridObject>& object : level.getObjects())
        p.objects.push_back(describe(*object));
    for (const Ref<game::Deco>& deco : level.getDecos())
        p.decos.push_back(deco->getName() + "@" + std::to_string(deco->getPosition().x) + ","
            + std::to_string(deco->getPosition().y));
    return p;
}

class LevelWriterTest : public test::WorldFilesTest {
protected:
    void SetUp() override
    {
        WorldFilesTest::SetUp();
        // Registered anew for each test, because the table of readers is static and LevelTest
        // clears it in its TearDown.
        game::registerGridObjectReaders();
    }

    // Saves the level, reads the file into a fresh level and hands both files' pictures back.
    LevelPicture roundTrip(Level& level, const std::string& file)
    {
        // These are EXPECT checks, since a fatal ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(game::LevelWriter::save(level, pathOf(file)));
        TestLevel again;
        EXPECT_TRUE(again.loadFromFile(pathOf(file)));
        // Writing what was read gives the same bytes: nothing drifts from one save to the next.
        EXPECT_TRUE(game::LevelWriter::save(again, pathOf(file + ".again")));
        EXPECT_EQ(readFile(file), readFile(file + ".again")) << file;
        return picture(again);
    }
};

TEST_F(LevelWriterTest, EveryShippedLevelReadsBackAsTheSameLevel)
{
    const test::DataPaths paths;
    const std::filesystem::path folder = paths.tree / "res/levels";
    ASSERT_TRUE(std::filesystem::exists(folder)) << "the data tree is built with the tests";
    int32_t levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Leaving out the first letter matches both manifest and Manifest, so either spelling is
        // passed over.
        if (name.find("anifest") != std::string::npos || entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(name);
        TestLevel shipped;
        // Empties the log, so that the loop below sees the lines of this load and not those of the
        // previous level's round trip. The reader's own lines begin with "Level "; others are let
        // through.
        app.takeLog();
        ASSERT_TRUE(shipped.loadFromFile(entry.path().string()));
        // With a width of 0 the cell loops of picture() would not run, and the comparison would
        // prove little.
        ASSERT_GT(shipped.getMaze()->getWidth(), 0);
        // The reader drops or replaces nothing of a shipped level.
        for (const std::string& line : app.takeLog())
            EXPECT_NE(line.rfind("Level ", 0), 0u) << line;
        EXPECT_EQ(roundTrip(shipped, name), picture(shipped));
        ++levels;
    }
    // Without this, a folder that holds no levels would pass with nothing checked.
    EXPECT_GE(levels, 3);
}

struct EdgeCase {
    char dir;
    Point cell;
    int32_t type;
};

// build gets a level whose maze already has 11 by 10 cells and changes what its case is about.
struct LevelCase {
    const char* what;
    std::function<void(Level&)> build;
};

// The type is cast without a check, so it must be one the reader accepts, 0 to 6; a 9, for
// example, is read back as a wall and would fail the round trip.
void edges(Level& level, const std::vector<EdgeCase>& list)
{
    for (const EdgeCase& edge : list) {
        Maze& maze = *level.getMaze();
        (edge.dir == 'h' ? maze.getHEdge(edge.cell) : maze.getVEdge(edge.cell)).setType(static_cast<game::EdgeType>(edge.type));
    }
}

// keep holds the new object until the level has its own reference, and the returned pointer then
// relies on the level. Returning it lets a case go on to set a colour or read attributes in the
// same statement.
template <typename T> T* place(Level& level, T* object, const Point& cell)
{
    Ref<T> keep = object;
    level.addObject(object);
    object->setCell(cell);
    return object;
}

TEST_F(LevelWriterTest, LevelsOfEveryKindReadBackEqual)
{
    const LevelCase cases[] = {
        { "an empty maze of another size", [](Level& level) { level.getMaze()->init(5, 3, 30, Point { 20, 12 }); } },
        { "every edge type inside the grid",
            [](Level& level) {
                // Type 1 is not listed, because the untouched edges already have it.
                edges(level, { { 'h', { 1, 1 }, 0 }, { 'v', { 2, 1 }, 2 }, { 'h', { 3, 3 }, 3 }, { 'v', { 4, 4 }, 4 },
                                 { 'h', { 5, 5 }, 5 }, { 'v', { 6, 6 }, 6 } });
            } },
        { "one-way and secret edges on the border",
            [](Level& level) {
                // In a grid of 11 by 10 the last column is 10 and the last row 9, so these edges
                // lie in border cells, where a writer that took the border for granted would lose
                // them.
                edges(level, { { 'h', { 0, 9 }, 2 }, { 'h', { 10, 9 }, 4 }, { 'v', { 10, 0 }, 3 }, { 'v', { 10, 9 }, 4 },
                                 { 'v', { 10, 5 }, 0 } });
            } },
        { "floor tiles, see-through ones too",
            [](Level& level) {
                level.getMaze()->setFloorTile(Point { 0, 0 }, 1);
                level.getMaze()->setFloorTile(Point { 10, 9 }, 6);
                level.getMaze()->setFloorTile(Point { 4, 7 }, 12);
            } },
        { "spawners and warp holes",
            [](Level& level) {
                place(level, new game::PlayerSpawner(&level), Point { 5, 5 });
                place(level, new game::CageSpawner(&level), Point { 1, 2 })
                    ->setColorAndType(game::FollowerColor::Blue, game::CageType::Ordinary);
                place(level, new game::CageSpawner(&level), Point { 2, 2 })
                    ->setColorAndType(game::FollowerColor::Yellow, game::CageType::Bomb);
                place(level, new game::CageSpawner(&level), Point { 3, 2 })
                    ->setColorAndType(game::FollowerColor::None, game::CageType::ExtraLife);
                // One attribute set serves both warp holes, so they share id 7. It carries no
                // cell; place() has set that before readXml runs.
                engine::AttributeSet hole;
                hole.setInt("id", 7);
                hole.setInt("emergeDir", 2);
                place(level, new game::WarpHole(&level), Point { 0, 9 })->readXml(hole);
                place(level, new game::WarpHole(&level), Point { 10, 0 })->readXml(hole);
            } },
        { "decos",
            [](Level& level) {
                Ref<game::Deco> bush = new game::Deco("decoBush", nullptr, true);
                // 100.5 and 300.25 are exact in binary floating point, so they can pass through
                // text and come back unchanged.
                bush->setPosition(engine::Vec2 { 100.5f, 42.0f });
                level.addDeco(bush.get());
                Ref<game::Deco> ivy = new game::Deco("wallDecoIvy", nullptr, true);
                ivy->setPosition(engine::Vec2 { 6.0f, 300.25f });
                level.addDeco(ivy.get());
            } },
        { "a timed bonus level with a theme, music and a name to escape",
            [](Level& level) {
                level.setType(game::LevelType::Bonus);
                level.setTimeLimit(75);
                // The ampersand, quotes and angle brackets mean something in XML, so they have to
                // be escaped in the file and turned back on reading.
                level.setName("Fish & \"Chips\" <3>");
                level.setEditorTheme("res/Themes/meadowTheme.xml");
                level.setMusicOverload("bonusLoop");
            } },
    };
    for (const LevelCase& levelCase : cases) {
        SCOPED_TRACE(levelCase.what);
        TestLevel level;
        level.getMaze()->init(11, 10, 47, Point { 6, 6 });
        levelCase.build(level);
        EXPECT_EQ(roundTrip(level, "case.xml"), picture(level));
    }
}

TEST_F(LevelWriterTest, EachLevelTypeIsFiledUnderItsNameAndReadBackFromIt)
{
    const struct {
        game::LevelType type;
        const char* name;
    } cases[] = { { game::LevelType::Normal, "normal" }, { game::LevelType::Bonus, "bonus" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game::levelTypeName(c.type), c.name);
        EXPECT_EQ(game::levelTypeOfName(c.name), c.type);
        TestLevel level;
        level.getMaze()->init(11, 10, 47, Point { 6, 6 });
        level.setType(c.type);
        ASSERT_TRUE(game::LevelWriter::save(level, pathOf("typed.xml")));
        // Looks at the text itself: a writer and a reader that agreed on a wrong word would pass a
        // round trip and still not understand other level files.
        EXPECT_NE(readFile("typed.xml").find(std::string("type=\"") + c.name + "\""), std::string::npos);
        TestLevel again;
        ASSERT_TRUE(again.loadFromFile(pathOf("typed.xml")));
        EXPECT_EQ(again.getType(), c.type);
    }
}

// The match is exact: capitals and a trailing blank are refused, and an empty name is not taken
// for normal.
TEST(LevelType, ANameNoTypeHasNamesNone)
{
    for (const char* name : { "", "Bonus", "NORMAL", "bonus ", "secret" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(game::levelTypeOfName(name), std::nullopt);
    }
}

TEST_F(LevelWriterTest, AFailingSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    TestLevel level;
    level.getMaze()->init(11, 10, 47, Point { 6, 6 });
    level.setName("New");
    const std::string old = "<level name=\"Old\"/>\n";
    writeFile("kept.xml", old);
    // An object that cannot be written stops the save half way, before anything is replaced.
    Ref<BrokenObject> broken = new BrokenObject(&level);
    level.addObject(broken.get());
    EXPECT_FALSE(game::LevelWriter::save(level, pathOf("kept.xml")));
    EXPECT_EQ(readFile("kept.xml"), old);
    // Counts names that begin with kept.xml, so a temporary named after the file is found whatever
    // its ending. The 1 is the old file itself.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(pathOf("kept.xml")).parent_path()))
        entries += entry.path().filename().string().rfind("kept.xml", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";
    // The writer does not create missing folders; it fails and leaves the path as it was.
    EXPECT_FALSE(game::LevelWriter::save(level, pathOf("no/such/folder/level.xml")));
    EXPECT_FALSE(std::filesystem::exists(pathOf("no/such/folder")));
}

// The old file is far longer than the new one, so writing over it without cutting it would leave a
// tail of x. The check also needs a small level's file to have no x of its own, which a new
// element or attribute name could change.
TEST_F(LevelWriterTest, ASaveReplacesTheWholeOldFile)
{
    writeFile("level.xml", std::string(5000, 'x'));
    TestLevel level;
    level.getMaze()->init(2, 2, 47, Point { 6, 6 });
    ASSERT_TRUE(game::LevelWriter::save(level, pathOf("level.xml")));
    EXPECT_EQ(readFile("level.xml").find('x'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pathOf("level.xml.saving")));
    TestLevel again;
    EXPECT_TRUE(again.loadFromFile(pathOf("level.xml")));
    EXPECT_EQ(again.getMaze()->getWidth(), 2);
}

// A new level file gets the mode any new file of the user gets (0666 less the umask), not the private mode
// of the temporary it was written to; a replaced file keeps its own.
TEST_F(LevelWriterTest, ANewFileTakesTheUmasksModeAndAReplacedOneKeepsItsOwn)
{
    // A file that cannot be looked up gives 0, which is none of the modes expected below. 07777
    // drops the file type from st_mode.
    const auto modeOf = [this](const std::string& name) {
        struct stat file {};
        return ::stat(pathOf(name).c_str(), &file) == 0 ? file.st_mode & 07777 : 0u;
    };
    TestLevel level;
    level.getMaze()->init(2, 2, 47, Point { 6, 6 });
    // The umask belongs to the whole process and is read by setting it, so the old value is kept
    // here to be put back after the loop.
    const mode_t before = ::umask(022);
    for (const mode_t mask : { 022, 077, 002, 0 }) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        // The mask goes into the name in decimal (022 gives new18.xml), so the first save of each
        // round makes a new file. The modes expected are 0644, 0600, 0664 and 0666.
        const std::string name = "new" + std::to_string(mask) + ".xml";
        ASSERT_TRUE(game::LevelWriter::save(level, pathOf(name)));
        EXPECT_EQ(modeOf(name), 0666u & ~mask);
        // 0640 is none of those four modes, so finding it after the second save shows that it came
        // from the replaced file.
        ASSERT_EQ(::chmod(pathOf(name).c_str(), 0640), 0);
        ASSERT_TRUE(game::LevelWriter::save(level, pathOf(name)));
        EXPECT_EQ(modeOf(name), 0640u);
    }
    ::umask(before);
}

// A save flushes the new file to the disk before it renames it over the old one.
TEST_F(LevelWriterTest, ASaveFlushesTheNewFileBeforeItRenamesIt)
{
    TestLevel level;
    level.getMaze()->init(2, 2, 47, Point { 6, 6 });
    // With the contents on the disk first, the name leads to a whole file after a crash, old or
    // new. The folder is flushed last, because the rename is a change to the folder.
    test::CommitRecorder commits;
    ASSERT_TRUE(game::LevelWriter::save(level, pathOf("flushed.xml")));
    EXPECT_EQ(test::CommitRecorder::calls, (std::vector<std::string> { "flush", "rename", "flush folder" }));
}

class UmaskWithoutWrite : public LevelWriterTest, public ::testing::WithParamInterface<mode_t> {};

// A umask that takes the owner's own write bit (or every bit) still lets the editor save a new level and
// replace it, and the next start read it: the file is flushed through the descriptor it was written with,
// and keeps its owner's read and write bits.
TEST_P(UmaskWithoutWrite, StillSavesANewLevelAndReplacesIt)
{
    // The threadsafe style starts the test program anew for the child instead of going on from a
    // bare fork, so the fixture is set up again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const mode_t mask = GetParam();
    // A child is used because the umask and the change of user affect the whole process. The
    // privileges go first, since root is not held back by permission bits and the saves would
    // prove nothing. Problems are gathered as text for endChild, and the parent expects exit code
    // 0. The mode wanted for 0222 is 0444 | 0600 = 0644; for 0277 and 0777 it is 0600.
    EXPECT_EXIT(
        {
            if (!test::becomeUnprivileged(pathOf("")))
                test::endChild("no unprivileged user\n");
            TestLevel level;
            level.getMaze()->init(2, 2, 47, Point { 6, 6 });
            ::umask(mask);
            std::string failures;
            if (!game::LevelWriter::save(level, pathOf("new.xml")))
                failures += "the new level is not saved\n";
            if (!game::LevelWriter::save(level, pathOf("new.xml")))
                failures += "the level is not saved again\n";
            struct stat file {};
            if (::stat(pathOf("new.xml").c_str(), &file) != 0 || file.st_size == 0
                || (file.st_mode & 0777) != ((0666 & ~mask) | 0600))
                failures += "the level file is not its owner's to read and write beside what the umask gives\n";
            TestLevel again;
            if (!again.loadFromFile(pathOf("new.xml")))
                failures += "the next start does not read the level back\n";
            test::endChild(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// The values are spelled as mode_t to match the parameter type, and umaskName gives each mask a
// test name of its own in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Masks, UmaskWithoutWrite, ::testing::Values(mode_t(0222), mode_t(0277), mode_t(0777)),
    [](const ::testing::TestParamInfo<mode_t>& info) { return test::umaskName(info.param); });

} // namespace
