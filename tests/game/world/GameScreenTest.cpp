/*
 * Checks the game screen's layer tree, its command handling, its debug drawing and its layout
 * loading. Each test gets a new screen from the fixture and drives it through the public calls,
 * then reads the result from the child lists, the captured log or a small recorder. Commands enter
 * through onCommand or through an action fired on the loaded layout, and both ways end at
 * actionSignal, where a connected receiver notes them. Log checks first empty the captured log, so
 * that they see only the lines of the step under test.
 */
#include "game/world/GameScreen.h"

#include <fstream>
#include <gtest/gtest.h>

#include "WorldFiles.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "support/RecordingRenderContext.h"

namespace {

using engine::Container;
using engine::Image;
using engine::Ref;
using game::GameScreen;

class GameScreenTest : public test::WorldFilesTest {
protected:
    // The bitmap is a 4 by 4 dummy, since these tests look only at position and parentage. The
    // returned Ref is the sprite's sole owner until a layer takes it, which the reference count
    // check on refused sprites relies on.
    Ref<Image> sprite(float x, float y)
    {
        Ref<engine::Bitmap> bitmap = app.createImage(4, 4);
        Ref<Image> image = new Image(bitmap.get());
        image->setPositionXY(x, y);
        return image;
    }

    void onAction(const std::string& action) { actions.push_back(action); }

