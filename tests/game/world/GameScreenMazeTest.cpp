#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;
namespace EdgeType = game::EdgeType;
using game::GameScreen;

// A world theme of tiny blank pictures (sized by the names the test application reads).
class GameScreenMazeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "filledTile", "vWallSegment", "hWallSegment", "oneWayEast", "oneWayWest",
                 "oneWaySouth", "oneWayNorth", "wallPost", "wallPostShort" })
            theme->addImage(name, std::string(name) + "_4x4.png", 1);
        screen->setTheme(theme.get());
        screen->setMaze(maze.get());
    }

    void init(int32_t w, int32_t h, int32_t fill, int32_t hFill = -1)
    {
        maze->init(w, h, 8, { 0, 0 });
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < h; ++y) {
                maze->setEdgeType({ x, y }, { x + 1, y }, x + 1 < w ? fill : EdgeType::Open);
                maze->setEdgeType({ x, y }, { x, y + 1 }, y + 1 < h ? (hFill < 0 ? fill : hFill) : EdgeType::Open);
            }
    }

    size_t spritesOf(int32_t layer, const char* image) const
    {
        engine::Container* container = screen->getLayer(layer);
        engine::Bitmap* bitmap = theme->getImage(image);
        size_t count = 0;
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            auto* sprite = dynamic_cast<engine::Image*>(container->getChild(i));
            if (sprite && sprite->getBitmap() == bitmap)
                ++count;
        }
        return count;
    }

    test::UiTestApp app;
    Ref<GameScreen> screen = new GameScreen();
    Ref<game::GameTheme> theme = new game::GameTheme();
    Ref<game::Maze> maze = new game::Maze();
};

TEST_F(GameScreenMazeTest, AnOpenTwoByTwoMazeGetsBordersInnerWallsAndPosts)
{
    init(2, 2, EdgeType::Wall, EdgeType::Open);
    screen->renderMaze(nullptr);
    // Top and left borders in layer 2 and the sort layer, right and bottom borders and the inner walls in
    // the sort layer only.
    EXPECT_EQ(spritesOf(2, "hWallSegment"), 2u);
    EXPECT_EQ(spritesOf(2, "vWallSegment"), 2u);
    EXPECT_EQ(spritesOf(15, "hWallSegment"), 2u + 2u);
    EXPECT_EQ(spritesOf(15, "vWallSegment"), 2u + 2u + 2u);
    EXPECT_EQ(spritesOf(15, "wallPost"), 9u);
    EXPECT_EQ(spritesOf(15, "wallPostShort"), 0u);
    EXPECT_EQ(screen->getLayer(2)->getChildCount(), 5u);
}

TEST_F(GameScreenMazeTest, OpenInnerCornerGetsTheShortPostAndOneWayEdgesDrawNoSprite)
{
    init(2, 2, EdgeType::Open);
    screen->renderMaze(nullptr);
    EXPECT_EQ(spritesOf(15, "wallPostShort"), 1u);
    EXPECT_EQ(spritesOf(15, "wallPost"), 8u);

    init(2, 2, EdgeType::OneWay);
    screen->renderMaze(nullptr);
    // The previous render's sprites leave at the next update.
    engine::FrameEvent event;
    screen->update(event);
    EXPECT_EQ(spritesOf(15, "wallPostShort"), 0u);
    EXPECT_EQ(spritesOf(15, "wallPost"), 9u);
    EXPECT_EQ(spritesOf(15, "vWallSegment"), 4u);
    EXPECT_EQ(spritesOf(15, "hWallSegment"), 4u);
}

TEST_F(GameScreenMazeTest, AOneByOneMazeIsOneBlockWithTopAndLeftBordersInLayerTwoOnly)
{
    init(1, 1, EdgeType::Open);
    screen->renderMaze(nullptr);
    EXPECT_EQ(spritesOf(2, "hWallSegment"), 1u);
    EXPECT_EQ(spritesOf(2, "vWallSegment"), 1u);
    EXPECT_EQ(spritesOf(15, "hWallSegment"), 0u);
    EXPECT_EQ(spritesOf(15, "vWallSegment"), 0u);
    EXPECT_EQ(spritesOf(15, "wallPost"), 4u);
    // One block sprite and the four posts.
    EXPECT_EQ(screen->getSortLayer()->getChildCount(), 5u);
}

} // namespace
