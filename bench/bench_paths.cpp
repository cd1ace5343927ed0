// Path searches on the maze sizes a level can have: 11 x 10, 64 x 64 (the largest maze drawn) and
// 1024 x 1024 (the largest a level file may ask for); open, serpentine and densely branched mazes; near,
// far and unreachable goals. A colour pop asks up to 30 caged followers whether they can reach the chain.
// A frame's chases: twenty different start and goal pairs a frame, each frame new ones, as the followers
// and monsters of a level ask. The last lines give "ratio chase20_64x64_vs_frame X" (the 33 ms frame over
// the slowest 64 x 64 maze's frame of twenty chases) and "ratio search1024_vs_frame X" (the frame over the
// slowest 1024 x 1024 search; its far goals lie as far as a search can go within the work bound).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "game/creatures/Mover.h"
#include "game/creatures/PathFinder.h"
#include "game/world/Maze.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::kDirections;

enum Kind { kOpen, kSerpentine, kDense };
enum Goal { kNear, kFar, kUnreachable };

const char* kKindNames[] = { "open", "serpentine", "dense" };
const char* kGoalNames[] = { "near", "far", "unreachable" };

void wallIn(game::Maze& maze, const Point& cell)
{
    for (const Direction d : kDirections)
        maze.setEdgeType(cell, cell + game::directionStep(d), game::EdgeType::Wall);
}

// Carves a random spanning tree from the first cell (every cell reachable), then opens half of the walls
// left: junctions nearly everywhere, few long corridors.
void carveBranched(game::Maze& maze)
{
    const int32_t width = maze.getWidth();
    const int32_t height = maze.getHeight();
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            maze.getHEdge(Point(x, y)).setType(game::EdgeType::Wall);
            maze.getVEdge(Point(x, y)).setType(game::EdgeType::Wall);
        }
    }
    std::vector<bool> visited(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    const auto seen = [&](const Point& p) { return visited[static_cast<size_t>(p.x) * height + p.y]; };
    std::vector<Point> stack { Point(0, 0) };
    visited[0] = true;
    while (!stack.empty()) {
        const Point cell = stack.back();
        Direction choices[4];
        int32_t count = 0;
        for (const Direction d : kDirections) {
            const Point next = cell + game::directionStep(d);
            if (maze.isInside(next) && !seen(next))
                choices[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const Point next = cell + game::directionStep(choices[engine::randomInt(0, count - 1)]);
        maze.setEdgeType(cell, next, game::EdgeType::Open);
        visited[static_cast<size_t>(next.x) * height + next.y] = true;
        stack.push_back(next);
    }
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            if (engine::randomInt(0, 1) == 0)
                maze.getHEdge(Point(x, y)).setType(game::EdgeType::Open);
            if (engine::randomInt(0, 1) == 0)
                maze.getVEdge(Point(x, y)).setType(game::EdgeType::Open);
        }
    }
}

Ref<game::Maze> buildMaze(int32_t width, int32_t height, Kind kind)
{
    Ref<game::Maze> maze = new game::Maze();
    maze->init(width, height, 32, Point(0, 0));
    engine::seedRandom(1234);
    if (kind == kDense)
        carveBranched(*maze);
    if (kind == kSerpentine) {
        for (int32_t y = 0; y + 1 < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const bool gap = (y % 2 == 0) ? x == width - 1 : x == 0;
                if (!gap)
                    maze->getHEdge(Point(x, y)).setType(game::EdgeType::Wall);
            }
        }
    }
    // The unreachable goal lies in a walled room of 2 x 2 cells at the middle of the bottom row.
    const Point room(width / 2, height - 2);
    for (int32_t dx = 0; dx < 2; ++dx) {
        for (int32_t dy = 0; dy < 2; ++dy)
            wallIn(*maze, Point(room.x + dx, room.y + dy));
    }
    maze->setEdgeType(room, Point(room.x + 1, room.y), game::EdgeType::Open);
    maze->setEdgeType(room, Point(room.x, room.y + 1), game::EdgeType::Open);
    return maze;
}

game::Maze& mazeFor(int32_t side, Kind kind)
{
    static std::map<std::pair<int32_t, int32_t>, Ref<game::Maze>> mazes;
    Ref<game::Maze>& maze = mazes[{ side, kind }];
    if (!maze)
        maze = side == 11 ? buildMaze(11, 10, kind) : buildMaze(side, side, kind);
    return *maze;
}

// One finder per maze for the whole run, as each follower keeps its own: the node store is made once.
game::PathFinder& finderFor(game::Maze& maze)
{
    static std::map<game::Maze*, std::unique_ptr<game::PathFinder>> finders;
    std::unique_ptr<game::PathFinder>& finder = finders[&maze];
    if (!finder) {
        finder = std::make_unique<game::PathFinder>();
        finder->resizeToMaze(maze);
        // The store's nodes are allocated by the first search, once per level in the game.
        finder->findPath(Point(0, 0), Point(0, 0));
    }
    return *finder;
}

