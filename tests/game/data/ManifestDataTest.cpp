// The shipped manifests: the normal game's five chapters (theme and caption, story scene, ten levels at the
// map's positions, a bonus round) with the finale and the boss as level 50, the retro game's three chapters,
// eighty medal levels in all, and every file they name in the data tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTree.h"
#include "game/world/LevelManifest.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using engine::Vec2;
using Entry = game::ManifestEntryType;

struct Chapter {
    const char* name;
    const char* caption;
};

const Chapter kNormal[] = { { "meadow", "The Meadow" }, { "woods", "The Whispering Woods" },
    { "dunes", "The Sunken Dunes" }, { "glacier", "The Frosty Peaks" }, { "volcano", "The Ember Wastes" } };
const Chapter kRetro[] = { { "meadow", "Retro Meadow" }, { "woods", "Retro Woods" }, { "dunes", "Retro Dunes" } };

const Vec2 kMapPositions[10] = { { 90, 380 }, { 170, 320 }, { 120, 240 }, { 200, 170 }, { 290, 120 }, { 370, 190 },
    { 330, 280 }, { 420, 350 }, { 510, 280 }, { 560, 170 } };

const char* const kHeroesWithStories[] = { "Derad", "Dizzy", "Rizzo", "Bozz" };

std::string twoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class ManifestData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/levels/levelManifestNormal.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        ASSERT_TRUE(normal->load("res/levels/levelManifestNormal.xml"));
        ASSERT_TRUE(retro->load("res/levels/levelManifestRetro.xml"));
        EXPECT_TRUE(app.takeLog().empty());
    }

    static int32_t levelCount(const game::LevelManifest& manifest)
    {
        int32_t levels = 0;
        for (int32_t i = 0; i < manifest.getEntryCount(); ++i)
            levels += manifest.getEntryType(i) == Entry::Level;
        return levels;
    }

    // The chapters' theme entries, the levels in them, their map positions and their bonus rounds: each
    // chapter is its theme entry, then (story and help entries and) ten levels, then its bonus round.
    void expectChapters(const game::LevelManifest& manifest, const Chapter* chapters, int32_t count,
        const std::function<std::string(int32_t)>& levelFile, const std::function<std::string(int32_t)>& bonusFile)
    {
        std::vector<int32_t> themes;
        std::vector<int32_t> bonuses;
        for (int32_t i = 0; i < manifest.getEntryCount(); ++i) {
            if (manifest.getEntryType(i) == Entry::Theme)
                themes.push_back(i);
            if (manifest.getEntryType(i) == Entry::Bonus)
                bonuses.push_back(i);
        }
        ASSERT_EQ(themes.size(), size_t(count));
        ASSERT_EQ(bonuses.size(), size_t(count));
        EXPECT_EQ(themes[0], 0) << "the first entry sets the theme";
        for (int32_t c = 0; c < count; ++c) {
            SCOPED_TRACE(chapters[c].name);
            const int32_t theme = themes[size_t(c)];
            EXPECT_EQ(manifest.getEntryPath(theme), std::string("res/Themes/") + chapters[c].name + "Theme.xml");
            EXPECT_EQ(manifest.getEntryParam(theme), chapters[c].caption);
            for (int32_t k = 1; k <= 10; ++k) {
                const int32_t n = c * 10 + k;
                SCOPED_TRACE("level " + std::to_string(n));
                EXPECT_EQ(manifest.findThemeEntryForLevel(n), theme);
                EXPECT_EQ(manifest.getEntryPath(manifest.findLevelEntry(n)), levelFile(n));
                EXPECT_EQ(manifest.getLevelMapPos(n), kMapPositions[k - 1]);
                EXPECT_EQ(manifest.getThemeLevelRange(n), engine::Point(c * 10 + 1, c * 10 + 10));
            }
            // The bonus round closes the chapter: after its levels but the last ones named here.
            const int32_t bonus = bonuses[size_t(c)];
            EXPECT_EQ(manifest.getEntryPath(bonus), bonusFile(c));
            EXPECT_GT(bonus, manifest.findLevelEntry(c * 10 + 9));
            if (c + 1 < count) {
                EXPECT_GT(bonus, manifest.findLevelEntry(c * 10 + 10));
            }
            EXPECT_LT(bonus, c + 1 < count ? themes[size_t(c) + 1] : manifest.getEntryCount());
        }
    }

    const test::DataPaths paths;
    test::FakeApp app;
    Ref<game::LevelManifest> normal = new game::LevelManifest;
    Ref<game::LevelManifest> retro = new game::LevelManifest;
};

