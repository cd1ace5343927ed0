/*
 * Checks the direction helpers against fixed tables, so that turns, cell steps, indices, bits and
 * kept numbers agree with one another. The headings run clockwise from north at 0 to west at 3,
 * and None keeps the number 4 but turns into itself and steps nowhere.
 */
#include "game/world/Direction.h"

#include <gtest/gtest.h>

namespace {

using game::Direction;

// Each heading with the one back the way it came, the one a quarter turn clockwise, its cell step and the
// number level files keep for it.
struct HeadingCase {
    Direction heading;
    Direction back;
    Direction clockwise;
    engine::Point step;
    int32_t number;
};

TEST(Direction, EachHeadingTurnsStepsAndKeepsItsNumber)
{
    const HeadingCase cases[] = {
        { Direction::North, Direction::South, Direction::East, { 0, -1 }, 0 },
        { Direction::East, Direction::West, Direction::South, { 1, 0 }, 1 },
        { Direction::South, Direction::North, Direction::West, { 0, 1 }, 2 },
        { Direction::West, Direction::East, Direction::North, { -1, 0 }, 3 },
        { Direction::None, Direction::None, Direction::None, { 0, 0 }, 4 },
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(game::opposite(c.heading), c.back);
        EXPECT_EQ(game::turnedClockwise(c.heading), c.clockwise);
        EXPECT_EQ(game::directionStep(c.heading), c.step);
        EXPECT_EQ(game::directionNumber(c.heading), c.number);
        EXPECT_EQ(game::isHeading(c.heading), c.heading != Direction::None);
    }
}

TEST(Direction, TheFourHeadingsComeInTheMazesOrderEachWithItsOwnBit)
{
    // Collects the bits met so far: a heading that shared a bit with an earlier one fails inside
    // the loop, and the final 0xF shows the four use exactly the lowest bits.
    uint32_t bits = 0;
    int32_t index = 0;
    for (const Direction heading : game::kDirections) {
        EXPECT_EQ(game::directionIndex(heading), index++);
        EXPECT_EQ(bits & game::directionBit(heading), 0u);
        bits |= game::directionBit(heading);
    }
    EXPECT_EQ(bits, 0xFu);
}

TEST(Direction, AKeptNumberWrapsOntoTheFourHeadings)
{
    // Wrapping is a modulo by four that stays non-negative: -5 is -8 + 3 and gives West. INT32_MIN
    // divides by four, and INT32_MAX leaves 3.
    const struct {
        int32_t number;
        Direction heading;
    } cases[] = { { 0, Direction::North }, { 3, Direction::West }, { 4, Direction::North },
        { 6, Direction::South }, { -1, Direction::West }, { -5, Direction::West },
        { INT32_MIN, Direction::North }, { INT32_MAX, Direction::West } };
    for (const auto& c : cases)
        EXPECT_EQ(game::directionOfNumber(c.number), c.heading) << c.number;
}

} // namespace