// The reachable cells in the order of their steps from the first one.
std::vector<Point> cellsByDistance(const game::Maze& maze)
{
    const int32_t height = maze.getHeight();
    std::vector<bool> seen(static_cast<size_t>(maze.getWidth()) * static_cast<size_t>(height), false);
    std::vector<Point> ring { Point(0, 0) };
    seen[0] = true;
    std::vector<Point> order;
    while (!ring.empty()) {
        std::vector<Point> next;
        for (const Point& cell : ring) {
            order.push_back(cell);
            for (const Direction d : kDirections) {
                const Point to = cell + game::directionStep(d);
                const size_t index = static_cast<size_t>(to.x) * height + to.y;
                if (game::isOpenStep(maze, cell, d) && !seen[index]) {
                    seen[index] = true;
                    next.push_back(to);
                }
            }
        }
        ring.swap(next);
    }
    return order;
}

// The reachable cell farthest from the first one, in steps; on a maze too big for a search to cross within
// its work bound, a cell found by halving the distance order whose search still answers within it while the
// next one's does not, so that searches are timed, not the bound.
Point farCell(game::Maze& maze)
{
    static std::map<game::Maze*, Point> found;
    if (const auto it = found.find(&maze); it != found.end())
        return it->second;
    const std::vector<Point> order = cellsByDistance(maze);
    game::PathFinder& finder = finderFor(maze);
    const auto answers = [&](size_t i) { return finder.findPath(Point(0, 0), order[i]) != nullptr; };
    size_t low = 0;
    size_t high = order.size() - 1;
    if (answers(high))
        low = high;
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (answers(middle))
            low = middle;
        else
            high = middle;
    }
    return found[&maze] = order[low];
}

Point goalFor(game::Maze& maze, Goal goal)
{
    switch (goal) {
    case kNear:
        return { std::min(5, maze.getWidth() - 1), std::min(4, maze.getHeight() - 1) };
    case kFar:
        return farCell(maze);
    default:
        return { maze.getWidth() / 2, maze.getHeight() - 1 };
    }
}

void BM_FindPath(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    const Goal goal = static_cast<Goal>(state.range(2));
    game::Maze& maze = mazeFor(side, kind);
    game::PathFinder& finder = finderFor(maze);
    const Point target = goalFor(maze, goal);
    bool found = false;
    for (auto _ : state) {
        Ref<game::Path> path = finder.findPath(Point(0, 0), target);
        found = path != nullptr;
        benchmark::DoNotOptimize(path.get());
    }
    state.SetLabel(std::string(kKindNames[kind]) + " " + kGoalNames[goal] + (found ? " found" : " no way"));
    state.counters["work"] = static_cast<double>(finder.getLastSearchWork());
}
BENCHMARK(BM_FindPath)
    ->ArgsProduct({ { 11, 64, 1024 }, { kOpen, kSerpentine, kDense }, { kNear, kFar, kUnreachable } })
    ->Unit(benchmark::kMicrosecond);

// Thirty cages spread over a branched 64 x 64 maze, each asking for a way to the chain's tail.
void BM_ColourPop30(benchmark::State& state)
{
    game::Maze& maze = mazeFor(64, kDense);
    game::PathFinder& finder = finderFor(maze);
    const Point tail(32, 32);
    for (auto _ : state) {
        int32_t reachable = 0;
        for (int32_t i = 0; i < 30; ++i) {
            const Point cage((i * 17) % 64, (i * 29) % 64);
            Ref<game::Path> path = finder.findPath(cage, tail);
            reachable += path && path->size() >= 2 ? 1 : 0;
        }
        benchmark::DoNotOptimize(reachable);
    }
}
BENCHMARK(BM_ColourPop30)->Unit(benchmark::kMicrosecond);

// Twenty searches a frame between reachable cells drawn at random, the next twenty pairs each frame.
void BM_Chase20(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const Kind kind = static_cast<Kind>(state.range(1));
    game::Maze& maze = mazeFor(side, kind);
    game::PathFinder& finder = finderFor(maze);
    const std::vector<Point> cells = cellsByDistance(maze);
    engine::seedRandom(77);
    std::vector<std::pair<Point, Point>> pairs(2000);
    for (auto& pair : pairs) {
        pair.first = cells[size_t(engine::randomInt(0, int32_t(cells.size()) - 1))];
        pair.second = cells[size_t(engine::randomInt(0, int32_t(cells.size()) - 1))];
    }
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < 20; ++i, next = (next + 1) % pairs.size()) {
            Ref<game::Path> path = finder.findPath(pairs[next].first, pairs[next].second);
            found += path != nullptr;
        }
    }
    state.SetLabel(std::string(kKindNames[kind]) + ", "
        + std::to_string(found * 100 / std::max<int64_t>(1, state.iterations() * 20)) + "% found");
}
BENCHMARK(BM_Chase20)->ArgsProduct({ { 11, 64 }, { kOpen, kSerpentine, kDense } })->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(std::string("scalar search, ") + bench::compiledLevel());
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    constexpr double kFrame = 1.0 / 30.0;
    // Twenty chases a frame on the small maze, one long search on the big one.
    reporter.printBudget("chase20_64x64_vs_frame", reporter.slowest("BM_Chase20/64/"), kFrame, 1);
    reporter.printBudget("search1024_vs_frame", reporter.slowest("BM_FindPath/1024/"), kFrame, 1);
    return 0;
}
