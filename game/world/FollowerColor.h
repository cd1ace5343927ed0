#pragma once
// The colours a follower, its cage and home and the colour devices come in, and none. Level files keep a
// colour as its name; the name, value and picture tables keep the four in this order with none after them.

#include <cstdint>

namespace game {

enum class FollowerColor : int32_t {
    Green = 0,
    Blue = 1,
    Purple = 2,
    Yellow = 3,
    None = 4,
};

// The four colours in table order, for loops and tables of four.
constexpr FollowerColor kFollowerColors[]
    = { FollowerColor::Green, FollowerColor::Blue, FollowerColor::Purple, FollowerColor::Yellow };

// True for the four colours, false for none.
constexpr bool isFollowerColor(FollowerColor color)
{
    return color >= FollowerColor::Green && color <= FollowerColor::Yellow;
}

// The place of a colour in a table of the four (and none after them).
constexpr int32_t followerColorIndex(FollowerColor color)
{
    return static_cast<int32_t>(color);
}

// The colour after this one in table order, none after the four and the first after none.
constexpr FollowerColor followingColor(FollowerColor color)
{
    return static_cast<FollowerColor>((followerColorIndex(color) + 1) % 5);
}

} // namespace game
