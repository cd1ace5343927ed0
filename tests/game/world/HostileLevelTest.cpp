// Level files that name what the game cannot play: each is read to a level the game can play, with one
// log line per kind of dropped or replaced value, and the work a huge file makes stays within the caps.

#include "game/world/LevelReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "game/creatures/MonsterManifest.h"
#include "game/data/ShippedLevel.h"
#include "game/world/CageSpawner.h"
#include "game/world/ChainCounter.h"
#include "game/world/ColorDevice.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Level.h"
#include "game/world/LevelWriter.h"
#include "game/world/WarpHole.h"
#include "game/world/WimbitHome.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Level;
using game::LevelReader;
using game::Maze;

using TestLevel = test::ShippedLevel;

// Class, cell and the values the hostile files aim at.
std::string describe(game::GridObject& object)
{
    // The result is compared as a whole string, so a change in its wording or order breaks the
    // expected lists in the table below.
    std::string text = object.getClassRecord().name + "@" + std::to_string(object.getCell().x) + ","
        + std::to_string(object.getCell().y);
    if (auto* cage = dynamic_cast<game::CageSpawner*>(&object)) {
        // Colours appear as index numbers. In the cases below Green is 0, Blue is 1 and None is 4,
        // so a rejected colour shows as 4.
        text += " colour " + std::to_string(game::followerColorIndex(cage->getColor()));
        // The type is written only when it is not 0. A cage whose bad type was replaced by 0
        // therefore has no type part in its text.
        if (static_cast<int32_t>(cage->getType()) != 0)
            text += " type " + std::to_string(static_cast<int32_t>(cage->getType()));
    }
    if (auto* home = dynamic_cast<game::WimbitHome*>(&object))
        text += " colour " + std::to_string(game::followerColorIndex(home->getColor())) + " min "
            + std::to_string(home->getMinCount());
    if (auto* device = dynamic_cast<game::ColorDevice*>(&object))
        text += " colour " + std::to_string(game::followerColorIndex(device->getColor()));
    if (auto* counter = dynamic_cast<game::ChainCounter*>(&object))
        text += " needs " + std::to_string(counter->getRequiredCount());
    if (auto* hole = dynamic_cast<game::WarpHole*>(&object))
        text += " id " + std::to_string(hole->getId());
    return text;
}

// Joins count generated elements into one string, passing each its index from 0, so the flood
// cases can spread their objects over the grid by arithmetic.
std::string repeat(int32_t count, const std::function<std::string(int32_t)>& element)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += element(i);
    return text;
}

// An 11 by 10 level of 47-pixel cells unless the maze's attributes say otherwise.
std::string level(const std::string& mazeChildren, const std::string& objects, const std::string& decos,
    const std::string& mazeAttributes = "gridSize=\"11,10\" cellSize=\"47\"")
{
    return "<level><maze " + mazeAttributes + ">" + mazeChildren + "</maze><objectList>" + objects
        + "</objectList><decoList>" + decos + "</decoList></level>";
}

std::string level(const std::string& objects)
{
    // Shorthand for cases that need objects only; the maze gets no children and the deco list is
    // empty.
    return level("", objects, "");
}

// Gives each test a new level that knows one monster type, with the readers for grid objects
// registered.
class HostileLevelTest : public test::WorldFilesTest {
protected:
    void SetUp() override
    {
        WorldFilesTest::SetUp();
        // The readers must be registered before any load, or the object elements would count as
        // unknown and be ignored.
        game::registerGridObjectReaders();
        // The flood of monsters below names this type. With it known, those monsters are dropped
        // for their number and not for an unknown type.
        Ref<game::MonsterType> type = new game::MonsterType;
        type->setName("chaser");
        manifest->addType(type.get());
        subject->setMonsterManifest(manifest.get());
    }

    void TearDown() override
    {
        // The registered elements belong to the LevelReader class and not to an instance, so they
        // would outlast this test if they were not cleared here.
        LevelReader::clearElements();
        WorldFilesTest::TearDown();
    }

