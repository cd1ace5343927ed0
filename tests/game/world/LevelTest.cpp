/*
 * Checks how a level is read from XML and how it keeps its objects, player and decos. The fixture
 * registers fake element readers and an error reporter with LevelReader and Level, and gives the
 * level a theme and a monster catalog. load() then writes a text to a file and reads it into the
 * fixture's one level, so a second load in a test lands on whatever the first one left. Tests look
 * at the getters, at what the fake objects remember and at the lines taken from the log. The
 * registrations are static, so TearDown must take them away again.
 */
#include "game/world/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "game/world/LevelReader.h"

namespace {

using engine::AttributeSet;
using engine::Point;
using engine::Ref;
using game::Deco;
using game::Direction;
using game::GridObject;
using game::Level;
using game::LevelReader;
using game::Maze;

// Stands in for the grid objects of the game: it remembers its element and the keys its reader took.
class FakeObject : public GridObject {
public:
    explicit FakeObject(const std::string& element)
        : element(element)
    {
    }

    void readXml(const AttributeSet& attributes) override
    {
        // The fallback 5 differs from the field's starting 0, so a test can tell an object read
        // without the key from one that was not read.
        count = attributes.getInt("wimbitCount", 5);
        emergeDir = LevelReader::readDirection(attributes, "emergeDir", Direction::North);
    }
    void detachEditorView() override { ++editorDetaches; }
    void detachGameView() override { ++gameDetaches; }

    std::string element;
    int32_t count = 0;
    Direction emergeDir = Direction::None;
    int32_t editorDetaches = 0;
    int32_t gameDetaches = 0;
};

// Stands in for the monster manifest: the monster types by name.
class FakeMonsterManifest : public game::MonsterCatalog {
public:
    // Knows no kind for any name; the fixture's monster reader casts to this class and looks in
    // types instead.
    game::MonsterKind* findType(const std::string&) const override { return nullptr; }
    std::set<std::string> types;
};

class TestLevel : public Level {
public:
    TestLevel() { setMaze(new Maze); }

    void addDeco(Deco* deco) override { appendDeco(deco); }
    void removeDeco(Deco* deco) override { eraseDeco(deco); }
};

// A subclass whose removeDeco forgets to erase.
class StubbornLevel : public TestLevel {
public:
    // The deco is still in the list after this call, so a removeAllDecos that looped until its
    // list was empty would not end.
    void removeDeco(Deco*) override { ++removals; }
    int32_t removals = 0;
};

// A subclass that notes the decos in the order it is asked to remove them.
class NotingLevel : public TestLevel {
public:
    void removeDeco(Deco* deco) override
    {
        // Noted before eraseDeco, which may drop the last reference. The pointer is just compared
        // later, and the test keeps references of its own so that no address is used twice.
        removed.push_back(deco);
        eraseDeco(deco);
    }
    std::vector<Deco*> removed;
};

// The level gets the object before anything is read into it, so its list owns the object from then
// on and the returned pointer is good as long as the level keeps it. The cell is read separately,
// because the fake's readXml takes just its own two keys.
FakeObject* addFake(Level& level, const AttributeSet& attributes, const std::string& element)
{
    auto* object = new FakeObject(element);
    level.addObject(object);
    object->readXml(attributes);
    object->setCell(LevelReader::readCell(attributes));
    return object;
}

class LevelTest : public test::WorldFilesTest {
protected:
    void SetUp() override
    {
        WorldFilesTest::SetUp();
        app.addImage(app.createImage(4, 4), "deco_ok");
        app.addImage(app.createImage(4, 4), "missing_ok");
        // floorDeco has an image of its own and lostDeco has none, so lostDeco falls back to
        // DecoMissingEditor: it has a bitmap while hasImage() stays false.
        theme->addImage("floorDeco", "deco_ok", 1);
        theme->addImage("DecoMissingEditor", "missing_ok", 1);
        manifest->types = { "chaser", "wanderer" };
        level->setTheme(theme.get());
        level->setMonsterManifest(manifest.get());
        // The lambda copies the element pointer, which points to a string literal. A reference to
        // the loop variable would dangle by the time a level is loaded.
        for (const char* element : { "playerSpawner", "chainCounter", "warpHole" })
            LevelReader::registerElement(
                element, [element](Level& into, const AttributeSet& a) { addFake(into, a, element); });
        LevelReader::registerElement("monsterSpawner", [this](Level& into, const AttributeSet& a) {
            const std::string type = a.getString("type", "");
            auto* known = dynamic_cast<FakeMonsterManifest*>(into.getMonsterManifest());
            // Noted before the check, so the tests also see a type that is then refused.
            monsterTypesRead.push_back(type);
            if (!known || known->types.count(type) == 0)
                return;
            addFake(into, a, "monsterSpawner");
        });
        Level::setLoadErrorReporter([this](const std::string& text, const std::string& caption) {
            reports.push_back(text + "|" + caption);
        });
    }

