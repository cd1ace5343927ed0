/*
 * Checks how a player's progress is packed, signed, stored in a profile and read back, often by
 * editing the stored texts between two starts. The first tests call the packing and digest
 * functions directly; the fixture then drives SaveGame through a UserManager on a store of its
 * own. Values reach the store through save() or storeText(), restart() loads them into a new
 * SaveGame, and the tests compare its getters, the stored texts and the log. The log gathers lines
 * across starts, so takeLog() has to empty it before a start whose lines are compared exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>

#include "ProfileStore.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/Base64.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserManager.h"
#include "game/world/PlayerState.h"

using namespace game;

namespace {

// A character is 32 plus the first medal plus eight times the second. For 1, 2, 3 that gives 32 +
// 1 + 16 = 0x31, then 32 + 3 = 0x23 with the missing fourth medal as 0.
TEST(MedalPacking, WritesTwoMedalsACharacterAndDropsALastZero)
{
    // Only a zero pair at the end is dropped: 2, 0, 0 keeps just 0x22, while 0, 0, 0, 1 must keep
    // its leading 0x20 or the last medal would move to an earlier level.
    const struct {
        std::vector<uint8_t> medals;
        std::string text;
    } cases[] = {
        { {}, "" },
        { { 1, 2, 3 }, "\x31\x23" },
        { { 2, 0, 0 }, "\x22" },
        { { 0 }, "" },
        { { 4, 4 }, "\x44" },
        { { 0, 0, 0, 1 }, "\x20\x28" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(packMedals(c.medals), c.text) << c.medals.size() << " medals";
}

// Reading gives two medals for each character, so an odd list comes back one longer with a 0 at
// its end: three medals packed into two characters return as four.
TEST(MedalPacking, ReadsTwoMedalsFromEveryCharacterClampedToPlatinum)
{
    // Each half is three bits of the code less 32, cut to 4. 0x5D gives 61, halves 5 and 7, both
    // read as 4; 0x7F gives 95, halves 7 and 3. Codes below 32 go negative and keep their low six
    // bits: 16 - 32 = -16 has halves 0 and 6, read as 0 and 4.
    const struct {
        std::string text;
        std::vector<uint8_t> medals;
    } cases[] = {
        { "\x31\x23", { 1, 2, 3, 0 } },
        { "\x22", { 2, 0 } },
        { "", {} },
        // Characters the writer never makes: 5 to 7 in either half, codes below 32 and above 127.
        { "\x27", { 4, 0 } },
        { "\x5D", { 4, 4 } },
        { "\x7F", { 4, 3 } },
        { "\xFF", { 4, 3 } },
        { "\x10", { 0, 4 } },
        { std::string(1, '\0'), { 0, 4 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpackMedals(c.text), c.medals) << "text of " << c.text.size() << " characters";
}

// The digest covers five values of four bytes each, 20 bytes in all, in a fixed order. Changing
// the order, a width or the byte order would make the signatures in existing profiles stop
// matching.
TEST(ContinuePointDigest, SeedZeroIsPlainMd5OfTheFiveValuesLittleEndian)
{
    ModeProgress point;
    point.lastLevel = 7;
    point.lastScore = 123456;
    point.lastLifeCount = 3;
    point.lastLetterState = 21;
    point.lastSpeed = 1.25f;
    // Computed apart from the engine: base64(md5(pack("<iiiIf", 7, 123456, 3, 21, 1.25))).
    EXPECT_EQ(engine::base64Encode(continuePointDigest(point, 0)), "MAL82m7qBk9U3XV22qZ+hQ==");
    EXPECT_NE(continuePointDigest(point, 0x1234), continuePointDigest(point, 0));
    // Fields outside the continue point are not signed.
    ModeProgress other = point;
    // These three can change without a new signature. The clamping tests below rely on it when
    // they store an odd highest level or hero beside a digest that does not include them.
    other.maxLevel = 40;
    other.lastHero = 3;
    other.medals = { 4, 4 };
    EXPECT_EQ(continuePointDigest(other, 0x1234), continuePointDigest(point, 0x1234));
}

// Each test gets a fresh store with the single profile Ann and a SaveGame already attached to it.
class SavedProgress : public ::testing::Test {
protected:
    // Tests that sign values by hand take the seed from here as well, so their signatures match
    // the ones the SaveGame under test computes.
    static ProgressSettings settings()
    {
        ProgressSettings s;
        s.saveGameSeed = 0x1234ABCDu;
        s.developerPassText = "developer pass text 42!";
        return s;
    }

    void SetUp() override
    {
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        engine::Ref<UserProfile> ann = new UserProfile("Ann");
        ASSERT_TRUE(users.addUser(ann.get()));
        ASSERT_TRUE(save->attach(&users));
        // Drops what the setup logged, so a test can expect an empty log from its first step on.
        app.takeLog();
    }

    // The next start of the game: the profiles read from the store again, the progress loaded.
    void restart()
    {
        // Nothing is saved here, so a test saves a change first if it has to survive. A failed
        // assertion leaves only this function, not the test that called it.
        users.close();
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        save = new SaveGame(settings());
        ASSERT_TRUE(save->attach(&users));
    }

    // Reads the store directly, past the SaveGame. The fallback text tells a value that is missing
    // from one stored as an empty text.
    std::string stored(const std::string& name) { return store.userKey(app, "Ann")->getString(name, "(none)"); }
    void storeText(const std::string& name, const std::string& text)
    {
        // This changes only the store; the SaveGame in memory still holds its old values until a
        // restart loads the new text.
        ASSERT_TRUE(store.userKey(app, "Ann")->setString(name, text));
    }

    // A continue point in both modes, saved.
    void saveRunInBothModes()
    {
        // The mode number is added to level, score and lives, so modes mixed up on the way show:
        // mode 0 stores level 4 and score 15000, mode 1 level 5 and score 15001. The highest level
        // 6 lies above both last levels, so a load has nothing to raise.
        for (const GameMode mode : kGameModes) {
            save->setLastLevel(mode, 4 + modeNumber(mode));
            save->setLastScore(mode, 15000 + modeNumber(mode));
            save->setLastLifeCount(mode, 2 + modeNumber(mode));
            save->setLastSpeed(mode, 1.05f);
            save->raiseMaxLevel(mode, 6);
            save->setLevelMedal(mode, 0, game::Medal::Gold);
        }
        ASSERT_TRUE(save->save());
    }

    // The order matters: members are destroyed in reverse, so the SaveGame goes before the users,
    // and both go before the store and the application.
    test::FakeApp app;
    test::ProfileStore store;
    UserManager users;
    engine::Ref<SaveGame> save = new SaveGame(settings());
};

TEST_F(SavedProgress, AFreshProfileReadsEveryDefault)
{
    for (const GameMode mode : kGameModes) {
        EXPECT_FALSE(save->hasLastGame(mode));
        EXPECT_EQ(save->getMaxLevel(mode), 0);
        EXPECT_EQ(save->getLastLevel(mode), -1);
        EXPECT_EQ(save->getLastScore(mode), -1);
        EXPECT_EQ(save->getLastSpeed(mode), 1.0f);
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(mode, 0)), 0);
        // No medal has been stored, so level 50 lies past the end of the list and reads as no
        // medal.
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(mode, 50)), 0);
        EXPECT_EQ(save->countMedals(mode, game::Medal::Bronze), 0);
    }
    EXPECT_EQ(save->getUserName(), "Ann");
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(SavedProgress, WritesTheStoredFormAndReadsItBackAtTheNextStart)
{
    saveRunInBothModes();
    EXPECT_EQ(stored("mode0LastLevel"), "4");
    EXPECT_EQ(stored("mode1LastScore"), "15001");
    // Speeds are stored with six decimals, which the signature depends on: the text has to read
    // back as the float that was signed.
    EXPECT_EQ(stored("mode0LastSpeed"), "1.050000");
    // One gold medal packs to 32 + 3 = 0x23.
    EXPECT_EQ(stored("mode0Medals"), "\x23");
    EXPECT_EQ(stored("mode0LastHero"), "0");
    // An MD5 digest has 16 bytes, which base64 turns into 24 characters.
    EXPECT_EQ(stored("mode1Sign").size(), 24u);
    restart();
    EXPECT_TRUE(app.takeLog().empty());
    for (const GameMode mode : kGameModes) {
        EXPECT_TRUE(save->hasLastGame(mode));
        EXPECT_EQ(save->getLastLevel(mode), 4 + modeNumber(mode));
        EXPECT_EQ(save->getLastScore(mode), 15000 + modeNumber(mode));
        EXPECT_EQ(save->getLastLifeCount(mode), 2 + modeNumber(mode));
        EXPECT_EQ(save->getMaxLevel(mode), 6);
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(mode, 0)), 3);
        // Only one medal was set, but its character unpacks to two.
        EXPECT_EQ(save->getProgress(mode).medals.size(), 2u);
    }
}

// The signature covers the speed as a float, so even a difference in the last bit after the trip
// through text would fail the check and drop the continue point.
TEST_F(SavedProgress, EveryHeroSpeedComesBackBitIdenticalWithAMatchingSignature)
{
    for (const float speed : { 1.0f, 1.05f, 1.25f, 1.4f, 1.45f }) {
        save->setLastLevel(GameMode::Normal, 3);
        // Without this the highest level would lie below the last level 3, and the load would
        // raise it and log a line.
        save->raiseMaxLevel(GameMode::Normal, 3);
        save->setLastScore(GameMode::Normal, 100);
        save->setLastSpeed(GameMode::Normal, speed);
        ASSERT_TRUE(save->save());
        restart();
        EXPECT_EQ(std::bit_cast<uint32_t>(save->getLastSpeed(GameMode::Normal)), std::bit_cast<uint32_t>(speed))
            << speed;
        EXPECT_TRUE(save->hasLastGame(GameMode::Normal)) << speed;
        EXPECT_TRUE(app.takeLog().empty()) << speed;
    }
}

TEST_F(SavedProgress, AnEditedSignedValueDropsThatModesContinuePointOnly)
{
    // The edited level, score, lives and speed are all values the game can play, so no clamp
    // touches them and only the signature can tell that they were changed.
    const struct {
        const char* value;
        const char* edited;
    } cases[] = {
        { "mode0LastLevel", "5" },
        { "mode0LastScore", "99999" },
        { "mode0LastLifeCount", "9" },
        { "mode0LastLetterState", "31" },
        { "mode0LastSpeed", "1.450000" },
        { "mode0Sign", "AAAAAAAAAAAAAAAAAAAAAA==" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Every pass saves the run again, because the case before it left mode 0 without a
        // continue point.
        saveRunInBothModes();
        storeText(c.value, c.edited);
        restart();
        EXPECT_TRUE(app.logContains("SaveGame hash didn't match - delete save game\n"));
        app.takeLog();
        EXPECT_FALSE(save->hasLastGame(GameMode::Normal));
        EXPECT_EQ(save->getLastLevel(GameMode::Normal), -1);
        EXPECT_EQ(save->getLastLifeCount(GameMode::Normal), 0);
        // What the continue point does not hold stays.
        EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 6);
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 0)), 3);
        // Each mode has its own signature, so the edit in mode 0 leaves the point of mode 1 valid.
        EXPECT_TRUE(save->hasLastGame(GameMode::Retro));
        EXPECT_EQ(save->getLastScore(GameMode::Retro), 15001);
        // The dropped point was stored at once.
        EXPECT_EQ(stored("mode0LastLevel"), "-1");
        // A second start has nothing left to reject: the last level is now -1, and a point without
        // a level is not checked.
        restart();
        EXPECT_TRUE(app.takeLog().empty());
        EXPECT_TRUE(save->hasLastGame(GameMode::Retro));
    }
}

TEST_F(SavedProgress, TheDeveloperPassTextStandsForAnySignatureButAnEmptyOneForNone)
{
    saveRunInBothModes();
    storeText("mode0LastScore", "777777");
    // The pass text goes into the signature field as it is, neither hashed nor encoded, and the
    // edited score is then accepted with a log line of its own.
    storeText("mode0Sign", settings().developerPassText);
    restart();
    EXPECT_TRUE(app.logContains("SaveGame hash didn't match, but cheat workaround allows it\n"));
    EXPECT_EQ(save->getLastScore(GameMode::Normal), 777777);

    // Without a pass text an empty signature is no pass.
    ProgressSettings none = settings();
    // Only the pass text is emptied and the seed stays, so mode 1 still passes by its real
    // signature. An empty text compared with an empty signature would be equal, which must not
    // count as a match.
    none.developerPassText.clear();
    storeText("mode0Sign", "");
    engine::Ref<SaveGame> strict = new SaveGame(none);
    strict->attach(&users);
    EXPECT_FALSE(strict->hasLastGame(GameMode::Normal));
    EXPECT_TRUE(strict->hasLastGame(GameMode::Retro));
}

TEST_F(SavedProgress, AContinuePointAtLevelZeroOrBelowIsNeverChecked)
{
    // Level 0 is the edge. The score 500 beside a wrong signature is kept, and the unchanged
    // signature text shows that the load wrote nothing back over it.
    for (const char* level : { "0", "-1", "-7" }) {
        SCOPED_TRACE(level);
        storeText("mode0LastLevel", level);
        storeText("mode0LastScore", "500");
        storeText("mode0Sign", "not a signature");
        restart();
        EXPECT_TRUE(app.takeLog().empty());
        EXPECT_EQ(save->getLastScore(GameMode::Normal), 500);
        EXPECT_EQ(stored("mode0Sign"), "not a signature");
    }
}

TEST_F(SavedProgress, TextsThatAreNotNumbersReadAsZero)
{
    storeText("mode0MaxLevel", "many");
    storeText("mode0LastSpeed", "fast");
    // With a last level that reads as 0 the signature is not checked, so the odd speed beside it
    // does not get the point dropped.
    storeText("mode0LastLevel", "x");
    ASSERT_TRUE(store.userKey(app, "Ann")->setInt("mode1MaxLevel", 9));
    restart();
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 0);
    // A speed of 0 is no hero's: it reads as the slowest hero's.
    EXPECT_EQ(save->getLastSpeed(GameMode::Normal), 1.0f);
    // A text that is present but no number gives 0, not the -1 that stands for a missing value.
    EXPECT_EQ(save->getLastLevel(GameMode::Normal), 0);
    // A number value where a text belongs reads as an empty text.
    EXPECT_EQ(save->getMaxLevel(GameMode::Retro), 0);
}

// Stored values the game cannot play, under an intact signature: each is clamped to the nearest it can
// play, with one log line per kind, and the clamped values are stored back signed.
TEST_F(SavedProgress, HostileValuesAreClampedToWhatTheGameCanPlayWithOneLinePerKind)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The values before the line are what is stored and those after it what the load must make of
    // them. A negative highest level needs two lines: -5 is first clamped to 0, and 0 is then
    // raised to the last level 3, so the second line reports 0.
    const struct {
        const char* what;
        int32_t maxLevel, lastHero, lives;
        float speed;
        const char* line;
        int32_t keptMaxLevel, keptHero, keptLives;
        float keptSpeed;
        const char* secondLine = nullptr;
    } cases[] = {
        { "a huge maxLevel", 2147483647, 0, 3, 1.0f, "maxLevel outside 0 to 999 clamped (1, first: mode 0 2147483647)",
            999, 0, 3, 1.0f },
        { "a negative maxLevel", -5, 0, 3, 1.0f, "maxLevel outside 0 to 999 clamped (1, first: mode 0 -5)", 3, 0, 3,
            1.0f, "maxLevel below lastLevel raised to it (1, first: mode 0 0)" },
        { "a lastHero that is no hero", 4, -7, 3, 1.0f,
            "lastHero that is no hero read as the nearest (1, first: mode 0 -7)", 4, 0, 3, 1.0f },
        { "negative lives", 4, 0, -1000, 1.0f, "lastLifeCount outside 0 to 999 clamped (1, first: mode 0 -1000)", 4,
            0, 0, 1.0f },
        { "an endless speed", 4, 0, 3, inf, "lastSpeed outside the heroes' speeds clamped (1, first: mode 0 inf)", 4,
            0, 3, 1.45f },
        { "a speed that is no number", 4, 0, 3, std::numeric_limits<float>::quiet_NaN(),
            "lastSpeed that is no number read as 1.000000 (1, first: mode 0)", 4, 0, 3, 1.0f },
        { "a speed past the fastest hero", 4, 0, 3, 7.5f,
            "lastSpeed outside the heroes' speeds clamped (1, first: mode 0 7.500000)", 4, 0, 3, 1.45f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The point is signed with the odd values still in it, as they are stored. The signature
        // therefore matches, and it is the clamping that is tested, not the rejection.
        ModeProgress point;
        point.lastLevel = 3;
        point.lastScore = 900;
        point.lastLifeCount = c.lives;
        point.lastSpeed = c.speed;
        storeText("mode0MaxLevel", std::to_string(c.maxLevel));
        storeText("mode0LastHero", std::to_string(c.lastHero));
        storeText("mode0LastLevel", "3");
        storeText("mode0LastScore", "900");
        storeText("mode0LastLifeCount", std::to_string(c.lives));
        storeText("mode0LastLetterState", "0");
        // The text has to read back as exactly the signed float. 1.0 and 7.5 lose nothing in six
        // decimals.
        storeText("mode0LastSpeed", c.speed == inf ? "inf" : std::to_string(c.speed));
        storeText("mode0Sign", engine::base64Encode(continuePointDigest(point, settings().saveGameSeed)));
        app.takeLog();
        restart();
        std::vector<std::string> lines { std::string("SaveGame Ann: ") + c.line + "\n" };
        if (c.secondLine)
            lines.push_back(std::string("SaveGame Ann: ") + c.secondLine + "\n");
        // Comparing the whole list also shows that no other kind of value was reported.
        EXPECT_EQ(app.takeLog(), lines);
        // A clamped value does not cost the player the continue point.
        EXPECT_TRUE(save->hasLastGame(GameMode::Normal));
        EXPECT_EQ(save->getMaxLevel(GameMode::Normal), c.keptMaxLevel);
        EXPECT_EQ(save->getProgress(GameMode::Normal).lastHero, c.keptHero);
        EXPECT_EQ(save->getLastLifeCount(GameMode::Normal), c.keptLives);
        EXPECT_FLOAT_EQ(save->getLastSpeed(GameMode::Normal), c.keptSpeed);
        // Stored back clamped and signed: the next start reads the same values without a word.
        restart();
        EXPECT_EQ(app.takeLog(), std::vector<std::string> {});
        EXPECT_TRUE(save->hasLastGame(GameMode::Normal));
        EXPECT_EQ(save->getMaxLevel(GameMode::Normal), c.keptMaxLevel);
    }
}

// Continue points that no run can make, under an intact signature: each becomes the nearest one a run can
// make, with one log line, and is stored back so that the next start reads it without a word.
TEST_F(SavedProgress, ContinuePointsNoRunCanMakeAreClampedWithOneLine)
{
    // The stored values are texts because one of them, 2147483648, does not fit an int32_t. A case
    // without a line is one the load must leave alone: 99999999 is the highest score kept as it
    // is.
    const struct {
        const char* what;
        const char* maxLevel;
        const char* lastLevel;
        const char* lastScore;
        const char* line;
        int32_t keptMaxLevel, keptLastLevel, keptLastScore;
    } cases[] = {
        { "a last level of a million", "999", "1000000", "900",
            "lastLevel above 999 clamped (1, first: mode 0 1000000)", 999, 999, 900 },
        { "a last level of 2^31-1", "999", "2147483647", "900",
            "lastLevel above 999 clamped (1, first: mode 0 2147483647)", 999, 999, 900 },
        { "a last score of 2^31, read as the highest", "10", "3", "2147483648",
            "lastScore above 99999999 clamped (1, first: mode 0 2147483647)", 10, 3, ModeProgress::kMaxScore },
        { "a last score of 2^31-1", "10", "3", "2147483647",
            "lastScore above 99999999 clamped (1, first: mode 0 2147483647)", 10, 3, ModeProgress::kMaxScore },
        { "the highest last score a run can keep", "10", "3", "99999999", nullptr, 10, 3, ModeProgress::kMaxScore },
        { "a last score of -2^31", "10", "3", "-2147483648",
            "lastScore below what a run can make clamped (1, first: mode 0 -2147483648)", 10, 3, 0 },
        { "a max level 2 below the last level 40", "38", "40", "900",
            "maxLevel below lastLevel raised to it (1, first: mode 0 38)", 40, 40, 900 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The signed numbers are read from the texts with the engine's own conversion, so they
        // equal what the load reads. 2147483648 becomes 2147483647, and signing anything else
        // would fail the check before a clamp could run.
        engine::AttributeSet parsed;
        parsed.setString("level", c.lastLevel);
        parsed.setString("score", c.lastScore);
        ModeProgress point;
        point.lastLevel = parsed.getInt("level", 0);
        point.lastScore = parsed.getInt("score", 0);
        point.lastLifeCount = 3;
        storeText("mode0MaxLevel", c.maxLevel);
        storeText("mode0LastHero", "0");
        storeText("mode0LastLevel", c.lastLevel);
        storeText("mode0LastScore", c.lastScore);
        storeText("mode0LastLifeCount", "3");
        storeText("mode0LastLetterState", "0");
        storeText("mode0LastSpeed", "1.000000");
        storeText("mode0Sign", engine::base64Encode(continuePointDigest(point, settings().saveGameSeed)));
        app.takeLog();
        restart();
        std::vector<std::string> lines;
        if (c.line)
            lines.push_back(std::string("SaveGame Ann: ") + c.line + "\n");
        EXPECT_EQ(app.takeLog(), lines);
        // The first pass checks the values as clamped by the load, the second the same values read
        // back from the store. The restart at the end of each pass must stay silent.
        for (int32_t start = 0; start < 2; ++start) {
            EXPECT_TRUE(save->hasLastGame(GameMode::Normal));
            EXPECT_EQ(save->getMaxLevel(GameMode::Normal), c.keptMaxLevel);
            EXPECT_EQ(save->getLastLevel(GameMode::Normal), c.keptLastLevel);
            EXPECT_EQ(save->getLastScore(GameMode::Normal), c.keptLastScore);
            restart();
            EXPECT_EQ(app.takeLog(), std::vector<std::string> {});
        }
    }
}

// A hand-made store lifts nothing past the levels the modes' manifests hold: the highest level, the medals
// and a signed last level are clamped to them at the load, and a later save keeps them there.
TEST_F(SavedProgress, StoredProgressIsClampedToTheLevelsOfEachModesManifest)
{
    ModeProgress point;
    // One level past the 50 that mode 0 gets below, and signed, so only the level count can bring
    // it down.
    point.lastLevel = 51;
    point.lastScore = 900;
    point.lastLifeCount = 3;
    storeText("mode0MaxLevel", "999");
    // Each character holds two platinum medals, 32 + 4 + 32 = 0x44, so 500 of them claim 1000
    // levels.
    storeText("mode0Medals", std::string(500, static_cast<char>(32 + (4 | 4 << 3))));
    storeText("mode0LastLevel", "51");
    storeText("mode0LastScore", "900");
    storeText("mode0LastLifeCount", "3");
    storeText("mode0LastSpeed", "1.000000");
    storeText("mode0Sign", engine::base64Encode(continuePointDigest(point, settings().saveGameSeed)));
    storeText("mode1MaxLevel", "31");
    // 16 characters hold 32 medals, two more than the 30 levels of mode 1.
    storeText("mode1Medals", std::string(16, static_cast<char>(32 + (1 | 1 << 3))));
    for (int32_t start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        users.close();
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        save = new SaveGame(settings());
        // The counts have to be set before attach(), which loads and clamps the profile. That is
        // why restart() is not used here.
        save->setLevelCounts(50, 30);
        ASSERT_TRUE(save->attach(&users));
        EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 50);
        EXPECT_EQ(save->getLastLevel(GameMode::Normal), 50);
        EXPECT_EQ(save->getProgress(GameMode::Normal).medals.size(), 50u);
        EXPECT_EQ(save->countMedals(GameMode::Normal, game::Medal::Platinum), 50);
        EXPECT_EQ(save->getMaxLevel(GameMode::Retro), 30);
        EXPECT_EQ(save->getProgress(GameMode::Retro).medals.size(), 30u);
        ASSERT_TRUE(save->save());
        EXPECT_EQ(stored("mode0MaxLevel"), "50");
        // 50 medals fill 25 characters exactly, so unpacking adds no extra zero at the end.
        EXPECT_EQ(unpackMedals(stored("mode0Medals")).size(), 50u);
        EXPECT_EQ(stored("mode1MaxLevel"), "30");
    }
    // A manifest that could not be read gives no count, and the built-in bound stays.
    storeText("mode0MaxLevel", "999");
    users.close();
    ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    save = new SaveGame(settings());
    // Taken as a bound, a count of 0 would wipe out the whole highest level.
    save->setLevelCounts(0, 30);
    ASSERT_TRUE(save->attach(&users));
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), ModeProgress::kMaxLevel);
}

TEST_F(SavedProgress, SaveReportsAStoreThatCouldNotBeWritten)
{
    EXPECT_TRUE(save->save());
    const std::filesystem::path file = std::filesystem::path(store.folder()) / "user.reg";
    ASSERT_TRUE(std::filesystem::exists(file));
    // A directory under the file's name can be neither opened for writing nor replaced by renaming
    // a file over it, so the save has to fail.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    save->setLastLevel(GameMode::Normal, 5);
    EXPECT_FALSE(save->save());
    std::filesystem::remove(file);
}

TEST_F(SavedProgress, ClearingTheLastGameKeepsTheRestOfTheMode)
{
    saveRunInBothModes();
    save->setLastHero(GameMode::Normal, 2);
    // Clearing stores the profile by itself. No save() follows, yet the hero set just before is
    // there after the restart.
    save->clearLastGame(GameMode::Normal);
    restart();
    EXPECT_FALSE(save->hasLastGame(GameMode::Normal));
    EXPECT_EQ(save->getLastLifeCount(GameMode::Normal), 0);
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 6);
    EXPECT_EQ(save->getLastSpeed(GameMode::Normal), 1.05f);
    EXPECT_EQ(save->getProgress(GameMode::Normal).lastHero, 2);
    EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 0)), 3);
    EXPECT_TRUE(save->hasLastGame(GameMode::Retro));
}

TEST_F(SavedProgress, LevelMedalsGrowTheListAndCountByValue)
{
    save->setLevelMedal(GameMode::Normal, 9, game::Medal::Gold);
    EXPECT_EQ(save->getProgress(GameMode::Normal).medals.size(), 10u);
    EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 9)), 3);
    // Setting level 9 grew the list to ten entries, and the nine before it were filled with no
    // medal.
    EXPECT_EQ(save->countMedals(GameMode::Normal, game::Medal::None), 9);
    // A level below 0 is ignored, and a medal value past platinum is stored as platinum: 6 becomes
    // 4. Neither changes the length of the list.
    save->setLevelMedal(GameMode::Normal, -1, game::Medal::Platinum);
    save->setLevelMedal(GameMode::Normal, 2, static_cast<game::Medal>(6));
    EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 2)), 4);
    EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, -1)), 0);
    EXPECT_EQ(save->getProgress(GameMode::Normal).medals.size(), 10u);
}

TEST_F(SavedProgress, LettersAreKeptAsBitsForTheContinuedRun)
{
    engine::Ref<PlayerState> state = new PlayerState;
    // O and U belong to positions 0 and 3, the two that must be set in the continued run; position
    // 1 was never collected and must stay empty.
    state->addLetter('O');
    state->addLetter('U');
    save->setLastLetters(GameMode::Retro, *state);
    save->setLastLevel(GameMode::Retro, 2);
    save->setLastScore(GameMode::Retro, 900);
    save->setLastLifeCount(GameMode::Retro, 4);
    save->save();
    restart();
    engine::Ref<PlayerState> continued = new PlayerState;
    continued->initFromSave(*save, GameMode::Retro);
    EXPECT_EQ(continued->getScore(), 900);
    EXPECT_EQ(continued->getLives(), 4);
    EXPECT_TRUE(continued->hasLetter(0));
    EXPECT_FALSE(continued->hasLetter(1));
    EXPECT_TRUE(continued->hasLetter(3));
}

TEST_F(SavedProgress, FollowsTheActiveUserAndKeepsTheLastUserWhenNoneIsActive)
{
    save->raiseMaxLevel(GameMode::Normal, 12);
    // Ann's progress has to be stored before the next user is added, because adding one also makes
    // it active and the SaveGame loads that profile instead.
    save->save();
    engine::Ref<UserProfile> bea = new UserProfile("Bea");
    ASSERT_TRUE(users.addUser(bea.get()));
    EXPECT_EQ(save->getUserName(), "Bea");
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 0);
    users.setActiveUser(0);
    EXPECT_EQ(save->getUserName(), "Ann");
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 12);

    // Bea is removed first, so Ann keeps index 0 and is the last user the SaveGame followed.
    users.removeUser(1);
    users.removeUser(0);
    EXPECT_EQ(users.getActiveUser(), nullptr);
    EXPECT_EQ(save->getUserName(), "Ann");
    EXPECT_EQ(save->getMaxLevel(GameMode::Normal), 12);
    // With no active user there is no profile to write or read, so both calls fail while the
    // values in memory stay.
    EXPECT_FALSE(save->save());
    EXPECT_FALSE(save->load());
}

TEST_F(SavedProgress, OnlyTheAllLevelsUserByExactNameOpensEveryLevelSet)
{
    save->raiseMaxLevel(GameMode::Normal, 11);
    // The limit is 100 when the given name equals the active user's. Another case or a longer name
    // does not match and leaves the limit at the highest level reached, 11 here.
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Normal, "Ann"), 100);
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Normal, "ann"), 11);
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Normal, "Anne"), 11);
    EXPECT_EQ(levelChooserLimit(*save, GameMode::Retro, ""), 0);
}

TEST(SaveGameAttach, FailsOnlyWithoutAUserManager)
{
    test::FakeApp app;
    engine::Ref<SaveGame> save = new SaveGame;
    EXPECT_FALSE(save->attach(nullptr));
    UserManager empty;
    // Attaching works before any user exists. Only the load fails, as there is no profile to read.
    EXPECT_TRUE(save->attach(&empty));
    EXPECT_FALSE(save->load());
    EXPECT_EQ(save->getUserName(), "");
}

} // namespace
