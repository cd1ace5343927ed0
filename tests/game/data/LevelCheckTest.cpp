// Every shipped level of both manifests, read by the real level reader with every object reader: one start,
// one object per cell, nothing outside the grid, every cage and home on the hero's routes (one-way edges
// respected, warps followed) and each cage's chain able to reach the home of its colour, warps in pairs,
// monster kinds the manifest plays, timed bonus levels; and each help page of the normal game before the
// first level that shows what it explains. The route check itself is tried on small mazes first.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataTree.h"
#include "LevelGenerator.h"
#include "LevelPlan.h"
#include "LevelRoutes.h"
#include "MonsterReach.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/creatures/MonsterParamSet.h"
#include "game/creatures/MonsterType.h"
#include "game/world/CageSpawner.h"
#include "game/world/ChainCounter.h"
#include "game/world/Deco.h"
#include "game/world/GameTheme.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Level.h"
#include "game/world/LevelManifest.h"
#include "game/world/LevelWriter.h"
#include "game/world/Maze.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"
#include "game/world/WimbitHome.h"
#include "support/FakeApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using levelgen::LevelRoutes;
using levelgen::WarpSpot;

// Levels that other hands make; until they are shipped, the checks that need them are skipped.

// ---------------------------------------------------------------------------------------------------------
// The route check on mazes drawn for it.

struct RouteCase {
    const char* what;
    // Edges set on an open 4 x 1 row: (x of the cell whose east side it is, type as seen moving east).
    std::vector<std::pair<int32_t, game::EdgeType>> eastEdges;
    std::vector<WarpSpot> warps;
    Point from, to;
    bool reaches;
};

TEST(LevelRoutes, FollowsTheEdgesTheHeroCrossesAndTheWarps)
{
    const RouteCase cases[] = {
        { "open row", {}, {}, { 0, 0 }, { 3, 0 }, true },
        { "a wall", { { 1, game::EdgeType::Wall } }, {}, { 0, 0 }, { 3, 0 }, false },
        { "an invisible wall", { { 1, game::EdgeType::Invisible } }, {}, { 0, 0 }, { 3, 0 }, false },
        { "a secret wall gives way", { { 1, game::EdgeType::Secret } }, {}, { 0, 0 }, { 3, 0 }, true },
        { "a revealed secret", { { 1, game::EdgeType::RevealedSecret } }, {}, { 3, 0 }, { 0, 0 }, true },
        { "one-way along it", { { 1, game::EdgeType::OneWay } }, {}, { 0, 0 }, { 3, 0 }, true },
        { "one-way against it", { { 1, game::EdgeType::OneWay } }, {}, { 3, 0 }, { 0, 0 }, false },
        { "one-way back, against", { { 1, game::EdgeType::OneWayBack } }, {}, { 0, 0 }, { 3, 0 }, false },
        { "one-way back, along", { { 1, game::EdgeType::OneWayBack } }, {}, { 3, 0 }, { 0, 0 }, true },
        { "a warp over the wall", { { 1, game::EdgeType::Wall } },
            { { { 1, 0 }, 1, Direction::East }, { { 2, 0 }, 1, Direction::East } }, { 0, 0 }, { 3, 0 },
            true },
        { "a warp whose exit is walled", { { 1, game::EdgeType::Wall }, { 2, game::EdgeType::Wall } },
            { { { 1, 0 }, 1, Direction::East }, { { 2, 0 }, 1, Direction::East } }, { 0, 0 }, { 3, 0 },
            false },
        { "a lone warp leads nowhere", { { 2, game::EdgeType::Wall } }, { { { 1, 0 }, 1, Direction::East } },
            { 0, 0 }, { 2, 0 }, true },
        { "three warps of one id carry nobody", { { 1, game::EdgeType::Wall } },
            { { { 1, 0 }, 1, Direction::East }, { { 2, 0 }, 1, Direction::East },
                { { 3, 0 }, 1, Direction::West } },
            { 0, 0 }, { 3, 0 }, false },
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<game::Maze> maze = new game::Maze;
        maze->init(4, 1, 10, { 0, 0 });
        for (const auto& [x, type] : c.eastEdges)
            maze->getVEdge({ x, 0 }).setType(type);
        const LevelRoutes routes(*maze, c.warps);
        EXPECT_EQ(routes.reaches(c.from, c.to), c.reaches);
    }
}

