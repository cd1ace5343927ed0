#pragma once
// What the score tests share: a registry in a temporary folder with the score store opened on it, and a
// wait for a list's download to end.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"
#include "engine/platform/TempFolder.h"
#include "game/app/scores/HighScoreStore.h"
#include "game/app/scores/RankedList.h"
#include "support/UiTestApp.h"

namespace test {

constexpr const char* kCompany = "Vantaro";
constexpr const char* kProduct = "OttumDash!";

class ScoreStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
    }
    void TearDown() override { game::HighScoreStore::instance()->close(); }

    // The settings key the store reads its two settings from.
    engine::Ref<engine::RegistryKey> settingsKey()
    {
        return engine::Ref<engine::RegistryKey>(
            app.openRegistryKey(engine::RegistryRoot::CurrentUser, std::string(kCompany) + "\\" + kProduct));
    }
    engine::Ref<engine::RegistryKey> tableKey(const std::string& name)
    {
        return engine::Ref<engine::RegistryKey>(app.openRegistryKey(
            engine::RegistryRoot::CurrentUser, std::string(kCompany) + "\\" + kProduct + "\\scoreboards\\" + name));
    }
    bool openStore()
    {
        game::HighScoreStore* store = game::HighScoreStore::instance();
        const bool opened = store->open(kCompany, kProduct);
        store->setGameId("WZLD");
        return opened;
    }
    // Waits, with a bound, for the list to leave Loading.
    game::ListState settled(const game::RankedList& list, int milliseconds = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (list.getState() == game::ListState::Loading && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return list.getState();
    }

    TempFolder folder;
    UiTestApp app;
};

} // namespace test
