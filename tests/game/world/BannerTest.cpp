/*
 * Drives banners with hand-made frame events and checks the states they pass through, so time is
 * simulated. The popup tests call reset before show, step past the known key times and read back
 * state, scale, alpha and the Delete flag. The letter tests spell a text into tiles, show the
 * banner and then update the tiles directly, because each tile runs through its own delay and
 * growth.
 */
#include "game/world/LetterBanner.h"
#include "game/world/PopupBanner.h"

#include <gtest/gtest.h>

#include "support/UiTestApp.h"

namespace {

using engine::Ref;
using game::PopupBanner;

// Steps the component in equal frames. The half added before the cast rounds to the nearest frame
// count, so 0.15 s at 0.05 s gives 3 frames even if the float division lands just under 3.
void run(engine::Component& component, float seconds, float dt = 0.05f)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i)
        component.update(frame);
}

// The entry takes 0.2 s and grows from scale 0.3 to 1; the leave takes 0.5 s and fades alpha from
// 1 to 0. The run lengths in the popup tests depend on these two times.
Ref<PopupBanner> notice()
{
    Ref<PopupBanner> banner = new PopupBanner();
    banner->addEnterScaleKey(0.0f, 0.3f);
    banner->addEnterScaleKey(0.2f, 1.0f);
    banner->addLeaveAlphaKey(0.0f, 1.0f);
    banner->addLeaveAlphaKey(0.5f, 0.0f);
    return banner;
}

TEST(PopupBanner, StartsResetAndPosedAtItsFirstKeys)
{
    Ref<PopupBanner> banner = notice();
    EXPECT_EQ(banner->getState(), PopupBanner::Reset);
    banner->reset(false);
    EXPECT_FLOAT_EQ(banner->getScale().x, 0.3f);
    // Frames alone must not start the entry: without show the banner stays in Reset.
    run(*banner, 1.0f);
    EXPECT_EQ(banner->getState(), PopupBanner::Reset);
}

TEST(PopupBanner, WithoutKeysItIsShownAtTheFirstUpdate)
{
    Ref<PopupBanner> banner = new PopupBanner();
    banner->reset(false);
    banner->show();
    // With no keys the entry has no length, so a single frame completes it.
    run(*banner, 0.05f);
    EXPECT_EQ(banner->getState(), PopupBanner::Shown);
}

TEST(PopupBanner, HideDuringTheEntryLeavesAfterIt)
{
    Ref<PopupBanner> banner = notice();
    banner->reset(false);
    banner->show();
    run(*banner, 0.1f);
    // The entry is half done at 0.1 s. The hide is remembered instead of cutting it short, and by
    // 0.25 s the entry is over and the leave has begun.
    banner->hide();
    EXPECT_EQ(banner->getState(), PopupBanner::EnteringThenLeave);
    run(*banner, 0.15f);
    EXPECT_EQ(banner->getState(), PopupBanner::Leaving);
    run(*banner, 0.55f);
    EXPECT_TRUE(banner->isDone());
    EXPECT_FLOAT_EQ(banner->getAlpha(), 0.0f);
    // After reset(false) a finished banner does not ask for removal; the showFor test uses
    // reset(true) and finds the flag set.
    EXPECT_FALSE(banner->testOwnFlags(engine::Component::Delete));
}

TEST(PopupBanner, ShowDuringTheLeaveRestartsTheEntry)
{
    Ref<PopupBanner> banner = notice();
    banner->reset(true);
    banner->show();
    run(*banner, 0.3f);
    banner->hide();
    run(*banner, 0.2f);
    banner->show();
    EXPECT_EQ(banner->getState(), PopupBanner::Entering);
    // One frame into the restarted entry the scale is near its first key again; a linear blend
    // would give 0.3 + 0.7 * 0.25 = 0.475. Resuming from full size would fail here.
    run(*banner, 0.05f);
    EXPECT_LT(banner->getScale().x, 0.6f);
}

TEST(PopupBanner, ShowForLeavesAfterTheHoldAndAsksToBeRemoved)
{
    Ref<PopupBanner> banner = notice();
    banner->reset(true);
    banner->showFor(2.0f);
    run(*banner, 0.25f);
    EXPECT_EQ(banner->getState(), PopupBanner::Holding);
    // The hold counts from the end of the entry, not from the call: at 2.15 s in all the banner
    // still holds, and it leaves at about 0.2 + 2.0 = 2.2 s.
    run(*banner, 1.9f);
    EXPECT_EQ(banner->getState(), PopupBanner::Holding);
    run(*banner, 0.2f);
    EXPECT_EQ(banner->getState(), PopupBanner::Leaving);
    run(*banner, 0.6f);
    EXPECT_TRUE(banner->isDone());
    EXPECT_TRUE(banner->testOwnFlags(engine::Component::Delete));
}