TEST(LevelRoutes, FindsOneWayTrapsAndUnpairedWarps)
{
    Ref<game::Maze> maze = new game::Maze;
    maze->init(3, 1, 10, { 0, 0 });
    EXPECT_TRUE(LevelRoutes(*maze, {}).allReachedLeadBack({ 0, 0 }));
    maze->getVEdge({ 1, 0 }).setType(game::EdgeType::OneWay);
    EXPECT_FALSE(LevelRoutes(*maze, {}).allReachedLeadBack({ 0, 0 })) << "the last cell has no way back";
    EXPECT_TRUE(LevelRoutes(*maze, {}).allReachedLeadBack({ 2, 0 })) << "from behind the gate it is never met";

    const LevelRoutes warps(*maze,
        { { { 0, 0 }, 1, Direction::East }, { { 2, 0 }, 1, Direction::West },
            { { 1, 0 }, 2, Direction::North } });
    EXPECT_EQ(warps.unpairedIds(), std::vector<int32_t> { 2 });
}

// How soon a monster reaches the start, on a row drawn for it and on kinds made for it.
TEST(MonsterReach, CountsTheStepsMonstersTakeAndTheKindsQuickestPace)
{
    Ref<game::Maze> maze = new game::Maze;
    maze->init(6, 1, 10, { 0, 0 });
    maze->getVEdge({ 0, 0 }).setType(game::EdgeType::Wall);
    maze->getVEdge({ 1, 0 }).setType(game::EdgeType::Secret);
    maze->getVEdge({ 3, 0 }).setType(game::EdgeType::OneWay);
    maze->setCellFlag({ 5, 0 }, game::CellFlag::WarpHole);
    const std::vector<int32_t> toFour = levelgen::monsterStepsTo(*maze, { 4, 0 });
    EXPECT_EQ(toFour, (std::vector<int32_t> { -1, -1, 2, 1, 0, -1 }))
        << "a wall and a secret stop a monster, a one-way gate lets it through along its arrow, a warp hole never";
    const std::vector<int32_t> toThree = levelgen::monsterStepsTo(*maze, { 3, 0 });
    EXPECT_EQ(toThree[2], 1);
    EXPECT_EQ(toThree[4], -1) << "against the gate's arrow";

    const auto kind = [](std::vector<std::vector<std::pair<std::string, std::string>>> sets) {
        Ref<game::MonsterType> type = new game::MonsterType;
        for (const auto& keys : sets) {
            engine::AttributeSet attributes;
            for (const auto& [key, value] : keys)
                attributes.setString(key, value);
            type->addMoveParams(new game::MonsterParamSet(attributes));
        }
        return type;
    };
    EXPECT_FALSE(levelgen::quickestSecondsPerCell(*kind({})).has_value()) << "a shooter never walks";
    const Ref<game::MonsterType> mixed = kind({ { { "type", "Wander" }, { "rate", "0.3" }, { "delayPerCell", "0.5" } },
        { { "type", "SimpleChase" }, { "rate", "0.45" } }, { { "type", "Slide" }, { "rate", "0.5" }, { "delayPerCell", "9" } } });
    ASSERT_TRUE(levelgen::quickestSecondsPerCell(*mixed).has_value());
    EXPECT_FLOAT_EQ(*levelgen::quickestSecondsPerCell(*mixed), 0.45f) << "a wanderer's pause at every cell counts";
    EXPECT_EQ(levelgen::stepsForGrace(0.5f, 1.0f, 5.0f), 11);
    EXPECT_EQ(levelgen::stepsForGrace(0.5f, 1.5f, 5.0f), 16) << "a faster game needs a farther spawner";

    // Only the generic monster walks on through the level start's pause.
    for (const char* aiClass : { "GenericZoog", "SimpleZoog", "ArmorZoog" }) {
        mixed->setAiClass(aiClass);
        EXPECT_FLOAT_EQ(levelgen::walkBeforeGo(*mixed),
            std::string(aiClass) == "GenericZoog" ? levelgen::kWalkBeforeGo : 0.0f)
            << aiClass;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The shipped levels.

// What the file itself says, before any reader had a say: the object elements and every cell it names.
class FileFacts : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string& name, const engine::AttributeSet& a) override
    {
        if (name == "maze") {
            const Point size = a.getPoint("gridSize", { 0, 0 });
            width = size.x;
            height = size.y;
        } else if (name == "objectList") {
            inObjects = true;
            return;
        } else if (name == "edge") {
            cells.push_back({ "edge", a.getPoint("edgeIndex", { 0, 0 }) });
        } else if (name == "floor") {
            cells.push_back({ "floor", a.getPoint("cell", { 0, 0 }) });
        }
        if (inObjects && depth == 0) {
            ++objects;
            elements.insert(name);
            cells.push_back({ name, a.getPoint("cellLoc", { 0, 0 }) });
        }
        if (inObjects)
            ++depth;
    }

    void endElement(const std::string& name) override
    {
        if (name == "objectList")
            inObjects = false;
        else if (inObjects)
            --depth;
    }

    int32_t width = 0, height = 0;
    int32_t objects = 0;
    std::set<std::string> elements;
    std::vector<std::pair<std::string, Point>> cells;

private:
    bool inObjects = false;
    int32_t depth = 0;
};

