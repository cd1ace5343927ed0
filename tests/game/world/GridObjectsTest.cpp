/*
 * Tests how grid objects are created by class name, read from attributes and kept in a level, with
 * warp holes as the main example. Some tests build objects by hand and hand them to a small room,
 * others load a short level file into the same kind of room. Pairing of warp holes depends on the
 * order of the level's object list, and a hole's cell is mirrored as a flag in the maze, so
 * several checks look at the list or the maze instead of the object.
 */
#include "game/world/ObjectFactory.h"

#include <gtest/gtest.h>
#include <string>

#include "WorldFiles.h"
#include "engine/core/Exception.h"
#include "game/world/CageSpawner.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"
#include "support/CaseName.h"
#include "support/PlayEventsRecorder.h"
#include "support/PlayRoom.h"
#include "support/UiTestApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::ObjectFactory;
using game::WarpHole;

class FactoryName : public ::testing::TestWithParam<const char*> { };

// The lookup throws instead of returning null, and the message carries the name that was asked
// for. Matching is by exact case: warpHole fails here although WarpHole can be created below.
TEST_P(FactoryName, ClassesOutsideTheListFailNamingThemselves)
{
    try {
        ObjectFactory::findClass(GetParam());
        FAIL() << GetParam();
    } catch (const engine::Exception& error) {
        EXPECT_EQ(error.message(), std::string("Construction Error (") + GetParam() + ")");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryName,
    ::testing::Values("HeroWimbit", "PlayerSpawner", "CageSpawner", "warpHole", "autoSort", ""),
    [](const ::testing::TestParamInfo<const char*>& info) { return test::caseName(info.param); });

TEST(ObjectFactory, CreatesAWarpHoleByItsClassName)
{
    EXPECT_EQ(ObjectFactory::factoryNames().size(), 18u);
    Ref<game::GridObject> hole = ObjectFactory::create("WarpHole", nullptr);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->getClassRecord().kind, game::ObjectKind::WarpHole);
    EXPECT_EQ(&hole->getKindRecord(), &hole->getClassRecord());
    // A hole that has not been placed has the cell (-1,-1), which is outside any grid.
    EXPECT_EQ(hole->getCell(), (Point { -1, -1 }));
    // The player spawner's record is refused, in line with the lookup above that does not find its
    // name.
    EXPECT_FALSE(ObjectFactory::addClass(game::PlayerSpawner::classRecord()));
}

// Three cells by two: each cell and each wall takes one character, so 3 cells need 7 columns and 2
// cells need 5 rows.
const std::vector<std::string> kRoom = {
    "+-+-+-+",
    "|. . .|",
    "+ + + +",
    "|. . .|",
    "+-+-+-+",
};

// Puts a hole into the level first and gives it its id and cell afterwards. The raw pointer
// returned stays valid only while the level, or a Ref of the caller's, holds the hole.
WarpHole* addHole(game::Level& play, int32_t id, const Point& cell)
{
    Ref<WarpHole> hole = new WarpHole(&play);
    play.addObject(hole.get());
    engine::AttributeSet params;
    params.setInt("id", id);
    hole->readXml(params);
    hole->setCell(cell);
    return hole.get();
}

TEST(WarpHole, PairsByListOrderAndRemovesALoneHole)
{
    test::UiTestApp app;
    Ref<test::PlayRoom> room = new test::PlayRoom(kRoom);
    test::PlayRoom& play = *room;
    WarpHole* a = addHole(play, 7, Point { 0, 0 });
    WarpHole* b = addHole(play, 7, Point { 1, 0 });
    WarpHole* c = addHole(play, 7, Point { 2, 0 });
    // Held by a Ref because the level drops this hole during the test.
    Ref<WarpHole> alone = addHole(play, 8, Point { 0, 1 });
    // Walks a copy of the list, so the loop stays valid whatever setLevel does to the level's own
    // list.
    for (const Ref<game::GridObject>& object : std::vector<Ref<game::GridObject>>(play.getObjects()))
        object->setLevel(&play);
    EXPECT_EQ(a->getPartner(), b);
    EXPECT_EQ(b->getPartner(), a);
    // Each hole takes the first other hole with its id in list order. For a that is b, and for b
    // and c it is a, so with three holes the link from c is not returned.
    EXPECT_EQ(c->getPartner(), a);
    EXPECT_TRUE(app.logContains("Error: WarpHole found w/ no match - deleting"));
    engine::FrameEvent frame;
    // The hole without a match has to be gone once the objects have been updated, leaving 3 of the
    // 4.
    play.updateObjects(frame);
    EXPECT_EQ(play.objectsOf<WarpHole>().size(), 3u);
    EXPECT_EQ(play.getObjects().size(), 3u);
}

