/*
 * Drives PlayingState::steerWithMouse with chosen mouse offsets and checks the held directions,
 * the cursor moves and the look of the on-screen arrows. Offsets are measured from the point (320,
 * 240), which the fixture adds in and takes off again. The fixture stands a hero in an open room
 * and hides the system cursor; a test then sets a heading or an option, steers one frame and reads
 * the results from the controller and the kit's app.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/os/VirtualKeys.h"
#include "game/play/PlayStates.h"
#include "support/PlayKit.h"

namespace {

using engine::Point;
using game::Direction;
using test::PlayKit;

// There are no inner walls and H is the middle cell, so the hero can set off in all four
// directions from it.
const std::vector<std::string> kRoom = {
    "+-+-+-+",
    "|. . .|",
    "+ + + +",
    "|. H .|",
    "+ + + +",
    "|. . .|",
    "+-+-+-+",
};

constexpr Direction N = Direction::North;
constexpr Direction E = Direction::East;
constexpr Direction S = Direction::South;
constexpr Direction W = Direction::West;
constexpr Direction None = Direction::None;

class MouseSteering : public ::testing::Test {
protected:
    MouseSteering()
        : kit(kRoom)
    {
        game::Theme* theme = new game::Theme;
        for (const char* name : { "moveArrowNorth", "moveArrowSouth", "moveArrowEast", "moveArrowWest" })
            theme->addImage(name, std::string(name) + "_20x60.png", 1);
        play().setTheme(theme);
        play().spawnHero();
        hero()->spawn(&play(), kit.cellOf('H'));
        hero()->setState(hero()->getMoveState());
        // The state is not put into the controller's flow; the tests call its steering step
        // directly.
        state = new game::PlayingState(play());
        play().setSystemCursor(false);
    }

    game::PlayController& play() { return kit.controller(); }
    game::HeroWimbit* hero() { return play().getHero(); }

    // The hero sets off the given way (None: it stands).
    void head(Direction direction)
    {
        // Spawning again for each case drops the heading and the position the case before left
        // behind.
        hero()->spawn(&play(), kit.cellOf('H'));
        hero()->setState(hero()->getMoveState());
        play().setHeldDirections(
            direction == None ? std::vector<Direction> {} : std::vector<Direction> { direction });
        // The heading is not set directly: the hero takes it from the held directions when it
        // picks its next step, so they must be in place first.
        hero()->pickNextStep();
        ASSERT_EQ(hero()->getDirection(), direction);
    }

    void steer(const Point& offset, float dt)
    {
        kit.app.mouse = Point(320 + offset.x, 240 + offset.y);
        // Moves recorded by earlier frames are dropped, so a test sees just those of this one.
        kit.app.cursorMoves.clear();
        engine::FrameEvent frame;
        frame.elapsed = dt;
        state->steerWithMouse(frame);
    }

    Point cursorOffset() const { return Point(kit.app.mouse.x - 320, kit.app.mouse.y - 240); }

    // The kit is declared before the state and so outlives it: the state was built on the kit's
    // controller.
    PlayKit kit;
    engine::Ref<game::PlayingState> state;
};

TEST_F(MouseSteering, OffsetsBecomeHeldDirectionsArrowsAndAPullBack)
{
    // An arrow grows with the offset on its axis and is full at 80 px, where its alpha is 0.8. At
    // 50 px the scale is 50 / 80 = 0.625 and the alpha 0.625 * 0.8 = 0.5. The other scale stays 1.
    struct Arrow {
        float scaleX, scaleY, alpha;
    };
    // The pull-back is in whole pixels, with the fraction dropped: 80 / 28 = 2.86 takes 2 px and
    // leaves 78, while 55 / 28 = 1.96 takes 1 px and leaves 54. Along the heading, 20 px a second
    // for 0.1 s takes 2 px, but for 1/30 s gives 0.67 and is raised to 1.
    const struct {
        Point offset;
        Direction heading;
        float dt;
        std::vector<Direction> held;
        Point cursor; // after the pull-back, relative to the anchor
        Arrow north, south, east, west;
    } cases[] = {
        { { 0, 0 }, None, 1 / 30.0f, {}, { 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 1, 0 } },
        // 50 px on an axis is no direction yet, and nothing is pulled back.
        { { 50, -50 }, None, 1 / 30.0f, {}, { 50, -50 }, { 1, 0.625f, 0.5f }, { 1, 0, 0 },
            { 0.625f, 1, 0.5f }, { 0, 1, 0 } },
        // Pushing east while the hero stands: pulled back by 1/28 of the offset.
        { { 80, 0 }, None, 1 / 30.0f, { E }, { 78, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0.8f },
            { 0, 1, 0 } },
        // The hero goes the pushed way: 20 px a second, at least 1 px a frame.
        { { 80, 0 }, E, 1 / 30.0f, { E }, { 79, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0.8f }, { 0, 1, 0 } },
        { { 80, 0 }, E, 0.1f, { E }, { 78, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0.8f }, { 0, 1, 0 } },
        // Equal offsets: the vertical direction comes last and wins.
        { { 60, 60 }, None, 1 / 30.0f, { E, S }, { 58, 58 }, { 1, 0, 0 }, { 1, 0.75f, 0.6f },
            { 0.75f, 1, 0.6f }, { 0, 1, 0 } },
        // The larger offset comes last.
        { { -70, 55 }, None, 1 / 30.0f, { S, W }, { -68, 54 }, { 1, 0, 0 }, { 1, 0.6875f, 0.55f },
            { 0, 1, 0 }, { 0.875f, 1, 0.7f } },
        // The mouse cannot leave the square; the hero going north is pulled back a pixel, east by 1/28.
        { { 200, -300 }, N, 1 / 30.0f, { E, N }, { 78, -79 }, { 1, 1, 0.8f }, { 1, 0, 0 }, { 1, 1, 0.8f },
            { 0, 1, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << " heading "
                                        << game::directionName(c.heading) << " dt " << c.dt);
        head(c.heading);
        steer(c.offset, c.dt);
        EXPECT_EQ(play().getHeldDirections(), c.held);
        EXPECT_EQ(cursorOffset(), c.cursor);
        // The order here has to match game::kDirections, which the loop indexes with the same
        // number; the case table lists south before east.
        const Arrow expected[] = { c.north, c.east, c.south, c.west };
        for (int32_t i = 0; i < 4; ++i) {
            engine::Image* arrow = play().getSteerArrow(game::kDirections[i]);
            ASSERT_NE(arrow, nullptr);
            EXPECT_NEAR(arrow->getScale().x, expected[i].scaleX, 1e-5f) << "arrow " << i;
            EXPECT_NEAR(arrow->getScale().y, expected[i].scaleY, 1e-5f) << "arrow " << i;
            EXPECT_NEAR(arrow->getAlpha(), expected[i].alpha, 1e-5f) << "arrow " << i;
        }
        EXPECT_TRUE(play().getSteerCursor()->isVisible());
    }
}

TEST_F(MouseSteering, AnArrowKeyWinsOverTheMouse)
{
    // The offset (80, 80) alone would hold east and south. With the key down, north stays the one
    // held direction and the cursor goes back to the anchor in a single move.
    play().pressDirection(os::VK_UP);
    steer(Point(80, 80), 1 / 30.0f);
    EXPECT_EQ(play().getHeldDirections(), std::vector<Direction> { N });
    EXPECT_EQ(kit.app.cursorMoves, std::vector<Point> { Point(320, 240) });
    EXPECT_FALSE(play().getSteerCursor()->isVisible());
}

TEST_F(MouseSteering, WithoutHelperArrowsTheMouseStillSteersButNothingShows)
{
    kit.game.helperArrows = false;
    steer(Point(0, -70), 1 / 30.0f);
    EXPECT_EQ(play().getHeldDirections(), std::vector<Direction> { N });
    EXPECT_FALSE(play().getSteerCursor()->isVisible());
}

TEST_F(MouseSteering, SteeringSwitchedOffLeavesTheMouseAlone)
{
    // The same 70 px offset steers north in the test above, so the empty results come from the
    // switch alone.
    kit.game.mouseEnabled = false;
    steer(Point(0, -70), 1 / 30.0f);
    EXPECT_TRUE(play().getHeldDirections().empty());
    EXPECT_TRUE(kit.app.cursorMoves.empty());
    EXPECT_FALSE(play().getSteerCursor()->isVisible());
}

TEST_F(MouseSteering, TheSystemCursorComesBackAndTheArrowsAreBuiltOnce)
{
    EXPECT_FALSE(kit.app.cursorShown);
    engine::Container* first = play().getSteerCursor();
    // The fixture has already hidden the cursor once; hiding it again must keep the same
    // container, not stack a second one on the overlay.
    play().setSystemCursor(false);
    EXPECT_EQ(play().getSteerCursor(), first);
    EXPECT_EQ(first->getChildCount(), 4u);
    kit.run(1 / 30.0f);
    engine::Container* layer = kit.screen().getLayer(game::ScreenLayer::Overlay);
    int32_t cursors = 0;
    for (size_t i = 0; i < layer->getChildCount(); ++i)
        cursors += layer->getChild(i) == first ? 1 : 0;
    EXPECT_EQ(cursors, 1);
    play().setSystemCursor(true);
    EXPECT_EQ(play().getSteerCursor(), nullptr);
    EXPECT_EQ(play().getSteerArrow(Direction::North), nullptr);
    EXPECT_TRUE(kit.app.cursorShown);
}

} // namespace