struct ShippedEntry {
    std::string path;
    bool retro = false;
    bool bonus = false;
    int32_t manifestIndex = 0;
};

class LevelCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/levels/levelManifestNormal.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        game::registerGridObjectReaders();
        monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup());
        app.takeLog();
    }

    // The level and bonus entries of both manifests, in play order.
    std::vector<ShippedEntry> entries()
    {
        std::vector<ShippedEntry> all;
        for (const bool retro : { false, true }) {
            Ref<game::LevelManifest> manifest = new game::LevelManifest;
            EXPECT_TRUE(manifest->load(retro ? "res/levels/levelManifestRetro.xml" : "res/levels/levelManifestNormal.xml"));
            for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
                const game::ManifestEntryType type = manifest->getEntryType(i);
                if (type == game::ManifestEntryType::Level || type == game::ManifestEntryType::Bonus)
                    all.push_back({ manifest->getEntryPath(i), retro, type == game::ManifestEntryType::Bonus, i });
            }
        }
        return all;
    }

    Ref<game::Level> load(const std::string& path)
    {
        Ref<game::Level> level = levelgen::newDraftLevel();
        level->setMonsterManifest(monsters.get());
        EXPECT_TRUE(level->loadFromFile(path));
        return level;
    }

    FileFacts facts(const std::string& path)
    {
        FileFacts facts;
        app.parseXmlFile(path, &facts);
        return facts;
    }

    void checkLevel(const ShippedEntry& entry);

    const test::DataPaths paths;
    test::FakeApp app;
    Ref<game::MonsterManifest> monsters = new game::MonsterManifest;
};

std::string at(const Point& cell) { return std::to_string(cell.x) + "," + std::to_string(cell.y); }