TEST(LetterBanner, SpellsOneTileALetterAndKeepsTheBlanksPlace)
{
    test::UiTestApp app;
    Ref<game::LetterBanner> banner = new game::LetterBanner();
    // Tile x is 36 times the place counted from one, so the first letter is at 36 and the tenth at
    // 360. The blank at index 4 has a tile too, which keeps the later letters in place.
    banner->setText("GAME OVER!", 0.1f, 36.0f, nullptr, nullptr, 0.0f);
    banner->show(engine::Vec2 { 80.0f, 200.0f });
    const auto& tiles = banner->getTiles();
    ASSERT_EQ(tiles.size(), 10u);
    EXPECT_EQ(tiles[0]->getState(), game::LetterTile::Growing);
    EXPECT_FLOAT_EQ(tiles[0]->getPosition().x, 36.0f);
    EXPECT_TRUE(tiles[4]->isSpace());
    EXPECT_EQ(tiles[4]->getState(), game::LetterTile::Hidden);
    EXPECT_EQ(tiles[9]->getState(), game::LetterTile::Waiting);
    EXPECT_FLOAT_EQ(tiles[9]->getPosition().x, 360.0f);
    // A burst hides a letter that is already growing but leaves a waiting one alone, which still
    // grows in its turn.
    banner->burst();
    EXPECT_EQ(tiles[0]->getState(), game::LetterTile::Hidden);
    EXPECT_EQ(tiles[9]->getState(), game::LetterTile::Waiting);
    // 30 frames make 1.5 s, past the last tile's 0.9 s delay and 0.2 s growth.
    for (int i = 0; i < 30; ++i) {
        engine::FrameEvent frame;
        frame.elapsed = 0.05f;
        for (const Ref<game::LetterTile>& tile : tiles)
            tile->update(frame);
    }
    EXPECT_EQ(tiles[9]->getState(), game::LetterTile::Shown);
    EXPECT_FLOAT_EQ(tiles[9]->getScale().x, 1.0f);
}

// Each letter waits its delay (a tenth of a second per place), then grows from nothing to full size in a
// fifth of a second.
TEST(LetterBanner, EachTileWaitsItsDelayThenGrowsInAFifthOfASecond)
{
    using game::LetterTile;
    // Tile 3 waits 0.3 s, so at 0.4 s it is 0.1 s into its 0.2 s growth and has scale 0.5.
    const struct {
        size_t tile;
        float at;
        LetterTile::State state;
        float scale;
    } cases[] = {
        { 0, 0.1f, LetterTile::Growing, 0.5f },
        { 0, 0.25f, LetterTile::Shown, 1.0f },
        { 3, 0.25f, LetterTile::Waiting, 0.0f },
        { 3, 0.4f, LetterTile::Growing, 0.5f },
        { 3, 0.55f, LetterTile::Shown, 1.0f },
        { 9, 0.85f, LetterTile::Waiting, 0.0f },
        { 9, 1.0f, LetterTile::Growing, 0.5f },
        { 9, 1.15f, LetterTile::Shown, 1.0f },
    };
    test::UiTestApp app;
    for (const auto& c : cases) {
        Ref<game::LetterBanner> banner = new game::LetterBanner();
        banner->setText("GAME OVER!", 0.1f, 36.0f, nullptr, nullptr, 0.0f);
        banner->show(engine::Vec2 { 80.0f, 200.0f });
        const Ref<LetterTile> tile = banner->getTiles()[c.tile];
        engine::FrameEvent frame;
        // A 64th of a second is exact in binary, so the summed time does not drift.
        frame.elapsed = 1.0f / 64.0f;
        for (float t = 0.0f; t < c.at - 1e-4f; t += frame.elapsed)
            tile->update(frame);
        EXPECT_EQ(tile->getState(), c.state) << "tile " << c.tile << " at " << c.at << " s";
        // The last frame may overshoot the wanted time by just under 1/64 s, about 0.08 of scale,
        // which the tolerance of 0.1 covers.
        EXPECT_NEAR(tile->getScale().x, c.scale, 0.1f) << "tile " << c.tile << " at " << c.at << " s";
    }
}

// Showing and bursting must both cope with an empty tile list.
TEST(LetterBanner, AnEmptyTextHasNoTiles)
{
    Ref<game::LetterBanner> banner = new game::LetterBanner();
    banner->setText("", 0.1f, 36.0f, nullptr, nullptr, 0.0f);
    banner->show(engine::Vec2 { 0.0f, 0.0f });
    banner->burst();
    EXPECT_TRUE(banner->getTiles().empty());
}

} // namespace
