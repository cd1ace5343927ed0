/*
 * Checks how the game settings travel between a registry key and a GameSettings object. SetUp
 * deletes the product's subkey and opens it afresh, a test may then write raw values through
 * `key`, and loaded() gives back settings filled from that key. The show-link value, the link text
 * and the visit address each have a setter for an engine copy, kept apart from the game's copy
 * that the store ends up with, and the last test relies on that difference.
 */
#include "game/app/GameSettings.h"

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using engine::RegistryKey;
using game::GameSettings;

constexpr const char* kProduct = "GameSettingsTest";

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<RegistryKey> company = app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro");
        ASSERT_TRUE(company);
        // The result is not asserted, since on a first run there is no subkey to delete.
        company->deleteSubkey(kProduct);
        key = app.openRegistryKey(engine::RegistryRoot::CurrentUser, std::string("Vantaro\\") + kProduct);
        ASSERT_TRUE(key);
    }

    Ref<GameSettings> loaded()
    {
        Ref<GameSettings> settings = new GameSettings(kProduct);
        settings->load();
        return settings;
    }

    test::FakeApp app;
    Ref<RegistryKey> key;
};

TEST_F(GameSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    Ref<GameSettings> settings = loaded();
    EXPECT_TRUE(settings->isMouseEnabled());
    EXPECT_TRUE(settings->isTipsEnabled());
    EXPECT_TRUE(settings->isHelperArrowsEnabled());
    EXPECT_FALSE(settings->isLinkShown());
    // One stored value is read with two defaults: when it is absent the game's copy is false and
    // the engine's is true.
    EXPECT_TRUE(settings->getShowLink()) << "the engine's copy reads the shared value with default 1";
    EXPECT_TRUE(settings->isFullScreen());
    EXPECT_EQ(settings->getCrashNoDmpMsg(), "");
    EXPECT_EQ(settings->getCrashDmpMsg(), "");
    EXPECT_EQ(settings->getVisitUrl(), GameSettings::defaultVisitUrl());
    EXPECT_EQ(settings->getLinkImage(), "");
}

TEST_F(GameSettingsTest, TheDumpTextFallsBackToTheOtherCrashText)
{
    key->setString("CrashNoDmpMsg", "Sorry %2");
    Ref<GameSettings> settings = loaded();
    EXPECT_EQ(settings->getCrashNoDmpMsg(), "Sorry %2");
    EXPECT_EQ(settings->getCrashDmpMsg(), "Sorry %2");
}

TEST_F(GameSettingsTest, MistypedValuesReadAsTheirDefaults)
{
    // A string "0" would read as false if it were converted. The expected true shows that a value
    // of the wrong type counts as absent.
    key->setString("MouseEnabled", "0");
    key->setInt("VisitURL", 7);
    key->setString("ShowLink", "1");
    Ref<GameSettings> settings = loaded();
    EXPECT_TRUE(settings->isMouseEnabled());
    EXPECT_EQ(settings->getVisitUrl(), GameSettings::defaultVisitUrl());
    EXPECT_FALSE(settings->isLinkShown());
}

TEST_F(GameSettingsTest, TheGameCopiesAreWrittenLastSoTheStoreKeepsThem)
{
    key->setString("ILink", "res/link");
    key->setString("VisitURL", "https://example.test/");
    Ref<GameSettings> settings = loaded();
    settings->setShowLink(true);
    settings->setILink("engine text");
    settings->setVisitUrl("http://engine.test/");
    settings->setTipsEnabled(false);
    settings->save();
    // The default of -1 tells a missing value from a stored 0. The engine's copy was set to true
    // above, so the 0 can only be the game's copy.
    EXPECT_EQ(key->getInt("ShowLink", -1), 0);
    EXPECT_EQ(key->getString("ILink", ""), "res/link");
    EXPECT_EQ(key->getString("VisitURL", ""), "https://example.test/");
    EXPECT_EQ(key->getInt("TipsEnabled", -1), 0);
    EXPECT_EQ(key->getString("CrashDmpMsg", "absent"), "absent") << "the crash texts are never written";

    Ref<GameSettings> again = loaded();
    EXPECT_FALSE(again->getShowLink()) << "the engine's copy now reads the game's 0";
    EXPECT_FALSE(again->isTipsEnabled());
}

} // namespace