    Ref<GameScreen> screen = new GameScreen();
    std::vector<std::string> actions;
};

struct Receiver : engine::SignalReceiver {
    void onAction(const std::string& action) { actions.push_back(action); }
    std::vector<std::string> actions;
};

// Records how often it is drawn and how deep the state stack is at that moment.
struct Probe : game::DebugDrawable {
    void drawDebug(engine::RenderContext& context) override
    {
        ++draws;
        depth = context.stateDepth();
        // The alpha is left changed on purpose: if the screen did not restore the state around
        // debug items, the 0.25 would still be set after draw returns.
        context.setAlpha(0.25f);
    }
    int draws = 0;
    size_t depth = 0;
};

TEST_F(GameScreenTest, BuildsFourteenNamedLayersInOrderWithTheSortLayerInLayerFive)
{
    EXPECT_EQ(screen->getName(), "GameScreen");
    Container* world = screen->getWorld();
    ASSERT_EQ(world->getParent(), screen.get());
    ASSERT_EQ(world->getChildCount(), 14u);
    // The numbers 0 to 13 serve both as layer values and as child indexes of the world, so a
    // layer's number fixes its drawing place among its siblings.
    for (int32_t i = 0; i < GameScreen::kLayerCount; ++i) {
        Container* layer = screen->getLayer(static_cast<game::ScreenLayer>(i));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(world->getChild(static_cast<size_t>(i)), layer);
        EXPECT_EQ(layer->getName(), "Layer " + std::to_string(i));
        // Layer 13, the debug layer, is the one that starts hidden.
        EXPECT_EQ(layer->isVisible(), i != static_cast<int32_t>(game::ScreenLayer::Debug));
    }
    // Sorted is no child of the world. Its value lies outside 0 to 13 and leads to a container
    // nested in layer 5, so sorted sprites draw at that layer's place.
    EXPECT_EQ(screen->getLayer(game::ScreenLayer::Sorted), screen->getSortLayer());
    EXPECT_EQ(screen->getSortLayer()->getName(), "SortLayer");
    EXPECT_EQ(screen->getSortLayer()->getParent(), screen->getLayer(game::ScreenLayer::SortHost));
}

TEST_F(GameScreenTest, EachNamedLayerIsTheNumberedLayerAtItsPlace)
{
    using game::ScreenLayer;
    // The names are spelled out so that renumbering a ScreenLayer value fails here, even though
    // the loop over plain numbers would still pass.
    const std::pair<ScreenLayer, const char*> cases[] = { { ScreenLayer::Layout, "Layer 0" },
        { ScreenLayer::Under, "Layer 1" }, { ScreenLayer::Background, "Layer 2" },
        { ScreenLayer::Voids, "Layer 3" }, { ScreenLayer::Floor, "Layer 4" },
        { ScreenLayer::SortHost, "Layer 5" }, { ScreenLayer::Above, "Layer 7" },
        { ScreenLayer::Effects, "Layer 8" }, { ScreenLayer::Hud, "Layer 9" },
        { ScreenLayer::Splats, "Layer 10" }, { ScreenLayer::Overlay, "Layer 11" },
        { ScreenLayer::Markers, "Layer 12" }, { ScreenLayer::Debug, "Layer 13" } };
    for (const auto& [layer, name] : cases) {
        Container* container = screen->getLayer(layer);
        ASSERT_NE(container, nullptr) << name;
        EXPECT_EQ(container->getName(), name);
    }
}

TEST_F(GameScreenTest, AddsByLayerNumberAndRefusesUndefinedNumbers)
{
    Ref<Image> onSeven = sprite(0.0f, 0.0f);
    Ref<Image> sorted = sprite(0.0f, 50.0f);
    Ref<Image> sortedHigher = sprite(0.0f, 10.0f);
    screen->addToLayer(game::ScreenLayer::Above, onSeven.get());
    screen->addToLayer(game::ScreenLayer::Sorted, sorted.get());
    // Added second but with the smaller y, 10 against 50, so it has to end up at index 0: the sort
    // layer orders by y and not by time of adding.
    screen->addToLayer(game::ScreenLayer::Sorted, sortedHigher.get());
    EXPECT_EQ(onSeven->getParent(), screen->getLayer(game::ScreenLayer::Above));
    EXPECT_EQ(screen->getSortLayer()->getChild(0), sortedHigher.get());

    // These are one below the first layer, one past the last, and two larger numbers that name no
    // layer either.
    for (int32_t number : { -1, 14, 16, 1000 }) {
        Ref<Image> stray = sprite(0.0f, 0.0f);
        app.takeLog();
        EXPECT_EQ(screen->getLayer(static_cast<game::ScreenLayer>(number)), nullptr);
        screen->addToLayer(static_cast<game::ScreenLayer>(number), stray.get());
        EXPECT_EQ(stray->getParent(), nullptr) << number;
        // A count of 1 is the local Ref alone, so the refused add has kept no reference to the
        // sprite.
        EXPECT_EQ(stray->refCount(), 1);
        EXPECT_TRUE(app.logContains("GameScreen: no layer " + std::to_string(number))) << number;
    }
}

TEST_F(GameScreenTest, ResortSpriteMovesASpriteInTheSortLayer)
{
    Ref<Image> a = sprite(0.0f, 10.0f);
    Ref<Image> b = sprite(0.0f, 50.0f);
    screen->addToLayer(game::ScreenLayer::Sorted, a.get());
    screen->addToLayer(game::ScreenLayer::Sorted, b.get());
    // Moves a from y 10 to y 90, past b at 50. The test then asks for the new order explicitly
    // through resortSprite, which must bring a from index 0 to index 1.
    a->setPositionXY(0.0f, 90.0f);
    screen->resortSprite(a.get());
    EXPECT_EQ(screen->getSortLayer()->getChild(1), a.get());
}

TEST_F(GameScreenTest, WorldOffsetMovesTheWorld)
{
    screen->setWorldOffset({ 3.0f, -2.0f });
    EXPECT_FLOAT_EQ(screen->getWorld()->getX(), 3.0f);
    EXPECT_FLOAT_EQ(screen->getWorld()->getY(), -2.0f);
    // The offset is absolute. Were it added to the earlier one, x would stay at 3 here instead of
    // returning to 0.
    screen->setWorldOffset({ 0.0f, 0.0f });
    EXPECT_FLOAT_EQ(screen->getWorld()->getX(), 0.0f);
}

TEST_F(GameScreenTest, DebugCommandsActAndReachTheGame)
{
    Receiver game;
    screen->actionSignal.connect(&game, &Receiver::onAction);
    screen->onCommand("toggleDebugLayer");
    EXPECT_TRUE(screen->isDebugLayerVisible());
    screen->onCommand("toggleDebugLayer");
    EXPECT_FALSE(screen->isDebugLayerVisible());
    app.takeLog();
    // The dump goes to the log and reaches nested containers too: the sort layer sits below the
    // screen, the world and layer 5.
    screen->onCommand("dumpTree");
    EXPECT_TRUE(app.logContains("name=\"GameScreen\""));
    EXPECT_TRUE(app.logContains("name=\"SortLayer\""));
    screen->onCommand("pause");
    // Commands the screen carries out itself are still passed on, once each and in order, so a
    // listener sees both toggles as well as pause.
    EXPECT_EQ(game.actions, (std::vector<std::string> { "toggleDebugLayer", "toggleDebugLayer", "dumpTree",
                                "pause" }));
}

TEST_F(GameScreenTest, DebugItemsDrawOnlyWhileTheDebugLayerIsVisible)
{
    Probe first;
    Probe second;
    screen->addDebugItem(&first);
    screen->addDebugItem(&second);
    // Adding the same item again must not register it twice; the check for a single draw below
    // depends on that.
    screen->addDebugItem(&first);
    test::RecordingRenderContext context;
    screen->draw(context);
    EXPECT_EQ(first.draws, 0);
    screen->onCommand("toggleDebugLayer");
    // Taken outside draw, as the base for two checks: items run exactly one saved state deeper,
    // and the stack is back at this depth afterwards.
    const size_t depth = context.stateDepth();
    screen->draw(context);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(second.draws, 1);
    EXPECT_EQ(first.depth, depth + 1);
    EXPECT_EQ(context.stateDepth(), depth);
    EXPECT_FLOAT_EQ(context.getAlpha(), 1.0f);
    screen->removeDebugItem(&first);
    screen->draw(context);
    EXPECT_EQ(first.draws, 1);
    // The second item goes on from 1 to 2 while the removed one stays at 1, so removal takes out
    // just the item given.
    EXPECT_EQ(second.draws, 2);
}

TEST_F(GameScreenTest, LoadLayoutReplacesLayerZeroAndRoutesItsActions)
{
    engine::ScreenLayoutLoader::install();
    const std::string path = writeFile("gameLayout.xml",
        "<screen>\n"
        "  <keyAction key=\"68\" action=\"toggleDebugLayer\"/>\n"
        "</screen>\n");
    Ref<Image> sorted = sprite(0.0f, 0.0f);
    // Placed before the load to show that loading a layout also clears the sort layer and detaches
    // what was in it.
    screen->addToLayer(game::ScreenLayer::Sorted, sorted.get());
    Receiver game;
    screen->actionSignal.connect(&game, &Receiver::onAction);

    EXPECT_TRUE(screen->loadLayout(path));
    EXPECT_EQ(screen->getSortLayer()->getChildCount(), 0u);
    EXPECT_EQ(sorted->getParent(), nullptr);
    ASSERT_NE(screen->getLayout(), nullptr);
    EXPECT_EQ(screen->getLayer(game::ScreenLayer::Layout)->getChildCount(), 1u);
    EXPECT_EQ(screen->getLayout()->getParent(), screen->getLayer(game::ScreenLayer::Layout));
    // The action takes the whole path from layout to screen to game. The receiver must get it
    // once, although the screen also acts on it.
    screen->getLayout()->fireAction("toggleDebugLayer");
    EXPECT_TRUE(screen->isDebugLayerVisible());
    EXPECT_EQ(game.actions, (std::vector<std::string> { "toggleDebugLayer" }));

    // This Ref keeps the replaced layout alive, so the test can still look at its parent and fire
    // an action on it.
    Ref<engine::TransitionScreen> first = screen->getLayout();
    // A file that cannot be parsed makes the call return false, yet the old layout is gone all the
    // same and a different, working one stands in layer 0.
    EXPECT_FALSE(screen->loadLayout(writeFile("broken.xml", "<screen><image")));
    EXPECT_NE(screen->getLayout(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(screen->getLayer(game::ScreenLayer::Layout)->getChildCount(), 1u);
    screen->getLayout()->fireAction("again");
    EXPECT_EQ(game.actions.back(), "again");
    // The replaced layout must be disconnected: its action may no longer reach the game, so the
    // last one received stays the same.
    first->fireAction("stale");
    EXPECT_EQ(game.actions.back(), "again");
}

} // namespace