void LevelCheck::checkLevel(const ShippedEntry& entry)
{
    Ref<game::Level> level = load(entry.path);
    std::string logged;
    for (const std::string& line : app.takeLog())
        logged += line;
    EXPECT_EQ(logged, "") << "the reader had something to say";
    const FileFacts file = facts(entry.path);
    const game::Maze& maze = *level->getMaze();

    // Nothing outside the grid, and every object element filed as an object.
    for (const auto& [what, cell] : file.cells)
        EXPECT_TRUE(cell.x >= 0 && cell.y >= 0 && cell.x < file.width && cell.y < file.height) << what << " at " << at(cell);
    EXPECT_EQ(int32_t(level->getObjects().size()), file.objects) << "an element that no reader files";

    int32_t starts = 0;
    Point start { -1, -1 };
    std::set<std::pair<int32_t, int32_t>> taken;
    std::vector<game::CageSpawner*> cages;
    std::map<game::FollowerColor, std::vector<Point>> homes;
    std::vector<Point> warpCells;
    for (const Ref<game::GridObject>& object : level->getObjects()) {
        const Point cell = object->getCell();
        EXPECT_TRUE(maze.isInside(cell)) << object->getClassRecord().name;
        EXPECT_TRUE(taken.insert({ cell.x, cell.y }).second) << "two objects on " << at(cell);
        if (dynamic_cast<game::PlayerSpawner*>(object.get())) {
            ++starts;
            start = cell;
        }
        if (auto* cage = dynamic_cast<game::CageSpawner*>(object.get()))
            cages.push_back(cage);
        if (auto* home = dynamic_cast<game::WimbitHome*>(object.get()))
            homes[home->getColor()].push_back(cell);
        if (dynamic_cast<game::WarpHole*>(object.get()))
            warpCells.push_back(cell);
    }
    ASSERT_EQ(starts, 1) << "one player spawner";

    const LevelRoutes routes(*level);
    EXPECT_EQ(routes.unpairedIds(), std::vector<int32_t> {}) << "warps in pairs";
    for (const Ref<game::GridObject>& object : level->getObjects())
        if (auto* hole = dynamic_cast<game::WarpHole*>(object.get())) {
            const Point out = levelgen::stepToward(hole->getCell(), hole->getEmergeDir());
            EXPECT_TRUE(maze.isInside(out) && LevelRoutes::heroPasses(maze.getEdgeType(hole->getCell(), out)))
                << "the warp at " << at(hole->getCell()) << " lets the hero out";
        }

    // Cages and homes on the routes; each colour's chain can be led from its cages to its home. The boss
    // level is won by defeating its boss and may hold no cage.
    const bool bossLevel = std::any_of(level->getObjects().begin(), level->getObjects().end(), [](const auto& object) {
        auto* spawner = dynamic_cast<game::MonsterSpawner*>(object.get());
        auto* type = spawner ? dynamic_cast<game::MonsterType*>(spawner->getMonsterType()) : nullptr;
        return type && type->getAiClass() == "GrandMasterZoog";
    });
    EXPECT_TRUE(bossLevel || !cages.empty()) << "a level without a boss has cages";
    // The chain counter's badge is wider than a cell and starts at the counter's centre.
    for (const Ref<game::GridObject>& object : level->getObjects()) {
        if (auto* counter = dynamic_cast<game::ChainCounter*>(object.get())) {
            EXPECT_TRUE(counter->getCell().x > 0 && counter->getCell().x < maze.getWidth() - 1)
                << "a chain counter off the side columns, not at " << at(counter->getCell());
        }
    }
    for (game::CageSpawner* cage : cages) {
        const Point cell = cage->getCell();
        EXPECT_TRUE(routes.reaches(start, cell)) << "cage at " << at(cell);
        EXPECT_TRUE(maze.isSpawnCell(cell)) << "cage at " << at(cell);
        EXPECT_TRUE(static_cast<int32_t>(cage->getType()) >= 0 && static_cast<int32_t>(cage->getType()) <= 2)
            << "cage at " << at(cell);
        EXPECT_TRUE(entry.bonus || cage->getType() == game::CageType::Ordinary)
            << "a bomb or extra-life cage in a level that is no bonus level, at " << at(cell);
        if (static_cast<int32_t>(cage->getType()) != 0)
            continue;
        EXPECT_NE(cage->getColor(), game::FollowerColor::None)
            << "a plain follower has a colour: " << at(cell);
        if (entry.retro)
            continue;
        ASSERT_EQ(homes.count(cage->getColor()), 1u) << "a home for the colour of the cage at " << at(cell);
        const bool led = std::any_of(homes[cage->getColor()].begin(), homes[cage->getColor()].end(),
            [&](const Point& home) { return routes.reaches(cell, home); });
        EXPECT_TRUE(led) << "the cage at " << at(cell) << " has a way to its home";
    }
    if (entry.retro) {
        EXPECT_TRUE(homes.empty()) << "retro frees followers by touch";
    }
    for (const auto& [colour, cells] : homes) {
        EXPECT_NE(colour, game::FollowerColor::None);
        for (const Point& cell : cells)
            EXPECT_TRUE(routes.reaches(start, cell)) << "home at " << at(cell);
    }

    // Monsters of kinds the manifest plays, standing where they can start; only a guard walks a path.
    for (const Ref<game::GridObject>& object : level->getObjects()) {
        auto* spawner = dynamic_cast<game::MonsterSpawner*>(object.get());
        if (!spawner)
            continue;
        auto* type = dynamic_cast<game::MonsterType*>(spawner->getMonsterType());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(monsters->findType(type->getName()), type);
        const Point cell = spawner->getCell();
        EXPECT_FALSE(maze.testCellFlag(cell, game::WarpHole::kWarpCellFlag)) << type->getName() << " at " << at(cell);
        EXPECT_FALSE(maze.isEnclosed(cell)) << type->getName() << " at " << at(cell);
        if (type->getAiClass() == "GuardZoog")
            EXPECT_FALSE(spawner->getSpawnParams().empty()) << "the guard at " << at(cell) << " has a patrol";
        else
            EXPECT_EQ(spawner->getSpawnParams(), "") << type->getName() << " at " << at(cell);
        if (entry.retro) {
            EXPECT_NE(type->getAiClass(), "GrandMasterZoog") << "the boss stays in the normal game";
        }
    }

    if (entry.bonus) {
        EXPECT_EQ(level->getType(), game::LevelType::Bonus);
        EXPECT_GT(level->getTimeLimit(), 0);
        EXPECT_LT(level->getTimeLimit(), 999) << "a bonus level is timed";
    } else {
        EXPECT_EQ(level->getType(), game::LevelType::Normal);
    }
    level->clearObjects();
    level->removeAllDecos();
}

