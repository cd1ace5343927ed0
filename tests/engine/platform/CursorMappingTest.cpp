#include <gtest/gtest.h>

#include "engine/os/Desktop.h"

namespace {

TEST(CursorMapping, LogicalPointsLandOnTheirPixelsInTheWindow)
{
    const struct {
        int32_t windowWidth, windowHeight;
        int32_t x, y;
        int32_t expectedX, expectedY;
    } cases[] = {
        // The window is the picture.
        { 640, 480, 0, 0, 0, 0 },
        { 640, 480, 320, 240, 320, 240 },
        { 640, 480, 639, 479, 639, 479 },
        // Twice the size: the centre of the 2x2 block.
        { 1280, 960, 0, 0, 1, 1 },
        { 1280, 960, 320, 240, 641, 481 },
        // A wide screen: 1.5 times, with 240 px bars left and right.
        { 1440, 720, 0, 0, 240, 0 },
        { 1440, 720, 320, 240, 720, 360 },
        { 1440, 720, 639, 479, 1199, 719 },
        // A tall window: bars above and below.
        { 640, 680, 320, 0, 320, 100 },
        // No window size to go by: the point as it is.
        { 0, 0, 17, 23, 17, 23 },
    };
    for (const auto& c : cases) {
        const os::WindowPoint point = os::logicalToWindow(c.x, c.y, 640, 480, c.windowWidth, c.windowHeight);
        EXPECT_EQ(point.x, c.expectedX)
            << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
        EXPECT_EQ(point.y, c.expectedY)
            << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
    }
}

} // namespace
