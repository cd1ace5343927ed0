#pragma once
// The four ways across the maze, in the maze's order (north, east, south, west), and none. Level files and
// the level generator keep a direction as its number in that order; the code names it.

#include <array>
#include <cstdint>
#include <iterator>

#include "engine/core/Geometry.h"

namespace game {

enum class Direction : int32_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    None = 4,
};

struct DirectionRow {
    Direction direction;
    const char* name;
    // The cell step of the heading; none steps nowhere.
    int32_t dx, dy;
};

// In the enum's order, none last.
inline constexpr DirectionRow kDirectionRows[] = {
    { Direction::North, "North", 0, -1 },
    { Direction::East, "East", 1, 0 },
    { Direction::South, "South", 0, 1 },
    { Direction::West, "West", -1, 0 },
    { Direction::None, "None", 0, 0 },
};

// The rows of the four headings and none.
inline constexpr int32_t kDirectionRowCount = static_cast<int32_t>(std::size(kDirectionRows));
inline constexpr int32_t kHeadingCount = kDirectionRowCount - 1;

constexpr bool directionRowsInOrder()
{
    for (int32_t i = 0; i < kDirectionRowCount; ++i)
        if (static_cast<int32_t>(kDirectionRows[i].direction) != i)
            return false;
    return kDirectionRows[kHeadingCount].direction == Direction::None;
}
static_assert(directionRowsInOrder());

// The four headings in the maze's order, for loops and tables of four.
inline constexpr std::array<Direction, kHeadingCount> kDirections = [] {
    std::array<Direction, kHeadingCount> directions {};
    for (int32_t i = 0; i < kHeadingCount; ++i)
        directions[static_cast<size_t>(i)] = kDirectionRows[i].direction;
    return directions;
}();

// The number level files and the level generator keep for the direction.
constexpr int32_t directionNumber(Direction direction)
{
    return static_cast<int32_t>(direction);
}

// The direction a kept number stands for, the number wrapped onto the four headings.
constexpr Direction directionOfNumber(int32_t number)
{
    const int32_t heading = number % kHeadingCount;
    return static_cast<Direction>(heading < 0 ? heading + kHeadingCount : heading);
}

// True for the four headings, false for none.
constexpr bool isHeading(Direction direction)
{
    return direction >= Direction::North && direction <= Direction::West;
}

// The place of a direction in a table of the four headings (and none after them).
constexpr int32_t directionIndex(Direction direction)
{
    return static_cast<int32_t>(direction);
}

// The bit of a heading in a set of the four.
constexpr uint32_t directionBit(Direction direction)
{
    return 1u << directionIndex(direction);
}

// The heading back the way it came; none stays none.
constexpr Direction opposite(Direction direction)
{
    return isHeading(direction) ? kDirections[(directionIndex(direction) + kHeadingCount / 2) % kHeadingCount] : Direction::None;
}

// The heading a quarter turn clockwise; none stays none.
constexpr Direction turnedClockwise(Direction direction)
{
    return isHeading(direction) ? kDirections[(directionIndex(direction) + 1) % kHeadingCount] : Direction::None;
}

// The cell step of a heading; none steps nowhere.
constexpr engine::Point directionStep(Direction direction)
{
    if (!isHeading(direction))
        return { 0, 0 };
    const DirectionRow& row = kDirectionRows[directionIndex(direction)];
    return { row.dx, row.dy };
}

} // namespace game