    void TearDown() override
    {
        // The monster reader and the error reporter captured this fixture, so they have to go
        // before it does. The level is released while the base fixture is still up.
        LevelReader::clearElements();
        Level::setLoadErrorReporter(nullptr);
        level.reset();
        WorldFilesTest::TearDown();
    }

    bool load(const std::string& text) { return level->loadFromFile(writeFile("level.xml", text)); }

    std::vector<std::string> monsterTypesRead;

    std::vector<std::string> elements() const
    {
        // The cast to a reference throws std::bad_cast for an object that is not a FakeObject, so
        // a foreign object fails the test instead of being passed over.
        std::vector<std::string> names;
        for (const Ref<GridObject>& object : level->getObjects())
            names.push_back(dynamic_cast<FakeObject&>(*object).element);
        return names;
    }

    Maze& maze() const { return *level->getMaze(); }

    Ref<game::Theme> theme = new game::Theme;
    Ref<FakeMonsterManifest> manifest = new FakeMonsterManifest;
    Ref<TestLevel> level = new TestLevel;
    std::vector<std::string> reports;
};

// Sound elements are mixed with ones the reader drops or mends: an edge with dir x, an edge of
// type 9, a monster type the manifest lacks, a second player spawner, and four names without a
// reader (comment, sparkler, shrub, unknownTop). The spawner inside the chain counter belongs to
// that counter, while the one inside unknownTop is still found, because an ignored element does
// not hide its children.
const char* const kEveryElement = R"(<level name="Garden Path" type="bonus" time="120" editorTheme="garden"
        musicOverload="tune2">
  <maze gridSize="4,3" cellSize="32" gridOffset="10,20">
    <edge dir="h" edgeIndex="1,0" edgeType="0"/>
    <edge dir="v" edgeIndex="2,1" edgeType="2"/>
    <edge dir="vertical" edgeIndex="0,2" edgeType="4"/>
    <edge dir="x" edgeIndex="3,2" edgeType="0"/>
    <edge dir="h" edgeIndex="3,1" edgeType="9"/>
    <floor tile="3" cell="2,2"/>
    <floor tile="7" cell="0,1"/>
    <comment text="ignored"/>
  </maze>
  <objectList>
    <playerSpawner cellLoc="0,0"/>
    <chainCounter cellLoc="1,1"/>
    <warpHole cellLoc="2,0" id="1" emergeDir="5"/>
    <warpHole cellLoc="3,0" id="1" emergeDir="-1"/>
    <monsterSpawner cellLoc="3,2" type="chaser" spawnParams="fast"/>
    <monsterSpawner cellLoc="2,2" type="dragon"/>
    <sparkler cellLoc="1,2"/>
    <chainCounter cellLoc="2,1" wimbitCount="8"><playerSpawner cellLoc="0,1"/></chainCounter>
  </objectList>
  <decoList>
    <deco decoName="floorDeco" pos="12.5,40"/>
    <deco decoName="lostDeco" pos="1,2"/>
    <shrub decoName="floorDeco"/>
  </decoList>
  <unknownTop><objectList><playerSpawner cellLoc="1,0"/></objectList></unknownTop>
</level>
)";

