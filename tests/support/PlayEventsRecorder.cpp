/*
 * Turns play callbacks into text lines in events, and builds mazes from character drawings.
 * Callbacks that name an object go through noteObject, which also keeps the pointer, so a test can
 * check both the wording and the identity. RoomLevel joins the two halves: it draws its maze, then
 * makes its recorder the play events its objects report to. Drawing and mark lookup share one
 * layout, in which cell (x, y) sits at column 2x+1 of row 2y+1.
 */
#include "support/PlayEventsRecorder.h"

#include <algorithm>

#include "game/creatures/HeroWimbit.h"
#include "game/world/GridObject.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Maze.h"

namespace test {

std::string PlayEventsRecorder::at(const engine::Vec2& point)
{
    // The cast drops the fraction, so a point at (30.9, 40.2) reads "30,40" and tests need not
    // match float digits.
    return std::to_string(static_cast<int32_t>(point.x)) + "," + std::to_string(static_cast<int32_t>(point.y));
}

void PlayEventsRecorder::noteObject(const std::string& event, game::GridObject* object)
{
    // A null object is kept as well, so named() has one entry for each noteObject call; its line
    // then ends in "none".
    m_named.push_back(object);
    note(event + " " + (object ? object->getClassRecord().name : "none"));
}

void PlayEventsRecorder::onJewelPickup(int32_t points, const engine::Vec2& point)
{
    note("jewel " + std::to_string(points) + " at " + at(point));
}

void PlayEventsRecorder::onLetterPickup(game::GridObject* letter) { noteObject("letter", letter); }

void PlayEventsRecorder::startAutoSort(game::GridObject* sorter) { noteObject("startAutoSort", sorter); }

void PlayEventsRecorder::showCounterSplat(int32_t done, int32_t needed, const engine::Vec2& point)
{
    note("counterSplat " + std::to_string(done) + "/" + std::to_string(needed) + " at " + at(point));
}

void PlayEventsRecorder::awardChainBonusAtCell(const engine::Point& cell)
{
    note("chainBonus at " + std::to_string(cell.x) + "," + std::to_string(cell.y));
}

void PlayEventsRecorder::onMonsterZapped(game::GridObject* monster) { noteObject("monsterZapped", monster); }

void PlayEventsRecorder::onMonsterBombed(game::GridObject* monster) { noteObject("monsterBombed", monster); }

void PlayEventsRecorder::explodeBomb(game::GridObject* bomb) { noteObject("explodeBomb", bomb); }

void PlayEventsRecorder::breakChainAt(game::GridObject* follower) { noteObject("breakChainAt", follower); }

void PlayEventsRecorder::refreshChainColors()
{
    note("refreshChainColors");
    // The hero is optional: without one the request is only recorded.
    if (hero)
        hero->recomputeChainColors();
}

void PlayEventsRecorder::shakeScreen(float seconds, float amplitude)
{
    // std::to_string prints floats with six decimals, so 0.5 and 2 give "shake 0.500000 2.000000".
    note("shake " + std::to_string(seconds) + " " + std::to_string(amplitude));
}

int PlayEventsRecorder::count(const std::string& event) const
{
    // Whole lines are compared: "jewel" does not count "jewel 100 at 30,40".
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

RoomLevel::RoomLevel(const std::vector<std::string>& rows)
    : m_rows(rows)
{
    // As the play and the editor do, so that the room reads every element of a level file.
    game::registerGridObjectReaders();
    setMaze(new game::Maze);
    drawMaze(*getMaze(), rows);
    setPlayEvents(&events);
}

// Objects are cleared while the events member still exists; by the time the base destructor runs
// it has been destroyed.
RoomLevel::~RoomLevel() { clearObjects(); }

void RoomLevel::addObject(game::GridObject* object)
{
    if (!object)
        return;
    Level::addObject(object);
    // The view is attached after the object has joined the level, and the null stands for no
    // screen.
    object->attachGameView(nullptr);
}

engine::Point RoomLevel::cellOf(char mark) const { return markedCell(m_rows, mark); }

namespace {

game::EdgeType edgeOf(char mark, char wall, char oneWay)
{
    if (mark == wall)
        return game::EdgeType::Wall;
    // A secret wall uses the same letter in both directions, while the wall and one-way marks
    // depend on which edge is read.
    if (mark == 's')
        return game::EdgeType::Secret;
    // Any other character means open, including a one-way mark of the wrong direction, such as 'v'
    // between two cells side by side.
    return mark == oneWay ? game::EdgeType::OneWay : game::EdgeType::Open;
}

} // namespace

void drawMaze(game::Maze& maze, const std::vector<std::string>& rows)
{
    // Borders make each side 2n+1 characters, and the integer division drops the odd one: "+-+-+"
    // has 5 characters, so the width is 2. The drawing needs at least one row.
    const int32_t width = static_cast<int32_t>(rows.front().size() / 2);
    const int32_t height = static_cast<int32_t>(rows.size() / 2);
    maze.init(width, height, 47, engine::Point { 6, 6 });
    for (int32_t y = 0; y < height; ++y) {
        const std::string& row = rows[static_cast<size_t>(2 * y + 1)];
        for (int32_t x = 0; x < width; ++x) {
            const engine::Point cell { x, y };
            // Only edges between two cells are read, so the last column has no east edge to set
            // and the last row no south edge.
            if (x + 1 < width)
                maze.getVEdge(cell).setType(edgeOf(row[static_cast<size_t>(2 * x + 2)], '|', '>'));
            if (y + 1 < height) {
                const char south = rows[static_cast<size_t>(2 * y + 2)][static_cast<size_t>(2 * x + 1)];
                maze.getHEdge(cell).setType(edgeOf(south, '-', 'v'));
            }
        }
    }
}

// A room of 2 by 1 gives "+-+-+", "|. .|", "+-+-+". The last cell in a row closes with a wall, and
// the last row is followed by the border instead of the open inner line.
std::vector<std::string> openRoom(int32_t width, int32_t height)
{
    std::string border = "+";
    std::string inner = "+";
    std::string cells = "|";
    for (int32_t x = 0; x < width; ++x) {
        border += "-+";
        inner += " +";
        cells += x + 1 < width ? ". " : ".|";
    }
    std::vector<std::string> rows { border };
    for (int32_t y = 0; y < height; ++y) {
        rows.push_back(cells);
        rows.push_back(y + 1 < height ? inner : border);
    }
    return rows;
}

engine::Point markedCell(const std::vector<std::string>& rows, char mark)
{
    // Stepping by two visits cells alone, so a mark such as 's' or 'v' on an edge is not mistaken
    // for a cell. The first match in reading order wins: row 3, column 5 is cell (2, 1).
    for (size_t y = 1; y < rows.size(); y += 2) {
        for (size_t x = 1; x < rows[y].size(); x += 2) {
            if (rows[y][x] == mark)
                return engine::Point { static_cast<int32_t>(x / 2), static_cast<int32_t>(y / 2) };
        }
    }
    return engine::Point { -1, -1 };
}

} // namespace test