TEST_F(LevelCheck, EveryShippedLevelIsWhole)
{
    const std::vector<ShippedEntry> all = entries();
    EXPECT_EQ(all.size(), 50u + 5u + 30u + 3u) << "levels and bonus levels of both games";
    for (const ShippedEntry& entry : all) {
        if (!app.fileExists(entry.path)) {
            ADD_FAILURE() << entry.path << " is missing";
            continue;
        }
        SCOPED_TRACE(entry.path);
        checkLevel(entry);
    }
}

// What a help page explains, as it shows in a loaded level.
struct HelpTopic {
    const char* page;
    std::function<bool(const game::Level&, const FileFacts&)> shows;
};

bool hasElement(const FileFacts& file, const char* element) { return file.elements.count(element) != 0; }

bool hasMonster(const game::Level& level, std::initializer_list<const char*> kinds)
{
    for (const Ref<game::GridObject>& object : level.getObjects())
        if (auto* spawner = dynamic_cast<game::MonsterSpawner*>(object.get()))
            if (auto* type = dynamic_cast<game::MonsterType*>(spawner->getMonsterType()))
                for (const char* kind : kinds)
                    if (type->getName() == kind)
                        return true;
    return false;
}

bool hasCage(const game::Level& level, int32_t cageType)
{
    for (const Ref<game::GridObject>& object : level.getObjects())
        if (auto* cage = dynamic_cast<game::CageSpawner*>(object.get()))
            if (static_cast<int32_t>(cage->getType()) == cageType)
                return true;
    return false;
}

bool hasOneWay(const game::Level& level, const FileFacts&)
{
    const game::Maze& maze = *level.getMaze();
    for (int32_t x = 0; x < maze.getWidth(); ++x)
        for (int32_t y = 0; y < maze.getHeight(); ++y)
            for (const Point& to : { Point { x + 1, y }, Point { x, y + 1 } }) {
                const game::EdgeType type = maze.isInside(to) ? maze.getEdgeType({ x, y }, to) : game::EdgeType::Wall;
                if (type == game::EdgeType::OneWay || type == game::EdgeType::OneWayBack)
                    return true;
            }
    return false;
}