// The second pass shows that a load clears what the last one left: lists that piled up would hold
// 14 objects and 4 decos instead of 7 and 2.
TEST_F(LevelTest, EveryStructuralElementLoadsTwiceWithTheSameCounts)
{
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(load(kEveryElement));
        EXPECT_EQ(level->getName(), "Garden Path");
        EXPECT_EQ(level->getType(), game::LevelType::Bonus);
        EXPECT_EQ(level->getTimeLimit(), 120);
        EXPECT_EQ(level->getEditorTheme(), "garden");
        EXPECT_EQ(level->getMusicOverload(), "tune2");
        EXPECT_EQ(maze().getWidth(), 4);
        EXPECT_EQ(maze().getHeight(), 3);
        EXPECT_EQ(maze().getCellSize(), 32);
        EXPECT_EQ(maze().getGridOffset(), Point(10, 20));
        EXPECT_EQ(game::edgeTypeNumber(maze().getHEdge({ 1, 0 }).getType()), 0);
        EXPECT_EQ(game::edgeTypeNumber(maze().getVEdge({ 2, 1 }).getType()), 2);
        EXPECT_EQ(game::edgeTypeNumber(maze().getVEdge({ 0, 2 }).getType()), 4);
        // The edge with dir x named cell (3,2), so both edges of that cell must still have 1, the
        // type of an edge that was not set.
        EXPECT_EQ(game::edgeTypeNumber(maze().getVEdge({ 3, 2 }).getType()), 1);
        EXPECT_EQ(game::edgeTypeNumber(maze().getHEdge({ 3, 2 }).getType()), 1);
        // A type no creature knows is a wall.
        EXPECT_EQ(game::edgeTypeNumber(maze().getHEdge({ 3, 1 }).getType()), 0);
        EXPECT_EQ(maze().getFloorTile({ 2, 2 }), 3);
        EXPECT_EQ(maze().getFloorTile({ 0, 1 }), 7);
        EXPECT_EQ(maze().getFloorTile({ 1, 1 }), 0);
        const std::vector<std::string> expected { "playerSpawner", "chainCounter", "warpHole", "warpHole",
            "monsterSpawner", "chainCounter", "playerSpawner" };
        EXPECT_EQ(elements(), expected);
        ASSERT_EQ(level->getDecos().size(), 2u);
        EXPECT_EQ(level->getDecos()[0]->getName(), "floorDeco");
        EXPECT_TRUE(level->getDecos()[0]->hasImage());
        EXPECT_EQ(level->getDecos()[0]->getPosition(), engine::Vec2(12.5f, 40.0f));
        EXPECT_EQ(level->getDecos()[1]->getName(), "lostDeco");
        EXPECT_FALSE(level->getDecos()[1]->hasImage());
        EXPECT_EQ(level->getDecos()[1]->getBitmap(), theme->getImage("DecoMissingEditor"));
        const std::string file = "Level " + pathOf("level.xml") + ": ";
        // Each kind of trouble gives one line with a count and its first case. The dragon is not
        // among the four ignored elements, since monsterSpawner has a reader. takeLog also empties
        // the log, or the second pass would find eight lines.
        EXPECT_EQ(app.takeLog(),
            (std::vector<std::string> { file + "edge with a dir other than h or v skipped (1, first: \"x\")\n",
                file + "edge type outside 0 to 6 read as a wall (1, first: 9 at (3,1))\n",
                file + "unknown element ignored (4, first: <comment>)\n",
                file + "player spawners past the first replace it (1, first: playerSpawner at (1,0))\n" }));
    }
}

// The dragon takes no place in the list, so 1 and 5 are the chain counters, 2 and 3 the warp holes
// and 4 the chaser. The first counter has no wimbitCount and gets the fake's 5. An emergeDir of 5
// is 5 mod 4 = 1, East, and -1 wraps to 3, West.
TEST_F(LevelTest, ObjectReadersSetKeysAndCells)
{
    ASSERT_TRUE(load(kEveryElement));
    const auto& objects = level->getObjects();
    auto fake = [&](size_t i) -> FakeObject& { return dynamic_cast<FakeObject&>(*objects.at(i)); };
    EXPECT_EQ(fake(1).count, 5);
    EXPECT_EQ(fake(5).count, 8);
    EXPECT_EQ(fake(2).getCell(), Point(2, 0));
    EXPECT_EQ(fake(2).emergeDir, Direction::East);
    EXPECT_EQ(fake(3).emergeDir, Direction::West);
    EXPECT_EQ(fake(4).getCell(), Point(3, 2));
}