    // Describes the objects in list order, which lets a check compare contents and order in one
    // step.
    std::vector<std::string> objects() const
    {
        std::vector<std::string> out;
        for (const Ref<game::GridObject>& object : subject->getObjects())
            out.push_back(describe(*object));
        return out;
    }

    Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    Ref<TestLevel> subject = new TestLevel;
};

// One row of the table: the file to load, the log line it must cause and what the level must look
// like afterwards.
struct HostileCase {
    const char* what;
    std::string file;
    // The one line the level's log holds for the kind (after "Level <path>: ").
    std::string line;
    // Gets the level for values that the descriptions lack, such as edges, decos or the time
    // limit, and the descriptions for everything about objects.
    std::function<void(Level&, const std::vector<std::string>& objects)> check;
    // The most objects the level may hold afterwards: the work the file could make.
    size_t maxObjects;
};

// All cases load into the same level one after another, so each also shows that a load replaces
// what the case before it left behind.
TEST_F(HostileLevelTest, EveryKindOfHostileValueIsDroppedOrReplacedWithOneLineAndBoundedWork)
{
    using Objects = std::vector<std::string>;
    // The number in a log line counts all values of that kind, and the text after it names the
    // first in file order. For the decos that is 3000 - 1024 = 1976 skipped.
    const HostileCase cases[] = {
        { "unreadable cellLoc", level(R"(<fallIn cellLoc="abc"/><fallIn cellLoc="4"/><fallIn cellLoc="3,2"/>)"),
            "object with an unreadable cellLoc skipped (2, first: fallIn \"abc\")",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "FallIn@3,2" }); }, 1 },
        { "cell outside the grid", level(R"(<fallIn cellLoc="11,0"/><fallIn cellLoc="0,-1"/>)"),
            "object outside the grid skipped (2, first: fallIn at (11,0))",
            [](Level&, const Objects& o) { EXPECT_TRUE(o.empty()); }, 0 },
        { "unknown elements",
            "<level><mystery/><maze gridSize=\"2,2\" cellSize=\"47\"><pillar/></maze><objectList><dragon "
            "cellLoc=\"1,1\"/></objectList><decoList><shrub/></decoList></level>",
            "unknown element ignored (4, first: <mystery>)",
            [](Level&, const Objects& o) { EXPECT_TRUE(o.empty()); }, 0 },
        { "edge types 99, -1 and 7",
            level(R"(<edge dir="h" edgeIndex="1,1" edgeType="99"/><edge dir="v" edgeIndex="2,2" edgeType="-1"/>
                     <edge dir="v" edgeIndex="3,3" edgeType="6"/><edge dir="h" edgeIndex="0,0" edgeType="7"/>)",
                "", ""),
            "edge type outside 0 to 6 read as a wall (3, first: 99 at (1,1))",
            [](Level& l, const Objects&) {
                // The types 7, 99 and -1 all become 0, a wall, which makes the count of 3. The 6
                // at (3,3) is the highest valid type and must be kept.
                EXPECT_EQ(game::edgeTypeNumber(l.getMaze()->getHEdge({ 0, 0 }).getType()), 0);
                EXPECT_EQ(game::edgeTypeNumber(l.getMaze()->getHEdge({ 1, 1 }).getType()), 0);
                EXPECT_EQ(game::edgeTypeNumber(l.getMaze()->getVEdge({ 2, 2 }).getType()), 0);
                EXPECT_EQ(game::edgeTypeNumber(l.getMaze()->getVEdge({ 3, 3 }).getType()), 6);
            },
            0 },
        { "unknown colours",
            level(R"(<cageSpawner cellLoc="1,1" color="Crimson"/><wimbitHome cellLoc="2,2" color=""/>
                     <colorChanger cellLoc="3,3" color="blue"/><cageSpawner cellLoc="4,4" color="None"/>)"),
            "unknown colour read as none (2, first: cageSpawner \"Crimson\")",
            [](Level&, const Objects& o) {
                // Crimson and the empty text are the two counted as unknown. The lower-case blue
                // is still read as Blue, and None is a proper name, so it gives 4 without being
                // counted.
                EXPECT_EQ(o,
                    (Objects { "CageSpawner@1,1 colour 4", "WimbitHome@2,2 colour 4 min 0",
                        "ColorChanger@3,3 colour 1", "CageSpawner@4,4 colour 4" }));
            },
            4 },
        { "negative minCount", level(R"(<wimbitHome cellLoc="1,1" color="Green" minCount="-5"/>)"),
            "negative minCount read as 0 (1, first: wimbitHome -5)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "WimbitHome@1,1 colour 0 min 0" }); }, 1 },
        { "three warps with one id",
            level(R"(<warpHole cellLoc="1,1" id="3"/><warpHole cellLoc="2,2" id="3"/><warpHole cellLoc="3,3" id="3"/>
                     <warpHole cellLoc="4,4" id="4"/>)"),
            "third warpHole of one id skipped (1, first: id 3)",
            [](Level&, const Objects& o) {
                // The first two holes with id 3 stay as a pair and the third is dropped. The
                // single hole with id 4 stays too, so reading does not insist on a partner.
                EXPECT_EQ(o, (Objects { "WarpHole@1,1 id 3", "WarpHole@2,2 id 3", "WarpHole@4,4 id 4" }));
            },
            3 },
        { "cell size 0", level("", "<fallIn cellLoc=\"1,1\"/>", "", "gridSize=\"11,10\" cellSize=\"0\""),
            "cell size below 1 read as 47 (1, first: 0)",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getMaze()->getCellSize(), 47); }, 1 },
        { "10k pickups", level(repeat(10000, [](int32_t i) {
              // Since 11 and 10 share no factor, the two remainders visit all 110 cells before
              // repeating. Four per cell gives 440 kept and 9560 skipped, and the first one
              // skipped is number 440, again at (0,0).
              return "<freezePickup cellLoc=\"" + std::to_string(i % 11) + "," + std::to_string(i % 10) + "\"/>";
          })),
            "objects past 4 on one cell skipped (9560, first: freezePickup at (0,0))",
            [](Level&, const Objects& o) { EXPECT_EQ(o.size(), 440u); }, 440 },
        { "8k monsters", level(repeat(8000, [](int32_t i) {
              // Fills the grid row by row, so the first 64 monsters stand on 64 different cells.
              // The limit per cell cannot interfere, and 8000 - 64 = 7936 are skipped by the limit
              // for the level.
              return "<monsterSpawner type=\"chaser\" cellLoc=\"" + std::to_string(i % 11) + ","
                  + std::to_string(i / 11 % 10) + "\"/>";
          })),
            "monsters past 64 in the level skipped (7936, first: \"chaser\")",
            [](Level&, const Objects& o) { EXPECT_EQ(o.size(), 64u); }, 64 },
        { "decos past the cap", level("", "", repeat(3000, [](int32_t) { return std::string("<deco/>"); })),
            "decos past 1024 in the level skipped (1976)",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getDecos().size(), 1024u); }, 0 },
        { "a time limit of -1", R"(<level time="-1"/>)", "time outside 1 to 999 read as 999 (1, first: \"-1\")",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getTimeLimit(), 999); }, 0 },
        { "a type that is no level type", R"(<level type="bogus"/>)",
            "type other than normal or bonus read as normal (1, first: \"bogus\")",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getType(), game::LevelType::Normal); }, 0 },
        { "a music path out of the music", R"(<level musicOverload="../../../../etc/passwd"/>)",
            "musicOverload that is no music name read as none (1, first: \"../../../../etc/passwd\")",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getMusicOverload(), ""); }, 0 },
        { "an editor theme outside the themes", R"(<level editorTheme="/etc/passwd"/>)",
            "editorTheme outside the game's data read as none (1, first: \"/etc/passwd\")",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getEditorTheme(), ""); }, 0 },
        { "a 100,000-character name", "<level name=\"" + std::string(100000, 'n') + "\"/>",
            "name longer than 64 characters cut (1, first: \"" + std::string(79, 'n') + ")",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getName(), std::string(64, 'n')); }, 0 },
        { "a nested level", R"(<level name="Outer"><level name="Inner" time="5"/></level>)",
            "nested element ignored (1, first: <level>)",
            [](Level& l, const Objects&) {
                // The inner level has its own name and time. Neither may leak into the outer one,
                // which keeps its name and, having no time of its own, the default of 999.
                EXPECT_EQ(l.getName(), "Outer");
                EXPECT_EQ(l.getTimeLimit(), 999);
            },
            0 },
        { "minCount of INT_MAX", level(R"(<wimbitHome cellLoc="1,1" color="Green" minCount="2147483647"/>)"),
            "minCount above 9999 read as 9999 (1, first: wimbitHome 2147483647)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "WimbitHome@1,1 colour 0 min 9999" }); }, 1 },
        { "a chain of INT_MAX followers", level(R"(<chainCounter cellLoc="1,1" wimbitCount="2147483647"/>)"),
            "wimbitCount above 9999 read as 9999 (1, first: chainCounter 2147483647)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "ChainCounter@1,1 needs 9999" }); }, 1 },
        { "a counter of no followers", level(R"(<chainCounter cellLoc="1,1" wimbitCount="0"/>)"),
            "wimbitCount below 1 read as 1 (1, first: chainCounter 0)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "ChainCounter@1,1 needs 1" }); }, 1 },
        { "jewels past a score, the wrong way round",
            level(R"x(<chainCounter cellLoc="1,1" jewelPointRange="(2147483647,-5)" jewelLifeTime="(1e30,2)"/>)x"),
            "jewelPointRange outside 0 to 10000 read in range (1, first: chainCounter \"(2147483647,-5)\")",
            [](Level& l, const Objects& o) {
                // The file gives no wimbitCount, so the 5 is the default and is not reported as a
                // bad value.
                EXPECT_EQ(o, Objects { "ChainCounter@1,1 needs 5" });
                // Each end is brought inside its bounds and the two keep their order.
                auto* counter = dynamic_cast<game::ChainCounter*>(l.getObjects().at(0).get());
                ASSERT_NE(counter, nullptr);
                // The first end, 1e30, is lowered to the limit while the 2 is already in range.
                // The larger end stays first, as the file has it.
                EXPECT_EQ(counter->getJewelLifetimeRange(),
                    engine::FloatRange(static_cast<float>(LevelReader::kMaxTimeLimit), 2.0f));
            },
            1 },
        { "a cage of no follower type", level(R"(<cageSpawner cellLoc="1,1" color="Blue" type="7"/>)"),
            "cageSpawner type outside 0 to 2 read as 0 (1, first: 7)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, Objects { "CageSpawner@1,1 colour 1" }); }, 1 },
        { "100 player spawners, the last behind four pickups on its cell",
            level(repeat(4, [](int32_t) { return std::string(R"(<freezePickup cellLoc="0,9"/>)"); })
                + repeat(100, [](int32_t i) {
                      // The cells run along the rows, so spawner 99, the last, lands on (0,9),
                      // where the four pickups already fill the cell.
                      return "<playerSpawner cellLoc=\"" + std::to_string(i % 11) + "," + std::to_string(i / 11) + "\"/>";
                  })),
            "player spawners past the first replace it (99, first: playerSpawner at (1,0))",
            // A play controller keeps the last one as the hero's start (Level::setPlayer); this level keeps all.
            [](Level&, const Objects& o) {
                // All 100 spawners and the 4 pickups are there: a player spawner is let onto a
                // full cell, so the last one is not lost to the limit per cell.
                EXPECT_EQ(o.size(), 104u);
                EXPECT_EQ(o.back(), "PlayerSpawner@0,9");
            },
            104 },
        { "a player spawner and then five pickups on its cell",
            level(R"(<playerSpawner cellLoc="5,5"/>)"
                + repeat(5, [](int32_t) { return std::string(R"(<freezePickup cellLoc="5,5"/>)"); })),
            "objects past 4 on one cell skipped (1, first: freezePickup at (5,5))",
            // The hero's start takes none of the cell's four places.
            [](Level&, const Objects& o) {
                // Five pickups follow the spawner and four are kept, so the spawner was not
                // counted against the cell. With it that makes 5 objects.
                EXPECT_EQ(o, (Objects { "PlayerSpawner@5,5", "FreezePickup@5,5", "FreezePickup@5,5",
                                 "FreezePickup@5,5", "FreezePickup@5,5" }));
            },
            5 },
        { "deco positions of NaN and 1e30",
            level("", "", R"(<deco pos="nan,4"/><deco pos="1e30,5"/><deco pos="-600,900"/>)"),
            "deco position off the screen read as (0,0) (2, first: nan,4)",
            [](Level& l, const Objects&) {
                // The check stops here if the count is wrong, because the lines below index the
                // list.
                ASSERT_EQ(l.getDecos().size(), 3u);
                EXPECT_EQ(l.getDecos()[0]->getPosition(), engine::Vec2(0.0f, 0.0f));
                EXPECT_EQ(l.getDecos()[1]->getPosition(), engine::Vec2(0.0f, 0.0f));
                // A position outside the visible area may still be allowed: -600,900 is kept as
                // written, and only the other two count as off the screen.
                EXPECT_EQ(l.getDecos()[2]->getPosition(), engine::Vec2(-600.0f, 900.0f));
            },
            0 },
        { "a cell larger than the screen", level("", "", "", "gridSize=\"11,10\" cellSize=\"100000\""),
            "cell size above 480 read as 47 (1, first: 100000)",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getMaze()->getCellSize(), 47); }, 0 },
        { "a grid placed far off the screen",
            level("", "", "", "gridSize=\"11,10\" cellSize=\"47\" gridOffset=\"2000000000,6\""),
            "gridOffset off the screen read as (6,6) (1, first: 2000000000,6)",
            [](Level& l, const Objects&) { EXPECT_EQ(l.getMaze()->getGridOffset(), (Point { 6, 6 })); }, 0 },
        { "repeated attributes", level(R"(<fallIn cellLoc="1,1" cellLoc="2,2"/><fallIn cellLoc="3,3"/>)"),
            "repeated attribute names, the last value read (1, first: <fallIn>)",
            [](Level&, const Objects& o) { EXPECT_EQ(o, (Objects { "FallIn@2,2", "FallIn@3,3" })); }, 2 },
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the path in the expected log line is the same
        // throughout.
        const std::string path = writeFile("hostile.xml", c.file);
        // Empties the log, so that what is taken after the load holds only this load's lines.
        app.takeLog();
        // Bad values do not make a load fail: all of these files must still give a level.
        EXPECT_TRUE(subject->loadFromFile(path));
        const std::vector<std::string> log = app.takeLog();
        const std::string line = "Level " + path + ": " + c.line + "\n";
        // Compares whole lines, so the count, the first example and the line end must all match,
        // and a kind that was reported once per value would fail.
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << ::testing::PrintToString(log);
        // The second line leaves room for a file with bad values of two kinds, such as the counter
        // whose point range and life time are both out of bounds.
        EXPECT_LE(log.size(), 2u) << ::testing::PrintToString(log);
        EXPECT_LE(subject->getObjects().size(), c.maxObjects);
        // The descriptions are made after the load, from the objects now in the level.
        c.check(*subject, objects());
    }
}

