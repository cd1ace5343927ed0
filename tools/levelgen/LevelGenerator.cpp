#include "LevelGenerator.h"

#include <algorithm>
#include <array>
#include <random>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "LevelRoutes.h"
#include "MonsterReach.h"
#include "engine/io/AttributeSet.h"
#include "game/creatures/MonsterType.h"
#include "game/world/CageSpawner.h"
#include "game/world/Deco.h"
#include "game/world/GridObject.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"
#include "game/world/Maze.h"
#include "game/world/MonsterCatalog.h"

namespace levelgen {

using engine::Point;
using game::Direction;
using game::kDirections;

namespace {

constexpr int32_t kDrafts = 400;
// Drafts that must keep every monster the grace time from the start before one as far as it allows passes.
constexpr int32_t kStrictDrafts = 300;
// Steps from a nook's start that no monster comes out nearer than.
constexpr int32_t kNookDoorstep = 4;

class DraftLevel : public game::Level {
public:
    DraftLevel() { setMaze(new game::Maze); }
    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
};

const char* const kDecos[] = { "decoFlowerYellow", "decoFlowerBlue", "decoPebbles", "decoMushroom", "decoGrassTuft",
    "decoBush" };

class Draft {
public:
    Draft(const LevelPlan& plan, uint32_t seed)
        : m_plan(plan)
        , m_random(seed)
    {
    }

    int32_t below(int32_t n) { return static_cast<int32_t>(m_random() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return static_cast<float>(m_random() % 10000u) < p * 10000.0f; }

    // A perfect maze by a random depth-first walk, then walls opened until the plan's share is left.
    void carve(game::Maze& maze)
    {
        maze.init(kWidth, kHeight, kCellSize, { kGridOffset, kGridOffset });
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y) {
                maze.getHEdge({ x, y }).setType(game::EdgeType::Wall);
                maze.getVEdge({ x, y }).setType(game::EdgeType::Wall);
            }
        std::vector<bool> seen(kWidth * kHeight);
        std::vector<Point> stack { { below(kWidth), below(kHeight) } };
        seen[size_t(stack[0].x + stack[0].y * kWidth)] = true;
        while (!stack.empty()) {
            const Point cell = stack.back();
            std::vector<Point> open;
            for (const Direction d : kDirections) {
                const Point next = stepToward(cell, d);
                if (maze.isInside(next) && !seen[size_t(next.x + next.y * kWidth)])
                    open.push_back(next);
            }
            if (open.empty()) {
                stack.pop_back();
                continue;
            }
            const Point next = open[size_t(below(int32_t(open.size())))];
            maze.setEdgeType(cell, next, game::EdgeType::Open);
            seen[size_t(next.x + next.y * kWidth)] = true;
            stack.push_back(next);
        }
        for (const auto& [from, to] : innerEdges(maze))
            if (maze.getEdgeType(from, to) == game::EdgeType::Wall && !chance(m_plan.wallKeep))
                maze.setEdgeType(from, to, game::EdgeType::Open);
    }

    // Every edge between two cells of the grid, as (cell, its east or south neighbour).
    static std::vector<std::pair<Point, Point>> innerEdges(const game::Maze& maze)
    {
        std::vector<std::pair<Point, Point>> edges;
        for (int32_t y = 0; y < maze.getHeight(); ++y)
            for (int32_t x = 0; x < maze.getWidth(); ++x) {
                if (x + 1 < maze.getWidth())
                    edges.push_back({ { x, y }, { x + 1, y } });
                if (y + 1 < maze.getHeight())
                    edges.push_back({ { x, y }, { x, y + 1 } });
            }
        return edges;
    }

    // Turns a few edges of one type into another, both directions for one-way gates.
    void convert(game::Maze& maze, int32_t count, game::EdgeType fromType, game::EdgeType toType)
    {
        std::vector<std::pair<Point, Point>> edges;
        for (const auto& edge : innerEdges(maze))
            if (maze.getEdgeType(edge.first, edge.second) == fromType)
                edges.push_back(edge);
        std::shuffle(edges.begin(), edges.end(), m_random);
        for (int32_t i = 0; i < count && i < int32_t(edges.size()); ++i) {
            const auto& [a, b] = edges[size_t(i)];
            if (toType == game::EdgeType::OneWay && chance(0.5f))
                maze.setEdgeType(b, a, toType);
            else
                maze.setEdgeType(a, b, toType);
        }
    }