// The monster reader reports the unknown type itself; the level hands it each element once, adds nothing
// for the skipped one, logs nothing of its own about it and loads the rest.
TEST_F(LevelTest, UnknownMonsterIsSkippedOnceAndTheRestLoads)
{
    ASSERT_TRUE(load(kEveryElement));
    EXPECT_EQ(monsterTypesRead, (std::vector<std::string> { "chaser", "dragon" }));
    for (const std::string& line : app.takeLog())
        EXPECT_EQ(line.find("dragon"), std::string::npos) << line;
    const std::vector<std::string> read = elements();
    EXPECT_EQ(std::count(read.begin(), read.end(), "monsterSpawner"), 1);
    EXPECT_EQ(level->getDecos().size(), 2u);
}

TEST_F(LevelTest, AnElementWithoutAReaderIsIgnored)
{
    // SetUp registers this reader again for the next test, so it need not be put back here.
    LevelReader::unregisterElement("chainCounter");
    EXPECT_FALSE(LevelReader::isElementRegistered("chainCounter"));
    ASSERT_TRUE(load(kEveryElement));
    // Without its reader the chain counter's child reaches the object list as an object of its own.
    const std::vector<std::string> expected { "playerSpawner", "warpHole", "warpHole", "monsterSpawner",
        "playerSpawner", "playerSpawner" };
    EXPECT_EQ(elements(), expected);
}

// The full level is loaded first so that defaults can be told from leftovers. The level's own
// values fall back and the floor tiles, objects and decos go, but the maze keeps its width of 4
// and its edge at (1,0), as no maze element came to replace them.
TEST_F(LevelTest, DefaultsOfALevelWithOnlyItsOwnElement)
{
    ASSERT_TRUE(load(kEveryElement));
    ASSERT_TRUE(load("<level/>"));
    EXPECT_EQ(level->getName(), "Untitled");
    EXPECT_EQ(level->getType(), game::LevelType::Normal);
    EXPECT_EQ(level->getTimeLimit(), 999);
    EXPECT_EQ(level->getEditorTheme(), "");
    EXPECT_EQ(level->getMusicOverload(), "");
    EXPECT_EQ(maze().getWidth(), 4);
    EXPECT_EQ(game::edgeTypeNumber(maze().getHEdge({ 1, 0 }).getType()), 0);
    EXPECT_EQ(maze().getFloorTile({ 2, 2 }), 0);
    EXPECT_TRUE(level->getObjects().empty());
    EXPECT_TRUE(level->getDecos().empty());
    EXPECT_EQ(level->getPlayer(), nullptr);
}

// Without keys the grid ends at 0 by 0 cells, but the offset falls back to (6,6) and not to (0,0).
TEST_F(LevelTest, MazeWithoutAttributes)
{
    ASSERT_TRUE(load("<level><maze/></level>"));
    EXPECT_EQ(maze().getWidth(), 0);
    EXPECT_EQ(maze().getHeight(), 0);
    EXPECT_EQ(maze().getCellSize(), 0);
    EXPECT_EQ(maze().getGridOffset(), Point(6, 6));
}