TEST_F(LevelCheck, EveryHelpPageComesBeforeTheFirstLevelThatShowsItsTopic)
{
    using L = const game::Level&;
    using F = const FileFacts&;
    const HelpTopic topics[] = {
        { "helpControls", [](L l, F) { return !l.getObjects().empty(); } },
        { "helpBasics", [](L l, F) { return !l.getObjects().empty(); } },
        { "helpOneWay", hasOneWay },
        { "helpWarps", [](L, F f) { return hasElement(f, "warpHole"); } },
        { "helpBombWimbit", [](L l, F) { return hasCage(l, 1); } },
        { "helpOneUpWimbit", [](L l, F) { return hasCage(l, 2); } },
        { "helpChainCounter", [](L, F f) { return hasElement(f, "chainCounter"); } },
        { "helpJewels", [](L, F f) { return hasElement(f, "chainCounter"); } },
        { "helpAutoSort", [](L, F f) { return hasElement(f, "autoSort"); } },
        { "helpColorChanger", [](L, F f) { return hasElement(f, "colorChanger"); } },
        { "helpFallIn", [](L, F f) { return hasElement(f, "fallIn"); } },
        { "helpFreezePickup", [](L, F f) { return hasElement(f, "freezePickup"); } },
        { "helpZoogZapper", [](L, F f) { return hasElement(f, "zoogZapper"); } },
        { "helpWimbitPop", [](L, F f) { return hasElement(f, "wimbitPop"); } },
        { "helpSimpleZoog", [](L l, F) { return hasMonster(l, { "SimpleZoog", "SleepyZoog", "GenericZoog" }); } },
        { "helpArmorZoog", [](L l, F) { return hasMonster(l, { "ArmorZoog" }); } },
        { "helpCloakZoog", [](L l, F) { return hasMonster(l, { "CloakZoog" }); } },
        { "helpFireZoog", [](L l, F) { return hasMonster(l, { "FireZoog" }); } },
        { "helpBombShooterZoog", [](L l, F) { return hasMonster(l, { "BombShooterZoog", "SharpBombShooterZoog" }); } },
        { "helpShooterZoog", [](L l, F) { return hasMonster(l, { "ShooterZoog" }); } },
        { "helpGuardZoog", [](L l, F) { return hasMonster(l, { "GuardZoog" }); } },
        { "helpTunnelZoog", [](L l, F) { return hasMonster(l, { "TunnelZoog" }); } },
        { "helpGrandMasterZoog", [](L l, F) { return hasMonster(l, { "GrandMasterZoog" }); } },
    };
    Ref<game::LevelManifest> manifest = new game::LevelManifest;
    ASSERT_TRUE(manifest->load("res/levels/levelManifestNormal.xml"));
    // Where each page stands, and which topics every played level shows.
    std::map<std::string, int32_t> pages;
    for (int32_t i = 0; i < manifest->getEntryCount(); ++i)
        if (manifest->getEntryType(i) == game::ManifestEntryType::HelpScreen) {
            const std::string path = manifest->getEntryPath(i);
            const std::string page = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 5);
            EXPECT_EQ(path, "res/screenLayouts/help/" + page + ".xml");
            EXPECT_TRUE(pages.emplace(page, i).second) << page << " twice";
        }
    EXPECT_EQ(pages.size(), 25u) << "every help page once";

    std::map<std::string, int32_t> firstShown;
    int32_t previousPlayed = -1;
    std::map<int32_t, int32_t> previousOf;
    for (const ShippedEntry& entry : entries()) {
        if (entry.retro)
            continue;
        previousOf[entry.manifestIndex] = previousPlayed;
        previousPlayed = entry.manifestIndex;
        if (!app.fileExists(entry.path)) {
            ADD_FAILURE() << entry.path << " is missing";
            continue;
        }
        Ref<game::Level> level = load(entry.path);
        const FileFacts file = facts(entry.path);
        for (const HelpTopic& topic : topics)
            if (!firstShown.count(topic.page) && topic.shows(*level, file))
                firstShown[topic.page] = entry.manifestIndex;
        level->clearObjects();
        level->removeAllDecos();
    }
    app.takeLog();
    for (const HelpTopic& topic : topics) {
        SCOPED_TRACE(topic.page);
        ASSERT_EQ(pages.count(topic.page), 1u);
        if (!firstShown.count(topic.page)) {
            ADD_FAILURE() << "no level shows it";
            continue;
        }
        const int32_t shown = firstShown[topic.page];
        EXPECT_LT(pages[topic.page], shown) << "the page comes before the level";
        EXPECT_GT(pages[topic.page], previousOf[shown]) << "and after the level before it";
    }
}