    void paintFloors(game::Maze& maze)
    {
        for (int32_t i = 0; i < m_plan.floorPatches; ++i) {
            const int32_t tile = 1 + below(5);
            const int32_t w = 2 + below(3);
            const int32_t h = 2 + below(2);
            const int32_t x0 = below(kWidth - w + 1);
            const int32_t y0 = below(kHeight - h + 1);
            for (int32_t x = x0; x < x0 + w; ++x)
                for (int32_t y = y0; y < y0 + h; ++y)
                    maze.setFloorTile({ x, y }, tile);
        }
    }

    Point takeCell(std::vector<Point>& free, const std::function<bool(const Point&)>& fits)
    {
        for (size_t i = 0; i < free.size(); ++i)
            if (fits(free[i])) {
                const Point cell = free[i];
                free.erase(free.begin() + std::ptrdiff_t(i));
                return cell;
            }
        throw std::runtime_error("no free cell");
    }

    static engine::AttributeSet at(const Point& cell)
    {
        engine::AttributeSet keys;
        keys.setString("cellLoc", std::to_string(cell.x) + "," + std::to_string(cell.y));
        return keys;
    }

    static void file(game::Level& level, const std::string& element, const engine::AttributeSet& keys)
    {
        const game::LevelReader::ElementReader reader = game::LevelReader::findElement(element);
        if (!reader)
            throw std::runtime_error("no reader for " + element);
        reader(level, keys);
    }

    // The objects on cells of their own: the start low in the middle, homes far from it, monsters not
    // next to it, warps on open cells that let the hero out in their direction.
    void place(game::Level& level)
    {
        game::Maze& maze = *level.getMaze();
        std::vector<Point> free;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                free.push_back({ x, y });
        std::shuffle(free.begin(), free.end(), m_random);

        const Point start = takeCell(free, [](const Point& c) { return c.y >= kHeight - 3 && c.x >= 3 && c.x <= 7; });
        m_start = start;
        m_hub = start;
        if (m_plan.safeStart)
            m_hub = buildNook(maze, start);
        for (int32_t pair = 0; pair < m_plan.warpPairs; ++pair) {
            for (int32_t end = 0; end < 2; ++end) {
                Direction emerge = Direction::North;
                const Point cell = takeCell(free, [&](const Point& c) {
                    if (std::abs(c.x - start.x) + std::abs(c.y - start.y) < 2)
                        return false;
                    for (int32_t turn = 0; turn < 4; ++turn) {
                        const Direction way = kDirections[(turn + pair) % game::kHeadingCount];
                        const Point out = stepToward(c, way);
                        if (maze.isInside(out) && maze.getEdgeType(c, out) == game::EdgeType::Open
                            && !isWarp(out) && out != start) {
                            emerge = way;
                            return true;
                        }
                    }
                    return false;
                });
                m_warps.push_back(cell);
                // The cell the hero comes out to stays free of warps.
                const Point out = stepToward(cell, emerge);
                free.erase(std::remove(free.begin(), free.end(), out), free.end());
                m_reserved.push_back(out);
                engine::AttributeSet keys = at(cell);
                keys.setInt("id", pair + 1);
                keys.setInt("emergeDir", game::directionNumber(emerge));
                file(level, "warpHole", keys);
            }
        }
        // The cells kept free for the warps' exits can hold anything but another warp.
        free.insert(free.end(), m_reserved.begin(), m_reserved.end());
        std::shuffle(free.begin(), free.end(), m_random);

        file(level, "playerSpawner", at(start));
        const auto far = [&](int32_t distance) {
            return [start, distance](const Point& c) { return std::abs(c.x - start.x) + std::abs(c.y - start.y) >= distance; };
        };
        // Monsters first: the cells far enough from the start are few.
        const std::vector<int32_t> steps = monsterStepsTo(maze, start);
        for (const std::string& type : m_plan.monsters) {
            engine::AttributeSet keys = at(monsterCell(level, free, steps, type));
            keys.setString("type", type);
            keys.setString("spawnParams", "");
            file(level, "monsterSpawner", keys);
        }
        if (!m_plan.retro)
            for (const std::string& colour : m_plan.colours) {
                engine::AttributeSet keys = at(takeCell(free, far(5)));
                keys.setString("color", colour);
                keys.setInt("minCount", 0);
                file(level, "wimbitHome", keys);
            }
        for (const std::string& colour : m_plan.colours)
            for (int32_t i = 0; i < m_plan.cagesPerColour; ++i)
                cage(level, takeCell(free, far(2)), colour, game::CageType::Ordinary);
        for (int32_t i = 0; i < m_plan.bombCages; ++i)
            cage(level, takeCell(free, far(3)), "None", game::CageType::Bomb);
        for (int32_t i = 0; i < m_plan.oneUpCages; ++i)
            cage(level, takeCell(free, far(3)), "None", game::CageType::ExtraLife);
        // A chain counter's "CHAIN BONUS!" badge is wider than a cell and pops up at the counter's centre:
        // off the side columns it stays over the maze.
        for (const DevicePlan& device : m_plan.devices) {
            const bool inner = device.element == "chainCounter";
            engine::AttributeSet keys = at(takeCell(free,
                [&](const Point& c) { return far(2)(c) && (!inner || (c.x > 0 && c.x < kWidth - 1)); }));
            for (const auto& [key, value] : device.keys)
                keys.setString(key, value);
            file(level, device.element, keys);
        }
        // Decos on cells nothing stands on, off their centres.
        const int32_t decos = 5 + below(4);
        for (int32_t i = 0; i < decos && !free.empty(); ++i) {
            const Point cell = free.back();
            free.pop_back();
            const engine::Vec2 centre = maze.cellToPixel(cell);
            engine::Ref<game::Deco> deco
                = new game::Deco(kDecos[below(int32_t(std::size(kDecos)))], nullptr, true);
            deco->setPosition({ centre.x + float(below(15) - 7), centre.y + float(below(15) - 7) });
            level.addDeco(deco.get());
        }
    }