TEST(WarpHole, MovingAHoleMovesItsCellFlag)
{
    Ref<test::RoomLevel> room = new test::RoomLevel(kRoom);
    game::Maze* maze = room->getMaze();
    WarpHole* hole = addHole(*room, 1, Point { 0, 0 });
    EXPECT_TRUE(maze->testCellFlag(Point { 0, 0 }, WarpHole::kWarpCellFlag));
    // Leaving a cell must clear its flag as well as setting the new one, or the maze would go on
    // reporting a warp at (0,0).
    hole->setCell(Point { 2, 1 });
    EXPECT_FALSE(maze->testCellFlag(Point { 0, 0 }, WarpHole::kWarpCellFlag));
    EXPECT_TRUE(maze->testCellFlag(Point { 2, 1 }, WarpHole::kWarpCellFlag));
}

// A null value stands for an attribute that is not set at all, as opposed to one with unreadable
// text.
struct EmergeCase {
    const char* value;
    Direction direction;
};

class EmergeDir : public ::testing::TestWithParam<EmergeCase> { };

// Numbers wrap around by four: 5 reads as 1, East, and 2 is South. A missing or unreadable value
// falls back to North.
TEST_P(EmergeDir, ReadsAsADirection)
{
    Ref<WarpHole> hole = new WarpHole(nullptr);
    engine::AttributeSet params;
    if (GetParam().value)
        params.setString("emergeDir", GetParam().value);
    hole->readXml(params);
    EXPECT_EQ(hole->getEmergeDir(), GetParam().direction);
    EXPECT_EQ(hole->getId(), 0);
}

// Negative values come out as valid directions too.
INSTANTIATE_TEST_SUITE_P(Cases, EmergeDir,
    ::testing::Values(EmergeCase { nullptr, Direction::North }, EmergeCase { "2", Direction::South },
        EmergeCase { "5", Direction::East }, EmergeCase { "-1", Direction::West },
        EmergeCase { "x", Direction::North }),
    [](const ::testing::TestParamInfo<EmergeCase>& info) {
        return info.param.value ? test::caseName(info.param.value) : std::string("Missing");
    });

class LevelFiles : public test::WorldFilesTest {
protected:
    // The grid is 3 by 2 like the room above, so cells up to (2,1) are valid.
    std::string level(const std::string& objects)
    {
        return writeFile("level.xml",
            "<level name=\"t\"><maze gridSize=\"3,2\" cellSize=\"47\"/><objectList>" + objects
                + "</objectList></level>");
    }
};

TEST_F(LevelFiles, ASecondPlayerSpawnerReplacesTheFirst)
{
    Ref<test::PlayRoom> play = new test::PlayRoom(kRoom);
    ASSERT_TRUE(play->loadFromFile(level("<playerSpawner cellLoc=\"0,0\"/><playerSpawner cellLoc=\"2,1\"/>"
                                      "<warpHole cellLoc=\"1,1\" id=\"3\" emergeDir=\"6\"/><cageSpawner/>")));
    ASSERT_NE(play->getPlayer(), nullptr);
    EXPECT_EQ(play->getPlayer()->getCell(), (Point { 2, 1 }));
    // Four elements leave three objects, because the first player spawner is removed from the list
    // and not merely forgotten as the player.
    ASSERT_EQ(play->getObjects().size(), 3u);
    auto* hole = play->objectsOf<WarpHole>().front().get();
    EXPECT_EQ(hole->getId(), 3);
    // The file says 6, which wraps to 2, South.
    EXPECT_EQ(hole->getEmergeDir(), Direction::South);
    auto* cage = play->objectsOf<game::CageSpawner>().front().get();
    EXPECT_EQ(cage->getColor(), game::FollowerColor::None);
    EXPECT_EQ(cage->getType(), game::CageType::Ordinary);
    // The cage element has no attributes, so its colour, type and cell are all defaults. A missing
    // cellLoc reads as (0,0), not as the (-1,-1) of an unplaced hole.
    EXPECT_EQ(cage->getCell(), (Point { 0, 0 }));
}

} // namespace
