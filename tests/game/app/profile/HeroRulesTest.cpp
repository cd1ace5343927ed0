/*
 * Checks the rules that turn medals into unlocked heroes and retro mode, the numbers that belong
 * to each hero, and the recording of a level's result. The rules are free functions over a
 * SaveGame and a PlayerState: a test fills the progress with give(), calls a rule and reads both
 * objects back. recordLevelResult puts the medal and the continue point into the save and the news
 * of an unlock into the player state. Levels count from 1 in these calls while medals are stored
 * from index 0, so level 3 is entry 2.
 */
#include <gtest/gtest.h>

#include <bit>

#include "engine/core/Ref.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/SaveGame.h"
#include "game/world/PlayerState.h"

using namespace game;

namespace {

constexpr game::Medal None = game::Medal::None;
constexpr game::Medal Bronze = game::Medal::Bronze;
constexpr game::Medal Silver = game::Medal::Silver;
constexpr game::Medal Gold = game::Medal::Gold;
constexpr game::Medal Platinum = game::Medal::Platinum;

class Heroes : public ::testing::Test {
protected:
    // Medals split over both modes, after whatever levels already hold one.
    void give(game::Medal medal, int32_t count)
    {
        // The list's size is read again on each turn and used as the next index, so medals are
        // appended and repeated calls add up. With 14 medals each mode gets 7, which makes the
        // tests depend on both modes being counted together.
        for (int32_t i = 0; i < count; ++i) {
            const GameMode mode = kGameModes[i % 2];
            save->setLevelMedal(mode, static_cast<int32_t>(save->getProgress(mode).medals.size()), medal);
        }
    }