    // Walls the start in but for a one-way gate out to a neighbour of its own choosing: no monster ever walks
    // in. The neighbour is the hub every route leads back to.
    Point buildNook(game::Maze& maze, const Point& start)
    {
        std::vector<Direction> ways;
        for (const Direction d : kDirections)
            if (maze.isInside(stepToward(start, d)))
                ways.push_back(d);
        const Direction out = ways[size_t(below(int32_t(ways.size())))];
        for (const Direction d : ways)
            maze.setEdgeType(start, stepToward(start, d), game::EdgeType::Wall);
        const Point exit = stepToward(start, out);
        // The stored type reads one way going south or east and the other way going north or west.
        maze.setEdgeType(start, exit, game::EdgeType::OneWay);
        if (maze.getEdgeType(start, exit) != game::EdgeType::OneWay)
            maze.setEdgeType(start, exit, game::EdgeType::OneWayBack);
        return exit;
    }

    // A cell a monster of the kind needs the grace time to walk to the start from, out of sight of it; when
    // strict is off and none is that far, the farthest. Beside a nook, which no monster walks into, any cell
    // out of sight a few steps from it.
    Point monsterCell(const game::Level& level, std::vector<Point>& free, const std::vector<int32_t>& steps,
        const std::string& type)
    {
        const auto* catalog = dynamic_cast<const game::MonsterCatalog*>(level.getMonsterManifest());
        const auto* kind = catalog ? dynamic_cast<const game::MonsterType*>(catalog->findType(type)) : nullptr;
        const std::optional<float> pace = kind ? quickestSecondsPerCell(*kind) : std::nullopt;
        const float grace = m_plan.grace + (kind ? walkBeforeGo(*kind) : 0.0f);
        const int32_t needed = pace ? stepsForGrace(*pace, m_plan.monsterSpeed, grace) : 2;
        const auto stepsAt = [&](const Point& c) { return steps[size_t(c.x + c.y * kWidth)]; };
        const auto farEnough = [&](const Point& c) {
            const bool far = m_plan.safeStart ? stepsAt(c) < 0 && distance(c, m_start) >= kNookDoorstep
                                              : stepsAt(c) >= needed;
            return far && !inSight(level, c);
        };
        if (m_strict || free.empty() || std::any_of(free.begin(), free.end(), farEnough))
            return takeCell(free, farEnough);
        const auto farthest = std::max_element(free.begin(), free.end(),
            [&](const Point& a, const Point& b) { return stepsAt(a) < stepsAt(b); });
        return takeCell(free, [&](const Point& c) { return c == *farthest; });
    }