// In a grid of 3 by 2, x runs from 0 to 2 and y from 0 to 1, so 3,0 and 0,2 are the first cells
// past the end. The two extremes of int32_t would overflow in index arithmetic done ahead of the
// range check.
TEST_F(LevelTest, IndicesOutsideTheGridAreLoggedAndSkipped)
{
    struct Case {
        const char* element;
    } cases[] = {
        { R"(<edge dir="h" edgeIndex="-1,0" edgeType="0"/>)" },
        { R"(<edge dir="v" edgeIndex="3,0" edgeType="0"/>)" },
        { R"(<edge dir="h" edgeIndex="0,2" edgeType="0"/>)" },
        { R"(<edge dir="v" edgeIndex="0,-5" edgeType="0"/>)" },
        { R"(<edge dir="h" edgeIndex="2147483647,0" edgeType="0"/>)" },
        { R"(<floor tile="4" cell="3,0"/>)" },
        { R"(<floor tile="4" cell="0,-1"/>)" },
        { R"(<floor tile="4" cell="-2147483648,1"/>)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(load(
            std::string(R"(<level><maze gridSize="3,2" cellSize="10">)") + c.element + "</maze></level>"));
        const std::vector<std::string> log = app.takeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("outside the grid"), std::string::npos);
        // Looks at the whole grid, because a bad index can land on a valid cell: flattened as x +
        // y * 3, (3,0) would hit (0,1).
        for (int32_t x = 0; x < 3; ++x) {
            for (int32_t y = 0; y < 2; ++y) {
                EXPECT_EQ(maze().getHEdge({ x, y }).getType(), game::EdgeType::Open);
                EXPECT_EQ(maze().getVEdge({ x, y }).getType(), game::EdgeType::Open);
                EXPECT_EQ(maze().getFloorTile({ x, y }), 0);
            }
        }
    }
    // An object outside the grid is dropped with a single log line, and the warp hole after it, on
    // the last cell (2,1), still loads.
    for (const char* cell : { "3,0", "0,2", "-1,1", "1,-1" }) {
        SCOPED_TRACE(cell);
        ASSERT_TRUE(load(std::string(R"(<level><maze gridSize="3,2" cellSize="10"/><objectList><playerSpawner cellLoc=")")
            + cell + R"("/><warpHole cellLoc="2,1"/></objectList></level>)"));
        EXPECT_EQ(elements(), std::vector<std::string> { "warpHole" });
        EXPECT_EQ(app.takeLog().size(), 1u);
    }
}

// The numbers run North 0, East 1, South 2, West 3. A C++ remainder keeps the sign, so -5 % 4 is
// -1 and has to be lifted by 4 to 3, West. -2147483648 divides evenly and is North; 2147483647
// leaves 3, West.
TEST_F(LevelTest, DirectionsAreTakenModuloFourWithoutGoingNegative)
{
    struct Case {
        const char* value;
        Direction expected;
    } cases[] = { { "0", Direction::North }, { "3", Direction::West }, { "4", Direction::North },
        { "5", Direction::East }, { "-1", Direction::West }, { "-4", Direction::North },
        { "-5", Direction::West }, { "-2147483648", Direction::North }, { "2147483647", Direction::West } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        AttributeSet attributes;
        attributes.setString("emergeDir", c.value);
        EXPECT_EQ(LevelReader::readDirection(attributes, "emergeDir", Direction::North), c.expected);
    }
    // A missing key gives the caller's fallback; read as 0 it would be North.
    EXPECT_EQ(LevelReader::readDirection(AttributeSet(), "emergeDir", Direction::South), Direction::South);
    EXPECT_EQ(game::directionOfNumber(6), Direction::South);
}

// The text breaks off inside a tag, after the name and the player spawner were handled. Nothing is
// rolled back, so a caller that gets false holds a partly filled level.
TEST_F(LevelTest, AFileThatDoesNotParseReportsAndKeepsWhatWasRead)
{
    EXPECT_FALSE(
        load(R"(<level name="Broken"><maze gridSize="2,2"/><objectList><playerSpawner/></objectList><oops)"));
    EXPECT_EQ(reports, std::vector<std::string> { "Failed to load level|Error" });
    EXPECT_EQ(level->getName(), "Broken");
    EXPECT_EQ(elements(), std::vector<std::string> { "playerSpawner" });
}

// The object sits in the list at 0 and 2 with the other one between. Both entries go, with one
// detach from either view for each, and a count of 1 shows that the test's own Ref is the last.
TEST_F(LevelTest, RemovingAnObjectAddedTwiceRemovesBothAndDetachesEach)
{
    Ref<FakeObject> object = new FakeObject("fallIn");
    Ref<FakeObject> other = new FakeObject("autoSort");
    level->addObject(object.get());
    level->addObject(other.get());
    level->addObject(object.get());
    level->removeObject(object.get());
    ASSERT_EQ(level->getObjects().size(), 1u);
    EXPECT_EQ(level->getObjects()[0].get(), other.get());
    EXPECT_EQ(object->editorDetaches, 2);
    EXPECT_EQ(object->gameDetaches, 2);
    EXPECT_EQ(object->refCount(), 1);
}

