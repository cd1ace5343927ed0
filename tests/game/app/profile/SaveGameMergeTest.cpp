// Two owners of one profile store, as a second copy of the game would be: a save from the copy that knows
// less never takes the highest level or a medal back, while the actions that clear progress still do.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ProfileStore.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserManager.h"

using namespace game;

namespace {

class StaleSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(playing.open(test::kCompany, test::kProduct));
        engine::Ref<UserProfile> ann = new UserProfile("Ann");
        ASSERT_TRUE(playing.addUser(ann.get()));
        ASSERT_TRUE(late.open(test::kCompany, test::kProduct));
        ASSERT_TRUE(current->attach(&playing));
        ASSERT_TRUE(stale->attach(&late));
    }

    std::string stored(const std::string& name) { return store.userKey(app, "Ann")->getString(name, "(none)"); }

    test::FakeApp app;
    test::ProfileStore store;
    UserManager playing;
    UserManager late;
    engine::Ref<SaveGame> current = new SaveGame;
    engine::Ref<SaveGame> stale = new SaveGame;
};

TEST_F(StaleSave, NeverLowersTheHighestLevelOrAMedalTheStoreHolds)
{
    current->raiseMaxLevel(GameMode::Normal, 40);
    for (int32_t level = 0; level < 40; ++level)
        current->setLevelMedal(GameMode::Normal, level, game::Medal::Platinum);
    current->raiseMaxLevel(GameMode::Retro, 12);
    current->setLevelMedal(GameMode::Retro, 2, game::Medal::Gold);
    ASSERT_TRUE(current->save());

    stale->raiseMaxLevel(GameMode::Normal, 3);
    stale->setLevelMedal(GameMode::Normal, 0, game::Medal::Bronze);
    stale->setLevelMedal(GameMode::Normal, 45, game::Medal::Silver);
    stale->setLastLevel(GameMode::Normal, 3);
    stale->setLastScore(GameMode::Normal, 500);
    ASSERT_TRUE(stale->save());

    EXPECT_EQ(stored("mode0MaxLevel"), "40");
    EXPECT_EQ(stored("mode1MaxLevel"), "12");
    std::vector<uint8_t> medals(46, 0);
    std::fill(medals.begin(), medals.begin() + 40, 4);
    medals[45] = 2;
    EXPECT_EQ(unpackMedals(stored("mode0Medals")), medals) << "a medal only the late copy earned is kept too";
    // The late copy plays on with what the store held.
    EXPECT_EQ(stale->getMaxLevel(GameMode::Normal), 40);
    EXPECT_EQ(stale->countMedals(GameMode::Normal, game::Medal::Platinum), 40);
    EXPECT_EQ(stale->getMaxLevel(GameMode::Retro), 12);
    EXPECT_EQ(static_cast<int32_t>(stale->getLevelMedal(GameMode::Retro, 2)), 3);
    // The continue point is the last save's, as it always was.
    EXPECT_EQ(stored("mode0LastLevel"), "3");
}

// A copy whose run did not move its continue point since it read it (it saved a medal, or its settings)
// takes the newer point another copy stored; the copy that played last keeps its own.
TEST_F(StaleSave, TheNewerContinuePointWinsOverOneThisCopyDidNotMove)
{
    current->setLastLevel(GameMode::Normal, 40);
    current->setLastScore(GameMode::Normal, 90000);
    current->raiseMaxLevel(GameMode::Normal, 40);
    ASSERT_TRUE(current->save());

    stale->setLevelMedal(GameMode::Retro, 0, game::Medal::Silver);
    ASSERT_TRUE(stale->save());
    EXPECT_EQ(stored("mode0LastLevel"), "40");
    EXPECT_EQ(stored("mode0LastScore"), "90000");
    EXPECT_EQ(stale->getLastLevel(GameMode::Normal), 40) << "the late copy continues from the newer point";

    current->setLevelMedal(GameMode::Normal, 0, game::Medal::Bronze);
    ASSERT_TRUE(current->save());
    EXPECT_EQ(stored("mode0LastLevel"), "40");

    stale->setLastLevel(GameMode::Normal, 41);
    stale->setLastScore(GameMode::Normal, 95000);
    ASSERT_TRUE(stale->save());
    current->setLevelMedal(GameMode::Normal, 1, game::Medal::Bronze);
    ASSERT_TRUE(current->save());
    EXPECT_EQ(stored("mode0LastLevel"), "41") << "the copy that played last";
    EXPECT_EQ(current->getLastScore(GameMode::Normal), 95000);
}

// Two copies that each move the point and save in turn: each save counts past what the store held, so a
// copy whose own count happens to equal the store's never mistakes the other's newer point for its own.
TEST_F(StaleSave, EachCopyThatMovesThePointCountsPastTheStoresCount)
{
    current->setLastLevel(GameMode::Normal, 10);
    ASSERT_TRUE(current->save());
    EXPECT_EQ(stored("mode0ContinueCount"), "1");
    stale->setLastLevel(GameMode::Normal, 20);
    ASSERT_TRUE(stale->save());
    EXPECT_EQ(stored("mode0ContinueCount"), "2");
    current->setLevelMedal(GameMode::Normal, 0, game::Medal::Bronze);
    ASSERT_TRUE(current->save());
    EXPECT_EQ(stored("mode0LastLevel"), "20") << "the copy that played last";
    EXPECT_EQ(current->getLastLevel(GameMode::Normal), 20);
}

TEST_F(StaleSave, StartingOverStillClearsTheContinuePoint)
{
    current->setLastLevel(GameMode::Normal, 40);
    current->setLastScore(GameMode::Normal, 90000);
    current->raiseMaxLevel(GameMode::Normal, 40);
    ASSERT_TRUE(current->save());
    stale->clearLastGame(GameMode::Normal);
    EXPECT_EQ(stored("mode0LastLevel"), "-1");
    EXPECT_EQ(stored("mode0LastScore"), "-1");
    EXPECT_EQ(stored("mode0MaxLevel"), "40");
}

TEST_F(StaleSave, ADeletedProfileTakesItsProgressWithIt)
{
    current->raiseMaxLevel(GameMode::Normal, 40);
    current->setLevelMedal(GameMode::Normal, 0, game::Medal::Platinum);
    ASSERT_TRUE(current->save());
    ASSERT_TRUE(playing.removeUser(0));
    engine::Ref<UserProfile> again = new UserProfile("Ann");
    ASSERT_TRUE(playing.addUser(again.get()));
    EXPECT_EQ(current->getMaxLevel(GameMode::Normal), 0);
    ASSERT_TRUE(current->save());
    EXPECT_EQ(stored("mode0MaxLevel"), "0");
    EXPECT_EQ(stored("mode0Medals"), "");
}

TEST_F(StaleSave, AStoredLevelNoRunCanReachIsClampedAsALoadClampsIt)
{
    ASSERT_TRUE(store.userKey(app, "Ann")->setString("mode0MaxLevel", "1000000"));
    ASSERT_TRUE(stale->save());
    EXPECT_EQ(stored("mode0MaxLevel"), std::to_string(ModeProgress::kMaxLevel));
}

} // namespace