    static int32_t distance(const Point& a, const Point& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

    // A monster that sees the start from where it comes out runs straight at it.
    bool inSight(const game::Level& level, const Point& cell) const
    {
        return level.getMaze()->hasLineOfSight(cell, m_start);
    }

    static void cage(game::Level& level, const Point& cell, const std::string& colour, game::CageType type)
    {
        engine::AttributeSet keys = at(cell);
        keys.setInt("type", static_cast<int32_t>(type));
        keys.setString("color", colour);
        file(level, "cageSpawner", keys);
    }

    bool isWarp(const Point& cell) const { return std::find(m_warps.begin(), m_warps.end(), cell) != m_warps.end(); }

    // Every cell but the warps is reached from the start, and every one leads back to it.
    std::string walkable(const game::Level& level) const
    {
        const LevelRoutes routes(level);
        if (!routes.unpairedIds().empty())
            return "a warp without its partner";
        const std::vector<bool> reached = routes.reachable(m_start);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (!reached[size_t(x + y * kWidth)] && !isWarp({ x, y }))
                    return "a cell the hero never reaches";
        if (!routes.allReachedLeadBack(m_hub))
            return "a one-way trap";
        // A player may leave the bomb and extra-life cages alone: none stands on the only way to anything.
        for (const engine::Ref<game::GridObject>& special : level.getObjects()) {
            auto* cage = dynamic_cast<const game::CageSpawner*>(special.get());
            if (!cage || cage->getType() == game::CageType::Ordinary)
                continue;
            const std::vector<Point> blocked { cage->getCell() };
            const std::vector<bool> around = routes.reachable(m_start, blocked);
            for (const engine::Ref<game::GridObject>& object : level.getObjects()) {
                const Point cell = object->getCell();
                if (object != special && !isWarp(cell) && !around[size_t(cell.x + cell.y * kWidth)])
                    return "a bomb or extra-life cage on the only way";
            }
            if (!routes.allReachedLeadBack(m_hub, blocked))
                return "a bomb or extra-life cage on the only way back";
        }
        return "";
    }

    Point m_start { 0, 0 };
    // The cell every route leads back to: the start, or the doorstep of its nook.
    Point m_hub { 0, 0 };
    // Whether every monster must be the grace time away; off for the last drafts of a seed.
    bool m_strict = true;

private:
    const LevelPlan& m_plan;
    std::mt19937 m_random;
    std::vector<Point> m_warps;
    std::vector<Point> m_reserved;
};

} // namespace

engine::Ref<game::Level> newDraftLevel() { return new DraftLevel; }

LevelGenerator::LevelGenerator(game::MonsterCatalog* monsterManifest)
    : m_monsterManifest(monsterManifest)
{
}

engine::Ref<game::Level> LevelGenerator::make(const LevelPlan& plan)
{
    m_error.clear();
    std::string why;
    for (m_drafts = 0; m_drafts < kDrafts; ++m_drafts) {
        Draft draft(plan, plan.seed * 1000003u + uint32_t(m_drafts));
        draft.m_strict = m_drafts < kStrictDrafts;
        engine::Ref<game::Level> level = newDraftLevel();
        level->setMonsterManifest(m_monsterManifest.get());
        level->setName(plan.name);
        level->setType(plan.bonus ? game::LevelType::Bonus : game::LevelType::Normal);
        level->setTimeLimit(plan.time);
        game::Maze& maze = *level->getMaze();
        draft.carve(maze);
        draft.convert(maze, plan.oneWays, game::EdgeType::Open, game::EdgeType::OneWay);
        draft.convert(maze, plan.secrets, game::EdgeType::Wall, game::EdgeType::Secret);
        draft.convert(maze, plan.invisibles, game::EdgeType::Wall, game::EdgeType::Invisible);
        draft.paintFloors(maze);
        try {
            draft.place(*level);
        } catch (const std::exception& e) {
            why = e.what();
            continue;
        }
        why = draft.walkable(*level);
        if (why.empty()) {
            const size_t expected = 1 + plan.warpPairs * 2 + (plan.retro ? 0 : plan.colours.size())
                + plan.colours.size() * size_t(plan.cagesPerColour) + size_t(plan.bombCages + plan.oneUpCages)
                + plan.monsters.size() + plan.devices.size();
            if (level->getObjects().size() != expected) {
                m_error = "the readers filed " + std::to_string(level->getObjects().size()) + " objects of "
                    + std::to_string(expected) + " (an unknown monster type?)";
                return nullptr;
            }
            return level;
        }
        level->clearObjects();
    }
    m_error = "no walkable draft in " + std::to_string(kDrafts) + " (last: " + why + ")";
    return nullptr;
}

} // namespace levelgen