    engine::Ref<SaveGame> save = new SaveGame;
};

TEST_F(Heroes, UnlockThresholdsAtTheirEdges)
{
    // The flags mean locked. A better medal also counts for the lower grades: 20 silver, 2 gold
    // and 3 platinum make 25 of silver or better and free Rizzo. Bozz needs 40 of gold or better,
    // Doc 50 platinum, and retro mode 15 of silver or better. Bronze counts for none of them, as
    // the row with 60 shows.
    const struct {
        int32_t bronze, silver, gold, platinum;
        bool rizzo, bozz, doc, retro;
    } cases[] = {
        { 0, 0, 0, 0, true, true, true, true },
        { 60, 0, 0, 0, true, true, true, true },
        { 0, 14, 0, 0, true, true, true, true },
        { 0, 15, 0, 0, true, true, true, false },
        { 0, 10, 4, 0, true, true, true, true },
        { 0, 10, 4, 1, true, true, true, false },
        { 0, 24, 0, 0, true, true, true, false },
        { 0, 25, 0, 0, false, true, true, false },
        { 0, 20, 2, 3, false, true, true, false },
        { 0, 0, 39, 0, false, true, true, false },
        { 0, 0, 40, 0, false, false, true, false },
        { 0, 0, 20, 20, false, false, true, false },
        { 0, 0, 0, 49, false, false, true, false },
        { 0, 0, 0, 50, false, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bronze << " bronze, " << c.silver << " silver, " << c.gold
                                        << " gold, " << c.platinum << " platinum");
        // give() only appends, so each row needs a new save or it would inherit the medals of the
        // row before.
        save = new SaveGame;
        give(Bronze, c.bronze);
        give(Silver, c.silver);
        give(Gold, c.gold);
        give(Platinum, c.platinum);
        EXPECT_FALSE(isHeroLocked(save.get(), "Derad"));
        EXPECT_FALSE(isHeroLocked(save.get(), "Dizzy"));
        EXPECT_EQ(isHeroLocked(save.get(), "Rizzo"), c.rizzo);
        EXPECT_EQ(isHeroLocked(save.get(), "Bozz"), c.bozz);
        EXPECT_EQ(isHeroLocked(save.get(), "Doc"), c.doc);
        EXPECT_EQ(isRetroLocked(save.get()), c.retro);
    }
}

TEST_F(Heroes, NamesAreComparedExactlyAndUnknownHeroesStayLocked)
{
    // 60 platinum medals pass every threshold, so a hero still locked here is locked because of
    // the name alone.
    give(Platinum, 60);
    for (const char* name : { "doc", "DOC", "Doc ", "", "Wimbit" })
        EXPECT_TRUE(isHeroLocked(save.get(), name)) << name;
    EXPECT_FALSE(isHeroLocked(save.get(), "Doc"));
    // Without saved progress only the first two heroes are free.
    EXPECT_TRUE(isHeroLocked(nullptr, "Rizzo"));
    EXPECT_FALSE(isHeroLocked(nullptr, "Dizzy"));
    EXPECT_TRUE(isRetroLocked(nullptr));
}

TEST(HeroValues, EachHeroHasItsNumbersAndAnyOtherNameTheFirstHerosOnes)
{
    const struct {
        const char* name;
        float speed;
        int32_t target, bonus, unlockMedals;
    } cases[] = {
        { "Doc", 1.45f, 400000, 150000, 50 },
        { "Bozz", 1.4f, 300000, 100000, 40 },
        { "Rizzo", 1.25f, 200000, 50000, 25 },
        { "Dizzy", 1.05f, 160000, 25500, 0 },
        { "Derad", 1.0f, 150000, 25000, 0 },
        { "doc", 1.0f, 150000, 25000, 0 },
        { "", 1.0f, 150000, 25000, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the bits, so the result must be exactly the float of the literal, with no
        // tolerance.
        EXPECT_EQ(std::bit_cast<uint32_t>(heroSpeedFactor(c.name)), std::bit_cast<uint32_t>(c.speed));
        EXPECT_EQ(heroScoreTarget(c.name), c.target);
        EXPECT_EQ(heroRetroBonus(c.name), c.bonus);
        // An unknown name gives 0 here, as the free heroes do, yet isHeroLocked keeps it locked; a
        // 0 alone does not mean that a hero is free.
        EXPECT_EQ(heroUnlockMedals(c.name), c.unlockMedals);
    }
}

TEST(HeroValues, AContinuedRunFindsItsHeroFromTheStoredSpeed)
{
    // The way back from speed to name works only while no two heroes share a speed.
    for (const game::HeroRow& hero : game::kHeroes)
        EXPECT_EQ(heroForSpeed(heroSpeedFactor(hero.name)), hero.name);
    EXPECT_EQ(heroForSpeed(0.0f), "Derad");
    // Between Rizzo's 1.25 and Bozz's 1.4 the faster hero is chosen, although 1.25 is nearer. A
    // speed above all of them gives the fastest hero and one below all of them the first.
    EXPECT_EQ(heroForSpeed(1.3f), "Bozz");
    EXPECT_EQ(heroForSpeed(9.0f), "Doc");
}

class LevelResults : public Heroes {
protected:
    void SetUp() override
    {
        // Points are added on both sides of beginLevel, so a test can tell the score the level
        // started with from the current one.
        state->addScore(1200, true);
        state->beginLevel(None);
        state->addScore(800, true);
    }

    engine::Ref<PlayerState> state = new PlayerState;
};

TEST_F(LevelResults, ARatedLevelStoresItsMedalAndTheContinuePointAtThatLevel)
{
    state->setMedal(Gold);
    state->addLetter('T');
    recordLevelResult(save.get(), state.get(), GameMode::Retro, 3, "Rizzo");
    EXPECT_EQ(save->getLevelMedal(GameMode::Retro, 2), Gold);
    EXPECT_EQ(save->getLevelMedal(GameMode::Normal, 2), None);
    EXPECT_EQ(save->getLastLevel(GameMode::Retro), 3);
    EXPECT_EQ(save->getMaxLevel(GameMode::Retro), 3);
    EXPECT_EQ(save->getLastScore(GameMode::Retro), 1200) << "the score the level started with";
    // The hero is kept as a speed and not as a name; heroForSpeed turns 1.25 back into Rizzo.
    EXPECT_EQ(save->getLastSpeed(GameMode::Retro), 1.25f);
    EXPECT_EQ(save->getLastLifeCount(GameMode::Retro), state->getLives());
    // The letter 'T' has index 1, so index 0 must stay clear.
    EXPECT_TRUE(save->hasLastLetter(GameMode::Retro, 1));
    EXPECT_FALSE(save->hasLastLetter(GameMode::Retro, 0));
    EXPECT_EQ(getCurrentLevelMedal(save.get(), GameMode::Retro, 3), Gold);
}

TEST_F(LevelResults, AMedalIsNeverLoweredAndTheMaximumNeverFalls)
{
    state->setMedal(Platinum);
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 5, "Derad");
    state->setMedal(Bronze);
    // The same level is recorded again with a lower medal, so Bronze meets the stored Platinum at
    // entry 4.
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 5, "Derad");
    EXPECT_EQ(save->getLevelMedal(GameMode::Normal, 4), Platinum);
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 2, "Derad");
    EXPECT_EQ(save->getLastLevel(GameMode::Normal), 2);
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 5);
}

