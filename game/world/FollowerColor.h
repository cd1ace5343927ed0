#pragma once
// The colours a follower, its cage and home and the colour devices come in, and none, with one row each:
// the name level files keep the colour as (read capitalised or not) and the tint it is drawn in. The
// picture tables keep the four in this order with none after them.

#include <array>
#include <cstdint>
#include <iterator>

namespace game {

enum class FollowerColor : int32_t {
    Green = 0,
    Blue = 1,
    Purple = 2,
    Yellow = 3,
    None = 4,
};

struct FollowerColorRow {
    FollowerColor color;
    // As level files write it; the reader takes it in lower case too.
    const char* name;
    const char* lowerName;
    uint8_t tint[3];
};

// In the enum's order, none last.
inline constexpr FollowerColorRow kFollowerColorRows[] = {
    { FollowerColor::Green, "Green", "green", { 42, 195, 36 } },
    { FollowerColor::Blue, "Blue", "blue", { 76, 153, 245 } },
    { FollowerColor::Purple, "Purple", "purple", { 233, 105, 8 } },
    { FollowerColor::Yellow, "Yellow", "yellow", { 245, 245, 132 } },
    { FollowerColor::None, "None", "none", { 255, 255, 255 } },
};

// The rows of the four colours and none.
inline constexpr int32_t kFollowerColorRowCount = static_cast<int32_t>(std::size(kFollowerColorRows));
inline constexpr int32_t kFollowerColorCount = kFollowerColorRowCount - 1;

constexpr bool followerColorRowsInOrder()
{
    for (int32_t i = 0; i < kFollowerColorRowCount; ++i)
        if (static_cast<int32_t>(kFollowerColorRows[i].color) != i)
            return false;
    return kFollowerColorRows[kFollowerColorCount].color == FollowerColor::None;
}
static_assert(followerColorRowsInOrder());

// The four colours in table order, for loops and tables of four.
inline constexpr std::array<FollowerColor, kFollowerColorCount> kFollowerColors = [] {
    std::array<FollowerColor, kFollowerColorCount> colors {};
    for (int32_t i = 0; i < kFollowerColorCount; ++i)
        colors[static_cast<size_t>(i)] = kFollowerColorRows[i].color;
    return colors;
}();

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
    return static_cast<FollowerColor>((followerColorIndex(color) + 1) % kFollowerColorRowCount);
}

} // namespace game
