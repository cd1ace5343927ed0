// The exact paths the finder answers, recorded once: among the shortest ways it must keep choosing the
// same one, since followers and chasers replay them and a speed-up must not change where they walk.

#include <cstdio>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <utility>

#include "MazeMap.h"
#include "engine/core/Random.h"
#include "game/creatures/PathFinder.h"

namespace {

using engine::Point;
using engine::Ref;
using EdgeType = game::EdgeType;

// Each edge is a wall with the given chance in percent; a tenth of the rest are one-way (either sense),
// and every thirtieth cell a warp hole when warps are asked for.
Ref<game::Maze> seededMaze(uint32_t seed, int32_t width, int32_t height, int32_t wallPercent, bool warps)
{
    engine::seedRandom(seed);
    Ref<game::Maze> maze = test::openMaze(width, height);
    const auto edgeType = [wallPercent]() {
        if (engine::randomInt(0, 99) < wallPercent)
            return EdgeType::Wall;
        const int32_t roll = engine::randomInt(0, 19);
        return roll == 0 ? EdgeType::OneWay : roll == 1 ? EdgeType::OneWayBack : EdgeType::Open;
    };
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            maze->getHEdge(Point(x, y)).setType(edgeType());
            maze->getVEdge(Point(x, y)).setType(edgeType());
            if (warps && engine::randomInt(0, 29) == 0)
                maze->setCellFlag(Point(x, y), game::CellFlag::WarpHole);
        }
    }
    return maze;
}

// "none", or the step count and an FNV-1a digest of the listed cells.
std::string describe(const game::Path* path)
{
    if (!path)
        return "none";
    uint32_t digest = 2166136261u;
    for (const Point& cell : path->getCells()) {
        for (int32_t value : { cell.x, cell.y }) {
            digest = (digest ^ static_cast<uint32_t>(value)) * 16777619u;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "%d/%zu/%08x", path->getLength(), path->size(), digest);
    return text;
}

TEST(PathFinderGolden, SamePathsAsRecorded)
{
    struct Case {
        uint32_t seed;
        int32_t width;
        int32_t height;
        int32_t wallPercent;
        bool warps;
        // Answers for: corner to corner, the other diagonal, then three seeded start and goal pairs.
        const char* expected[5];
    } cases[] = {
        { 1, 11, 10, 30, true, { "none", "19/18/9f10777c", "7/6/4775b7fa", "5/5/8af022c5", "9/9/2171de1e" } },
        { 2, 11, 10, 20, true,
            { "19/19/ba9379a5", "19/18/5f224bd0", "8/8/15752791", "6/6/84fbe41e", "10/10/dd11e0f1" } },
        { 3, 16, 16, 10, false,
            { "30/30/d081330b", "30/31/496a81d9", "2/3/04a03a66", "15/16/5eb0c445", "11/12/f41c624b" } },
        { 4, 16, 16, 25, true, { "30/26/fe9f08ce", "none", "7/7/2a069c8f", "15/16/b1b80c65", "none" } },
        { 5, 64, 64, 0, false,
            { "126/126/4fc02b84", "126/127/5f507283", "60/61/bd0f7204", "14/15/bf051ae0",
                "89/89/ed709ea4" } },
        { 6, 64, 64, 5, false,
            { "126/125/a38ed165", "126/125/b5e63a0a", "37/37/79d020e3", "81/81/851cd47f",
                "76/75/db6a3f84" } },
        { 7, 64, 64, 20, true,
            { "126/120/ba5dbad9", "126/123/3371e5b3", "52/51/13052f20", "75/71/0edaeacb",
                "22/23/c2d842bf" } },
        { 8, 64, 64, 35, false,
            { "126/111/0f8bf589", "130/120/c3828ccd", "17/14/8168efc3", "20/18/6b850505",
                "50/50/82f738b8" } },
        { 9, 40, 24, 15, true,
            { "62/60/706ec801", "62/60/41702176", "17/17/e9076caa", "15/16/67643d23", "43/44/016ae195" } },
    };
    for (const Case& c : cases) {
        Ref<game::Maze> maze = seededMaze(c.seed, c.width, c.height, c.wallPercent, c.warps);
        game::PathFinder finder;
        finder.resizeToMaze(*maze);
        const int32_t right = c.width - 1;
        const int32_t bottom = c.height - 1;
        std::pair<Point, Point> trips[5]
            = { { Point(0, 0), Point(right, bottom) }, { Point(right, 0), Point(0, bottom) } };
        for (auto& trip : std::span(trips).subspan(2)) {
            trip.first = Point(engine::randomInt(0, right), engine::randomInt(0, bottom));
            trip.second = Point(engine::randomInt(0, right), engine::randomInt(0, bottom));
        }
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << " from " << trips[i].first.toString()
                                            << " to " << trips[i].second.toString());
            Ref<game::Path> path = finder.findPath(trips[i].first, trips[i].second);
            EXPECT_EQ(describe(path.get()), c.expected[i]);
        }
    }
}

} // namespace