TEST_F(LevelResults, TheStartOfALevelChangesNoMedalAndAnnouncesNothing)
{
    // One short of Rizzo's 25, so a medal recorded by mistake would change the count. Retro mode
    // is already open at 24 and must not be announced again.
    give(Silver, 24);
    engine::Ref<PlayerState> fresh = new PlayerState;
    // Both announcements are set beforehand to show that the call clears old news even when there
    // is nothing new.
    fresh->setUnlockedHero("Bozz");
    fresh->setRetroUnlocked(true);
    recordLevelResult(save.get(), fresh.get(), GameMode::Normal, 13, "Derad");
    EXPECT_EQ(save->countMedals(GameMode::Normal, Silver) + save->countMedals(GameMode::Retro, Silver), 24);
    EXPECT_EQ(fresh->getUnlockedHero(), "");
    EXPECT_FALSE(fresh->isRetroUnlocked());
    EXPECT_EQ(save->getLastLevel(GameMode::Normal), 13);
    EXPECT_EQ(save->getLastScore(GameMode::Normal), 0);
}

TEST_F(LevelResults, TheLevelThatCrossesAThresholdAnnouncesItsUnlockOnce)
{
    // The silver for level 20 is the 15th and opens retro mode. The one for level 21 is the 16th
    // and crosses nothing, so the announcement is cleared.
    give(Silver, 14);
    state->setMedal(Silver);
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 20, "Derad");
    EXPECT_TRUE(state->isRetroUnlocked());
    EXPECT_EQ(state->getUnlockedHero(), "");
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 21, "Derad");
    EXPECT_FALSE(state->isRetroUnlocked());

    // 16 silvers are stored by now; 8 more make 24, and level 40 brings the 25th, which frees
    // Rizzo.
    give(Silver, 8);
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 40, "Derad");
    EXPECT_EQ(state->getUnlockedHero(), "Rizzo");
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 41, "Derad");
    EXPECT_EQ(state->getUnlockedHero(), "");

    // Raising an existing silver to gold counts for the gold hero and not again for the silver one.
    give(Gold, 39);
    // Level 40 already holds a silver. Raising it takes the golds from 39 to 40, while the count
    // of silver or better stays at 65.
    state->setMedal(Gold);
    recordLevelResult(save.get(), state.get(), GameMode::Normal, 40, "Derad");
    EXPECT_EQ(state->getUnlockedHero(), "Bozz");
}

TEST_F(LevelResults, NothingIsRecordedWithoutSavedProgressOrPlayerState)
{
    EXPECT_NO_FATAL_FAILURE(recordLevelResult(nullptr, state.get(), GameMode::Normal, 1, "Derad"));
    recordLevelResult(save.get(), nullptr, GameMode::Normal, 1, "Derad");
    // -1 is the last level of a save that has no result yet, so the call without a player state
    // wrote nothing.
    EXPECT_EQ(save->getLastLevel(GameMode::Normal), -1);
    EXPECT_EQ(getCurrentLevelMedal(nullptr, GameMode::Normal, 1), None);
}

TEST_F(Heroes, TheCurrentLevelMedalOfLevelOneIsTheFirstEntry)
{
    save->setLevelMedal(GameMode::Normal, 0, Silver);
    EXPECT_EQ(getCurrentLevelMedal(save.get(), GameMode::Normal, 1), Silver);
    // Level 2 lies past the end of the list and level 0 would be entry -1; both give None.
    EXPECT_EQ(getCurrentLevelMedal(save.get(), GameMode::Normal, 2), None);
    EXPECT_EQ(getCurrentLevelMedal(save.get(), GameMode::Normal, 0), None);
}

TEST_F(Heroes, OnlyTheAllLevelsUserOpensEveryLevelSet)
{
    // Every name tried here fails to match the save's user, so the limit stays at the highest
    // level reached: 11 in normal mode and 0 in the untouched retro mode.
    save->raiseMaxLevel(GameMode::Normal, 11);
    // The progress has no user yet: an empty all-levels name must not match its empty user name.
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Normal, ""), 11);
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Normal, "Tumbler"), 11);
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Retro, ""), 0);
}

} // namespace