// A range written high end first is a range all the same: the random draw takes its ends in either order.
TEST_F(HostileLevelTest, ARangeWrittenTheWrongWayRoundInsideItsBoundsIsReadAsItStands)
{
    const std::string path = writeFile("reversed.xml",
        level(R"x(<chainCounter cellLoc="1,1" numJewelRange="(9,2)" jewelLifeTime="(20,5)"/>)x"));
    app.takeLog();
    EXPECT_TRUE(subject->loadFromFile(path));
    // An empty log shows that the reversed order alone is not treated as a bad value.
    EXPECT_EQ(app.takeLog(), std::vector<std::string> {});
    ASSERT_EQ(subject->getObjects().size(), 1u);
    auto* counter = dynamic_cast<game::ChainCounter*>(subject->getObjects()[0].get());
    ASSERT_NE(counter, nullptr);
    // The ends must not be swapped on reading; 9 stays first and 2 second, and the same holds for
    // the life times.
    EXPECT_EQ(counter->getJewelCountRange(), engine::IntRange(9, 2));
    EXPECT_EQ(counter->getJewelLifetimeRange(), engine::FloatRange(20.0f, 5.0f));
}

TEST_F(HostileLevelTest, ObjectsPastTheLevelCapAreSkippedOnAMazeWithRoomForThem)
{
    const std::string file = "<level><maze gridSize=\"100,100\" cellSize=\"4\"/><objectList>"
        + repeat(3000, [](int32_t i) {
              // Each object gets a cell of its own, over 30 rows of 100, so neither the grid nor
              // the limit per cell drops any. Of the 3000, 1024 are kept and 1976 skipped by the
              // limit for the level.
              return "<fallIn cellLoc=\"" + std::to_string(i % 100) + "," + std::to_string(i / 100) + "\"/>";
          })
        + "</objectList></level>";
    const std::string path = writeFile("crowded.xml", file);
    EXPECT_TRUE(subject->loadFromFile(path));
    EXPECT_EQ(subject->getObjects().size(), static_cast<size_t>(LevelReader::kMaxObjects));
    EXPECT_TRUE(app.logContains("Level " + path + ": objects past 1024 in the level skipped (1976, first: fallIn)"));
}

