#pragma once
// The four ways across the maze, in the maze's order (north, east, south, west), and none. Level files and
// the level generator keep a direction as its number in that order; the code names it.

#include <cstdint>

#include "engine/core/Geometry.h"

namespace game {

enum class Direction : int32_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    None = 4,
};

// The four headings in the maze's order, for loops and tables of four.
constexpr Direction kDirections[] = { Direction::North, Direction::East, Direction::South, Direction::West };

// The number level files and the level generator keep for the direction.
constexpr int32_t directionNumber(Direction direction)
{
    return static_cast<int32_t>(direction);
}

// The direction a kept number stands for, the number wrapped onto the four headings.
constexpr Direction directionOfNumber(int32_t number)
{
    const int32_t heading = number % 4;
    return static_cast<Direction>(heading < 0 ? heading + 4 : heading);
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
    return isHeading(direction) ? kDirections[(directionIndex(direction) + 2) % 4] : Direction::None;
}

// The heading a quarter turn clockwise; none stays none.
constexpr Direction turnedClockwise(Direction direction)
{
    return isHeading(direction) ? kDirections[(directionIndex(direction) + 1) % 4] : Direction::None;
}

// The cell step of a heading; none steps nowhere.
constexpr engine::Point directionStep(Direction direction)
{
    switch (direction) {
    case Direction::North:
        return { 0, -1 };
    case Direction::East:
        return { 1, 0 };
    case Direction::South:
        return { 0, 1 };
    case Direction::West:
        return { -1, 0 };
    default:
        return { 0, 0 };
    }
}

} // namespace game
