/*
 * Checks the record of a player's progress: letters, score, lives, best chain, bonus time and
 * level results. Values are fed in through the setters and read back, with tables for the edge
 * cases such as overflow, NaN and unknown letters. beginLevel, initFromSave and reset each clear a
 * different part of the state, so several tests fill fields first and then check what such a call
 * leaves.
 */
#include "game/world/PlayerState.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <string>

#include "engine/core/Ref.h"

namespace {

using engine::Ref;
using game::GameMode;
using game::PlayerState;

// Shows the slots as text, x for a collected letter and a dot for an open one, so that O and one T
// read "xx...".
std::string letterSlots(const PlayerState& state)
{
    std::string slots;
    for (int32_t i = 0; i < PlayerState::kLetterCount; ++i)
        slots += state.hasLetter(i) ? 'x' : '.';
    return slots;
}

TEST(PlayerState, Letters)
{
    // The slots stand for O, T, T, U, M and case does not matter. A first T fills slot 1, a second
    // slot 2, and a third is ignored, as are unknown letters. "OTUM" therefore leaves slot 2 open
    // and the word incomplete.
    struct Case {
        const char* letters;
        const char* slots;
        bool all;
    } cases[] = {
        { "", ".....", false },
        { "O", "x....", false },
        { "o", "x....", false },
        { "T", ".x...", false },
        { "t", ".x...", false },
        { "tt", ".xx..", false },
        { "tTt", ".xx..", false },
        { "U", "...x.", false },
        { "m", "....x", false },
        { "OTTUM", "xxxxx", true },
        { "muttO", "xxxxx", true },
        { "OTUM", "xx.xx", false },
        { "OOOOO", "x....", false },
        { "OTTUMX", "xxxxx", true },
        { "xyz 0!", ".....", false },
    };
    for (const Case& c : cases) {
        Ref<PlayerState> state = new PlayerState();
        for (const char* p = c.letters; *p; ++p)
            state->addLetter(*p);
        EXPECT_EQ(letterSlots(*state), c.slots) << c.letters;
        EXPECT_EQ(state->hasAllLetters(), c.all) << c.letters;
    }
    PlayerState state;
    state.addLetter('O');
    // Valid indexes run from 0 to 4; those outside read as not collected.
    EXPECT_FALSE(state.hasLetter(-1));
    EXPECT_FALSE(state.hasLetter(5));
    state.clearLetters();
    EXPECT_EQ(letterSlots(state), ".....");
}

TEST(PlayerState, ScoreAndLives)
{
    PlayerState state;
    EXPECT_EQ(state.getLives(), 3);
    // The flag decides whether points also count for the level: 50 + 20 gives a total of 70 but a
    // level score of 20.
    state.addScore(50, false);
    state.addScore(20, true);
    EXPECT_EQ(state.getScore(), 70);
    EXPECT_EQ(state.getLevelScore(), 20);
    // Starting a level notes the current total of 70 as its starting score, zeroes the level score
    // and stores the given medal as the previous one.
    state.beginLevel(game::Medal::Silver);
    EXPECT_EQ(state.getScoreAtLevelStart(), 70);
    EXPECT_EQ(state.getLevelScore(), 0);
    EXPECT_EQ(static_cast<int32_t>(state.getPreviousMedal()), 2);
    state.addLives(4);
    EXPECT_EQ(state.getLives(), 7);
    for (int32_t i = 0; i < 7; ++i)
        state.loseLife();
    // Seven losses used up the 3 + 4 lives; one more stays at 0 instead of going to -1.
    EXPECT_EQ(state.loseLife(), 0);
    EXPECT_EQ(state.getLives(), 0);
}

TEST(PlayerState, ScoreLevelScoreAndLivesStopAtTheEndsOfTheirRangeInsteadOfWrapping)
{
    const int32_t top = std::numeric_limits<int32_t>::max();
    const int32_t bottom = std::numeric_limits<int32_t>::min();
    // Sums are held at the limits: top - 10 plus 500 gives top. A limit is not sticky, since top
    // plus -1 moves down again.
    const struct {
        int32_t start;
        int32_t add;
        int32_t result;
    } cases[] = {
        { top, 1, top },
        { top - 10, 500, top },
        { top, top, top },
        { top, -1, top - 1 },
        { bottom, -1, bottom },
        { -5, bottom, bottom },
        { 100, 250, 350 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add));
        PlayerState state;
        state.addScore(c.start, true);
        state.addScore(c.add, true);
        EXPECT_EQ(state.getScore(), c.result);
        EXPECT_EQ(state.getLevelScore(), c.result);
        // Brings the initial three lives to 0 so that the next call lands exactly on the start
        // value. Unlike loseLife, addLives may go below zero.
        state.addLives(-state.getLives());
        state.addLives(c.start);
        state.addLives(c.add);
        EXPECT_EQ(state.getLives(), c.result);
    }
}