// The generator's levels are shipped as it writes them: the same plan gives the same bytes.
TEST_F(LevelCheck, GeneratedLevelsAreWhatTheGeneratorWrites)
{
    levelgen::LevelGenerator generator(monsters.get());
    const std::filesystem::path scratch = paths.scratch("levelgen_");
    std::filesystem::create_directories(scratch);
    const std::vector<levelgen::LevelPlan> plans = levelgen::levelPlans();
    EXPECT_GE(plans.size(), 60u);
    for (const levelgen::LevelPlan& plan : plans) {
        SCOPED_TRACE(plan.file);
        Ref<game::Level> level = generator.make(plan);
        ASSERT_NE(level, nullptr) << generator.error();
        const std::filesystem::path written = scratch / (plan.file + ".xml");
        ASSERT_TRUE(game::LevelWriter::save(*level, written.string()));
        const std::filesystem::path shipped = paths.tree / "res/levels" / (plan.file + ".xml");
        EXPECT_EQ(test::readAll(written), test::readAll(shipped)) << "run levelgen again and ship its output";
        level->clearObjects();
        level->removeAllDecos();
    }
    std::filesystem::remove_all(scratch);
    EXPECT_TRUE(app.takeLog().empty());
}

// Over the shipped levels every device, follower and monster kind and every kind of edge is met, the
// tutorial has no monsters, and the chapters grow harder: more monsters and more cages per level.
TEST_F(LevelCheck, TheLevelsUseEveryKindAndGrowHarder)
{
    std::set<std::string> elements;
    std::set<std::string> kinds;
    std::set<int32_t> cageTypes;
    std::set<game::EdgeType> edgeTypes;
    // Monsters and cages per chapter of the normal game (ten levels each).
    std::vector<double> monstersPer(5), cagesPer(5), levelsPer(5);
    int32_t levelNumber = 0;
    for (const ShippedEntry& entry : entries()) {
        const bool counted = !entry.retro && !entry.bonus;
        if (counted)
            ++levelNumber;
        if (!app.fileExists(entry.path)) {
            ADD_FAILURE() << entry.path << " is missing";
            continue;
        }
        Ref<game::Level> level = load(entry.path);
        const FileFacts file = facts(entry.path);
        elements.insert(file.elements.begin(), file.elements.end());
        int32_t monstersHere = 0, cagesHere = 0;
        for (const Ref<game::GridObject>& object : level->getObjects()) {
            if (auto* spawner = dynamic_cast<game::MonsterSpawner*>(object.get())) {
                ++monstersHere;
                kinds.insert(dynamic_cast<game::MonsterType*>(spawner->getMonsterType())->getName());
            }
            if (auto* cage = dynamic_cast<game::CageSpawner*>(object.get())) {
                ++cagesHere;
                cageTypes.insert(static_cast<int32_t>(cage->getType()));
            }
        }
        const game::Maze& maze = *level->getMaze();
        for (int32_t x = 0; x < maze.getWidth(); ++x)
            for (int32_t y = 0; y < maze.getHeight(); ++y)
                for (const Point& to : { Point { x + 1, y }, Point { x, y + 1 } })
                    if (maze.isInside(to))
                        edgeTypes.insert(maze.getEdgeType({ x, y }, to));
        if (counted && levelNumber == 1) {
            EXPECT_EQ(monstersHere, 0) << "the tutorial has no monsters";
        }
        if (counted && levelNumber < 50) {
            monstersPer[size_t((levelNumber - 1) / 10)] += monstersHere;
            cagesPer[size_t((levelNumber - 1) / 10)] += cagesHere;
            levelsPer[size_t((levelNumber - 1) / 10)] += 1;
        }
        level->clearObjects();
        level->removeAllDecos();
    }
    app.takeLog();
    for (const char* element : { "playerSpawner", "cageSpawner", "wimbitHome", "monsterSpawner", "chainCounter",
             "wimbitPop", "zoogZapper", "warpHole", "colorChanger", "freezePickup", "fallIn", "autoSort" })
        EXPECT_EQ(elements.count(element), 1u) << element;
    for (const int32_t type : { 0, 1, 2 })
        EXPECT_EQ(cageTypes.count(type), 1u) << "cage type " << type;
    for (const game::EdgeType type : { game::EdgeType::Wall, game::EdgeType::Open, game::EdgeType::OneWay,
             game::EdgeType::OneWayBack, game::EdgeType::Secret, game::EdgeType::Invisible })
        EXPECT_EQ(edgeTypes.count(type), 1u) << "edge type " << game::edgeTypeNumber(type);
    for (int32_t i = 0; i < monsters->getTypeCount(); ++i) {
        const std::string name = monsters->getType(i)->getName();
        EXPECT_EQ(kinds.count(name), 1u) << name << " is in no level";
    }
    for (size_t c = 1; c < 5; ++c) {
        ASSERT_GT(levelsPer[c], 0.0);
        EXPECT_GT(monstersPer[c] / levelsPer[c], monstersPer[c - 1] / levelsPer[c - 1]) << "chapter " << c + 1;
        EXPECT_GE(cagesPer[c] / levelsPer[c], cagesPer[c - 1] / levelsPer[c - 1]) << "chapter " << c + 1;
    }
}