TEST_F(ManifestData, NormalGameHasFiveChaptersOfTenLevelsAndTheBossAtFifty)
{
    EXPECT_EQ(levelCount(*normal), 50);
    expectChapters(
        *normal, kNormal, 5,
        [](int32_t n) {
            return n == 50 ? std::string("res/levels/bossLair.xml")
                           : std::string("res/levels/") + kNormal[(n - 1) / 10].name + twoDigits((n - 1) % 10 + 1) + ".xml";
        },
        [](int32_t c) { return std::string("res/levels/") + kNormal[c].name + "Bonus01.xml"; });
    // The finale, with the boss music's parameter, right before the boss; the boss round ends the game.
    const int32_t boss = normal->findLevelEntry(50);
    ASSERT_GT(boss, 0);
    EXPECT_EQ(normal->getEntryType(boss - 1), Entry::Story);
    EXPECT_EQ(normal->getEntryPath(boss - 1), "finale.xml");
    EXPECT_EQ(normal->getEntryParam(boss - 1), "finalBoss");
    EXPECT_EQ(boss, normal->getEntryCount() - 1);
}

TEST_F(ManifestData, EveryChapterOpensWithItsStory)
{
    std::vector<std::string> stories;
    for (int32_t i = 0; i < normal->getEntryCount(); ++i)
        if (normal->getEntryType(i) == Entry::Story)
            stories.push_back(normal->getEntryPath(i));
    EXPECT_EQ(stories, (std::vector<std::string> { "intro.xml", "chapter2.xml", "chapter3.xml", "chapter4.xml",
                           "chapter5.xml", "finale.xml" }));
    for (int32_t c = 0; c < 5; ++c) {
        // Between the chapter's theme entry and its first level.
        const int32_t first = normal->findLevelEntry(c * 10 + 1);
        const int32_t theme = normal->findThemeEntryForLevel(c * 10 + 1);
        int32_t story = -1;
        for (int32_t i = theme + 1; i < first; ++i)
            if (normal->getEntryType(i) == Entry::Story)
                story = i;
        ASSERT_GE(story, 0) << "chapter " << c + 1;
        EXPECT_EQ(normal->getEntryPath(story), c == 0 ? std::string("intro.xml") : "chapter" + std::to_string(c + 1) + ".xml");
        EXPECT_EQ(normal->getEntryParam(story), "");
    }
}

TEST_F(ManifestData, RetroGameHasThreeChaptersOfTen)
{
    EXPECT_EQ(levelCount(*retro), 30);
    expectChapters(
        *retro, kRetro, 3, [](int32_t n) { return "res/levels/retro" + twoDigits(n) + ".xml"; },
        [](int32_t c) { return "res/levels/retroBonus" + twoDigits(c + 1) + ".xml"; });
    for (int32_t i = 0; i < retro->getEntryCount(); ++i)
        EXPECT_NE(retro->getEntryType(i), Entry::Story) << "retro plays no scenes";
    // Every unlock counts medals over both games: Doc's fifty platinum need fifty of the eighty.
    EXPECT_GE(levelCount(*normal) + levelCount(*retro), 80);
}

// The entries a run plays, in order, by the run's rules: each entry leads to the next, and a cleared level or
// bonus round goes on only while the manifest holds a level after the run's level number (a bonus round leaves
// that number as it is).
std::vector<bool> entriesARunReaches(const game::LevelManifest& manifest)
{
    std::vector<bool> reached(size_t(manifest.getEntryCount()), false);
    int32_t level = 0;
    for (int32_t i = 0; i < manifest.getEntryCount(); ++i) {
        reached[size_t(i)] = true;
        const Entry type = manifest.getEntryType(i);
        if (type == Entry::Level)
            ++level;
        if ((type == Entry::Level || type == Entry::Bonus) && manifest.findLevelEntry(level + 1) <= 0)
            break;
    }
    return reached;
}

TEST_F(ManifestData, EveryEntryOfBothManifestsIsReachedByARun)
{
    for (const game::LevelManifest* manifest : { normal.get(), retro.get() }) {
        const std::vector<bool> reached = entriesARunReaches(*manifest);
        for (int32_t i = 0; i < manifest->getEntryCount(); ++i)
            EXPECT_TRUE(reached[size_t(i)]) << manifest->getEntryPath(i) << " (entry " << i << ") is never played";
    }
}

TEST_F(ManifestData, EveryNamedFileIsInTheDataTree)
{
    for (const game::LevelManifest* manifest : { normal.get(), retro.get() })
        for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
            const std::string path = manifest->getEntryPath(i);
            if (manifest->getEntryType(i) == Entry::Story) {
                for (const char* hero : kHeroesWithStories)
                    EXPECT_TRUE(app.fileExists(std::string("res/story/") + hero + "/" + path)) << hero << " " << path;
                continue;
            }
            EXPECT_TRUE(app.fileExists(path)) << path << " is missing";
        }
}

} // namespace