TEST(PlayerState, BestChainKeepsTheFirstOfEqualLengths)
{
    PlayerState state;
    state.beginLevel(game::Medal::None);
    state.recordChain(game::FollowerColor::Blue, 3);
    // Only a strictly longer chain replaces the best one, so this equal length leaves Blue in
    // place.
    state.recordChain(game::FollowerColor::Purple, 3);
    EXPECT_EQ(state.getBestChain(), 3);
    EXPECT_EQ(state.getBestChainColor(), game::FollowerColor::Blue);
    state.recordChain(game::FollowerColor::Yellow, 4);
    EXPECT_EQ(state.getBestChainColor(), game::FollowerColor::Yellow);
    state.beginLevel(game::Medal::None);
    EXPECT_EQ(state.getBestChain(), 0);
}

TEST(PlayerState, BonusTimeIsNeverNegative)
{
    PlayerState state;
    struct Case {
        // NaN fails every ordered comparison, so a plain "less than zero" check would let it
        // through; it has to be stored as 0.
        float set, stored;
    } cases[] = { { 12.5f, 12.5f }, { -1.0f, 0.0f }, { 0.0f, 0.0f }, { NAN, 0.0f } };
    for (const Case& c : cases) {
        state.setBonusTime(c.set);
        EXPECT_EQ(state.getBonusTime(), c.stored) << c.set;
    }
}

TEST(PlayerState, LevelResultsAreClearedAtLevelStart)
{
    PlayerState state;
    state.setMedal(game::Medal::Gold);
    state.setUnlockedHero("Pip");
    state.setRetroUnlocked(true);
    state.setMedalThreshold(game::Medal::Platinum, 9000);
    // A medal outside the enum's range is ignored by the setter and reads back as a threshold of
    // 0.
    state.setMedalThreshold(static_cast<game::Medal>(9), 1);
    EXPECT_EQ(state.getMedalThreshold(game::Medal::Platinum), 9000);
    EXPECT_EQ(state.getMedalThreshold(static_cast<game::Medal>(9)), 0);
    // The medal passed in is the previous level's, so the current one reads 0 and not Bronze.
    state.beginLevel(game::Medal::Bronze);
    EXPECT_EQ(static_cast<int32_t>(state.getMedal()), 0);
    EXPECT_EQ(state.getUnlockedHero(), "");
    EXPECT_FALSE(state.isRetroUnlocked());
}

TEST(PlayerState, ContinuesFromTheSavedGame)
{
    class Save : public game::SavedGameRecord {
    public:
        // The answers differ by mode, so reading the wrong mode would show up as 0 points, 3 lives
        // and no letters.
        int32_t getLastScore(GameMode mode) const override { return mode == GameMode::Retro ? 4200 : 0; }
        int32_t getLastLifeCount(GameMode mode) const override { return mode == GameMode::Retro ? 2 : 3; }
        bool hasLastLetter(GameMode mode, int32_t index) const override
        {
            return mode == GameMode::Retro && index % 2 == 0;
        }
    } save;
    PlayerState state;
    // Filled beforehand to prove that loading replaces the state: the T's slot 1 is open
    // afterwards, since the save only holds the even slots.
    state.addLetter('T');
    state.setBonusTime(3.0f);
    state.initFromSave(save, GameMode::Retro);
    EXPECT_EQ(state.getScore(), 4200);
    EXPECT_EQ(state.getScoreAtLevelStart(), 4200);
    EXPECT_EQ(state.getLives(), 2);
    EXPECT_EQ(letterSlots(state), "x.x.x");
    EXPECT_EQ(state.getBonusTime(), 0.0f);
    state.reset();
    EXPECT_EQ(state.getScore(), 0);
    EXPECT_EQ(state.getLives(), 3);
    EXPECT_EQ(letterSlots(state), ".....");
}

} // namespace