// Each level's decos are pictures of the theme its chapter plays it with.
TEST_F(LevelCheck, EveryDecoIsAPictureOfTheLevelsTheme)
{
    Ref<game::Theme> base = new game::Theme;
    base->load("res/Themes/baseTheme.xml");
    for (const char* path : { "res/levels/levelManifestNormal.xml", "res/levels/levelManifestRetro.xml" }) {
        Ref<game::LevelManifest> manifest = new game::LevelManifest;
        ASSERT_TRUE(manifest->load(path));
        Ref<game::GameTheme> theme;
        for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
            const std::string entry = manifest->getEntryPath(i);
            if (manifest->getEntryType(i) == game::ManifestEntryType::Theme) {
                theme = nullptr;
                if (!app.fileExists(entry)) {
                    ADD_FAILURE() << entry << " is missing";
                    continue;
                }
                theme = new game::GameTheme;
                theme->load(entry);
                theme->setParent(base.get());
                continue;
            }
            const game::ManifestEntryType type = manifest->getEntryType(i);
            if ((type != game::ManifestEntryType::Level && type != game::ManifestEntryType::Bonus) || !theme)
                continue;
            if (!app.fileExists(entry)) {
                ADD_FAILURE() << entry << " is missing";
                continue;
            }
            SCOPED_TRACE(entry);
            Ref<game::Level> level = levelgen::newDraftLevel();
            level->setTheme(theme.get());
            level->setMonsterManifest(monsters.get());
            ASSERT_TRUE(level->loadFromFile(entry));
            EXPECT_FALSE(level->getDecos().empty());
            for (const Ref<game::Deco>& deco : level->getDecos())
                EXPECT_TRUE(deco->hasImage()) << deco->getName();
            level->clearObjects();
            level->removeAllDecos();
            level->setTheme(nullptr);
        }
    }
    // Without a sound system the themes report their sounds; the pictures are what counts here.
    app.takeLog();
}

} // namespace
