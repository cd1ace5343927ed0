// The hero table: names are matched exactly, a name that is no hero's takes the first hero's row, and the
// master hero alone steps faster, keeps its shape and tells no story.

#include "game/world/Heroes.h"

#include <gtest/gtest.h>

namespace {

TEST(Heroes, OnlyTheMasterHeroByItsExactNameSkipsTheStory)
{
    for (const char* name : { "Derad", "Dizzy", "Rizzo", "Bozz", "doc", "Doc ", "" }) {
        EXPECT_FALSE(game::isMasterHero(name)) << name;
        EXPECT_TRUE(game::heroTellsStory(name)) << name;
    }
    EXPECT_TRUE(game::isMasterHero("Doc"));
    EXPECT_FALSE(game::heroTellsStory("Doc"));
}

TEST(Heroes, ANameIsFoundOnlyByItsExactSpelling)
{
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        { "Derad", "Derad" },
        { "Bozz", "Bozz" },
        { "Doc", "Doc" },
        { "bozz", nullptr },
        { "Doc ", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        const game::HeroRow* hero = game::findHero(c.name);
        if (!c.found) {
            EXPECT_EQ(hero, nullptr) << c.name;
            EXPECT_EQ(&game::heroOrDefault(c.name), &game::kHeroes[0]) << c.name;
            continue;
        }
        ASSERT_NE(hero, nullptr) << c.name;
        EXPECT_STREQ(hero->name, c.found);
        EXPECT_EQ(&game::heroOrDefault(c.name), hero);
    }
}

TEST(Heroes, TheDefaultHeroIsTheFirstAndOpenFromTheStart)
{
    EXPECT_STREQ(game::kDefaultHero, "Derad");
    EXPECT_EQ(game::kHeroes[0].unlockMedals, 0);
    EXPECT_EQ(game::kHeroCount, 5);
}

TEST(Heroes, OnlyTheMasterStepsFasterThanItsSpeedFactor)
{
    for (const game::HeroRow& hero : game::kHeroes)
        EXPECT_EQ(hero.stepBoost, hero.master ? 1.2f : 1.0f) << hero.name;
}

} // namespace