TEST_F(HostileLevelTest, AFileThatIsNoLevelIsNotReadAndFailsWithItsMessage)
{
    // Collects what would be shown to the player, with caption and text joined by a bar.
    std::vector<std::string> shown;
    // The reporter is shared by all levels and refers to the local list above, so it must not stay
    // set after this test.
    Level::setLoadErrorReporter(
        [&shown](const std::string& text, const std::string& caption) { shown.push_back(caption + "|" + text); });
    const struct {
        const char* what;
        std::string path;
        std::string line;
    } cases[] = {
        { "a level manifest",
            writeFile("manifest.xml",
                R"(<levelManifest><level path="a.xml" name="Read" time="5"/><level path="b.xml"/></levelManifest>)"),
            ": the root element <levelManifest> is no level; nothing read\n" },
        { "a missing file", pathOf("missing.xml"), ": " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads a good level before each case, giving a known name and time that a failed load
        // must leave alone.
        ASSERT_TRUE(subject->loadFromFile(writeFile("before.xml", R"(<level name="Before" time="60"/>)")));
        shown.clear();
        app.takeLog();
        EXPECT_FALSE(subject->loadFromFile(c.path));
        // The player sees one general message; the path and the reason go to the log only.
        EXPECT_EQ(shown, std::vector<std::string> { "Error|Failed to load level" });
        // For the missing file only the start of the line is checked, up to the colon, and the
        // reason after it is left open.
        EXPECT_TRUE(app.logContains("Level::loadFromFile: " + c.path + c.line)) << ::testing::PrintToString(app.logLines);
        // The manifest holds a level element named Read with time 5. Still having Before and 60
        // shows that nothing inside the wrong root was read.
        EXPECT_EQ(subject->getName(), "Before");
        EXPECT_EQ(subject->getTimeLimit(), 60);
    }
    // Removes the reporter before the list it writes to goes out of scope.
    Level::setLoadErrorReporter(nullptr);
}

TEST_F(HostileLevelTest, ControlBytesNeverReachTheWrittenFile)
{
    // Reads an ordinary level first, so there is a complete one to write.
    ASSERT_TRUE(subject->loadFromFile(writeFile("named.xml", level(""))));
    // Sets the name directly, past the checks made on reading, so the control bytes do reach the
    // writer. The tab in the middle is meant to survive.
    subject->setName(std::string("Cave\x01\x1b of\tdoom\x7f"));
    const std::string path = pathOf("written.xml");
    app.takeLog();
    ASSERT_TRUE(game::LevelWriter::save(*subject, path));
    const std::string text = readFile("written.xml");
    // Lines end in CR LF and are indented with tabs; no other control byte is written.
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                  [](char c) {
                      // The cast is needed because char may be signed: bytes from 0x80 up would
                      // then be negative and be counted as control bytes.
                      return (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7f;
                  }),
        0);
    // The 1 counts text values and not bytes: the name loses three bytes but is a single value.
    EXPECT_TRUE(app.logContains("LevelWriter " + path + ": control bytes dropped from text values (1"));
    // Reads the file into a separate level, so the name checked below can come only from the file.
    // It has lost the three control bytes and kept its tab.
    TestLevel again;
    ASSERT_TRUE(again.loadFromFile(path));
    EXPECT_EQ(again.getName(), "Cave of\tdoom");
}

} // namespace
