/*
 * Turns a level's text into a maze and a list of legs, and finds walks through that maze. read
 * parses the file with RouteReader, which fills the maze directly and collects the start, cages
 * and homes, then proves each leg walkable with firstStep before storing it. firstStep gives one
 * step only, so a walker asks again from each new cell and can pass a different list of cells to
 * avoid. arrowKey turns the step into a key.
 */
#include "e2e/LevelRoute.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"

namespace e2e {

namespace {

using engine::Point;
using game::Direction;
using game::kDirections;

// Only what a walk needs of the file, read on its own so that the route does not rest on the reader it
// checks: the grid, the edges that differ from open, the start, the cages and the homes.
class RouteReader : public engine::XmlDefaultHandler {
public:
    explicit RouteReader(game::Maze& maze)
        : m_maze(maze)
    {
    }

    void startElement(const std::string& name, const engine::AttributeSet& a) override
    {
        if (name == "maze") {
            const Point size = a.getPoint("gridSize", Point { 0, 0 });
            // This sizes the grid that the edges are checked against, so the maze element has to
            // come before them.
            m_maze.init(size.x, size.y, a.getInt("cellSize", 0), a.getPoint("gridOffset", Point { 6, 6 }));
        } else if (name == "edge") {
            const Point index = a.getPoint("edgeIndex", Point { 0, 0 });
            if (!m_maze.isInside(index))
                return;
            const std::string dir = a.getString("dir", "h");
            (dir == "v" ? m_maze.getVEdge(index) : m_maze.getHEdge(index)).setType(static_cast<game::EdgeType>(a.getInt("edgeType", 0)));
        } else if (name == "playerSpawner") {
            start = a.getPoint("cellLoc", start);
        } else if (name == "cageSpawner") {
            // A cage without a cell gets one outside the grid, which firstStep refuses, so read
            // reports it as out of reach.
            cages.push_back({ a.getString("color", ""), a.getPoint("cellLoc", Point { -1, -1 }) });
        } else if (name == "wimbitHome") {
            // When two homes share a colour, the later one in the file is used.
            homes[a.getString("color", "")] = a.getPoint("cellLoc", Point { -1, -1 });
        }
    }

    Point start { -1, -1 };
    std::vector<std::pair<std::string, Point>> cages;
    std::map<std::string, Point> homes;

private:
    game::Maze& m_maze;
};

} // namespace

bool LevelRoute::read(const std::string& levelText)
{
    RouteReader reader(*m_maze);
    try {
        engine::Ref<engine::StreamXmlInputSource> source
            = new engine::StreamXmlInputSource(new engine::MemoryInputStream(levelText));
        engine::XmlParser::parse(&reader, source.get());
    } catch (const engine::Exception& e) {
        m_error = std::string("the level does not parse: ") + e.what();
        return false;
    }
    m_start = reader.start;
    if (!m_maze->isInside(m_start)) {
        m_error = "the level has no player spawner inside its grid";
        return false;
    }
    if (reader.cages.empty()) {
        m_error = "the level has no cages";
        return false;
    }
    // Holds where the last leg ended: the walk to the next cage starts at the previous cage's
    // home.
    Point at = m_start;
    for (const auto& [colour, cage] : reader.cages) {
        const auto home = reader.homes.find(colour);
        if (home == reader.homes.end()) {
            m_error = "no home for the " + colour + " cage";
            return false;
        }
        for (const RouteLeg& leg : { RouteLeg { colour + " cage", cage }, RouteLeg { colour + " home", home->second } }) {
            // firstStep also returns nothing when both cells are the same, so a leg that is
            // already at its target has to be told apart from a blocked one.
            if (!(at == leg.target) && !firstStep(at, leg.target)) {
                m_error = "the " + leg.what + " cannot be reached";
                return false;
            }
            m_legs.push_back(leg);
            at = leg.target;
        }
    }
    return true;
}

std::optional<Direction> LevelRoute::firstStep(
    const Point& from, const Point& to, const std::vector<Point>& avoid) const
{
    if (from == to || !m_maze->isInside(from) || !m_maze->isInside(to))
        return std::nullopt;
    const auto avoided = [&avoid](const Point& p) { return std::find(avoid.begin(), avoid.end(), p) != avoid.end(); };
    if (avoided(to))
        return std::nullopt;
    // Walk back from the target, so that each cell learns the step that leads one cell closer to it.
    const int32_t width = m_maze->getWidth();
    std::vector<std::optional<Direction>> towards(static_cast<size_t>(width * m_maze->getHeight()));
    // Cells are numbered row by row: in a grid 10 wide, cell (3, 2) is slot 23.
    auto slot = [width](const Point& p) { return static_cast<size_t>(p.y * width + p.x); };
    std::deque<Point> open { to };
    // A filled slot means visited. None marks the target so that the search does not enter it
    // again, and it is never returned.
    towards[slot(to)] = Direction::None;
    while (!open.empty()) {
        const Point cell = open.front();
        open.pop_front();
        for (const Direction d : kDirections) {
            // The cell from which step d leads here: for cell (3, 2) and a step of (1, 0) it is
            // (2, 2). The edge is then tested in the direction of the walk.
            const Point before { cell.x - directionStep(d).x, cell.y - directionStep(d).y };
            if (!m_maze->isInside(before) || towards[slot(before)] || !m_maze->isPassable(before, cell))
                continue;
            // The starting cell may itself be on the avoid list, since the walker already stands
            // there.
            if (before != from && avoided(before))
                continue;
            towards[slot(before)] = d;
            // Cells are taken in order of distance from the target, so the first step found for
            // the start belongs to a shortest walk.
            if (before == from)
                return d;
            open.push_back(before);
        }
    }
    return std::nullopt;
}

int32_t arrowKey(Direction direction)
{
    // In order of direction index, the virtual keys for up, right, down and left.
    constexpr std::array<int32_t, 4> kKeys { 38, 39, 40, 37 };
    // The mask keeps the index within the four entries: 4 wraps to 0.
    return kKeys[static_cast<size_t>(directionIndex(direction) & 3)];
}

} // namespace e2e