// setPlayer takes the spawner off the object list, so the player slot is what the level holds it
// by; a second call must not release it on the way. clearObjects empties that slot too.
TEST_F(LevelTest, SettingTheSamePlayerAgainKeepsItAsPlayerOnly)
{
    Ref<FakeObject> spawner = new FakeObject("playerSpawner");
    level->addObject(spawner.get());
    level->setPlayer(spawner.get());
    level->setPlayer(spawner.get());
    EXPECT_EQ(level->getPlayer(), spawner.get());
    EXPECT_TRUE(level->getObjects().empty());
    level->clearObjects();
    EXPECT_EQ(level->getPlayer(), nullptr);
    EXPECT_EQ(spawner->refCount(), 1);
}

// clearObjects reaches into the maze as well; a flag left on a cell would outlive the objects.
TEST_F(LevelTest, ClearingObjectsResetsTheCells)
{
    ASSERT_TRUE(load(R"(<level><maze gridSize="2,2"/></level>)"));
    maze().setCellFlag({ 1, 1 }, game::CellFlag::Home);
    level->clearObjects();
    EXPECT_FALSE(maze().testCellFlag({ 1, 1 }, game::CellFlag::Home));
}

// removeAllDecos asks the subclass once per deco, three times here, and ends with an empty list
// whatever the override did.
TEST_F(LevelTest, RemoveAllDecosEndsWhenTheSubclassDoesNotErase)
{
    Ref<StubbornLevel> stubborn = new StubbornLevel;
    for (int i = 0; i < 3; ++i) {
        Ref<Deco> deco = new Deco("floorDeco", nullptr, false);
        stubborn->addDeco(deco.get());
    }
    stubborn->removeAllDecos();
    EXPECT_TRUE(stubborn->getDecos().empty());
    EXPECT_EQ(stubborn->removals, 3);
}

// A level of many decos is unloaded in one pass: each deco is removed once, in list order, and released.
TEST_F(LevelTest, RemovingManyDecosRemovesEachOnceInOrder)
{
    // Large enough for quadratic work to show: moving the rest of the list up at each removal
    // would cost about 100000 * 100000 / 2, or 5 billion, moves.
    constexpr size_t kDecos = 100000;
    Ref<NotingLevel> many = new NotingLevel;
    std::vector<Ref<Deco>> decos;
    decos.reserve(kDecos);
    for (size_t i = 0; i < kDecos; ++i) {
        decos.emplace_back(new Deco("floorDeco", nullptr, false));
        many->addDeco(decos.back().get());
    }
    many->removeAllDecos();
    EXPECT_TRUE(many->getDecos().empty());
    ASSERT_EQ(many->removed.size(), kDecos);
    for (size_t i = 0; i < kDecos; ++i) {
        ASSERT_EQ(many->removed[i], decos[i].get()) << i;
        // The 1 is the test's own Ref in decos; a higher count would mean the level still holds
        // the deco.
        ASSERT_EQ(decos[i]->refCount(), 1) << i;
    }
    EXPECT_TRUE(app.takeLog().empty());
}

// A setter that released the old object before taking the new one could free the very object it is
// handed.
TEST_F(LevelTest, ReferenceSettersTolerateTheObjectAlreadyHeld)
{
    level->setTheme(level->getTheme());
    level->setCreatureTheme(theme.get());
    level->setCreatureTheme(level->getCreatureTheme());
    EXPECT_EQ(level->getTheme(), theme.get());
    EXPECT_EQ(level->getCreatureTheme(), theme.get());
    EXPECT_EQ(level->getMaxLetters(), 1);
    EXPECT_EQ(level->getLetterInterval(), engine::FloatRange(25.0f, 45.0f));
}

// setPlayer has already taken the spawner off the list, so removeObject must look at the player
// slot as well.
TEST_F(LevelTest, RemovingThePlayerSpawnerDropsThePlayer)
{
    Ref<FakeObject> spawner = new FakeObject("playerSpawner");
    level->addObject(spawner.get());
    level->setPlayer(spawner.get());
    level->removeObject(spawner.get());
    EXPECT_EQ(level->getPlayer(), nullptr);
    EXPECT_TRUE(level->getObjects().empty());
    EXPECT_EQ(spawner->refCount(), 1);
}

} // namespace
