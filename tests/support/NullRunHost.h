/*
 * Answers host queries with fixed neutral values: empty strings, zeros, false, Medal::None or null
 * pointers, and 1.0 for the speed factor. The setters and the flow calls have empty bodies, so a
 * value passed in is dropped and the matching getter keeps its constant. The manifest is the one
 * piece of state, owned by the double and handed out by reference. No call has to come before
 * another.
 */
#pragma once
// The run's host as a double answers it without a game: no screens, no controller, no saved progress, an
// empty manifest, and every step a no-op. Doubles of the run, the story and the screens between levels
// derive from it and override what their test looks at.

#include <cstdint>
#include <string>

#include "game/app/between/RunHost.h"
#include "game/world/LevelManifest.h"
#include "support/NullResources.h"

namespace test {

class NullRunHost : public game::RunHost, public NullResources {
public:
    std::string getHeroName() override { return ""; }
    int32_t getLevelNumber() override { return 0; }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    bool isInGamePlay() override { return false; }

    std::string getUserName() override { return ""; }
    int32_t countMedals(game::GameMode, game::Medal) override { return 0; }
    // Null, like the other screens and the controllers below, so a test whose code uses one of
    // them has to override that getter.
    game::StoryScreen* getStoryScreen() const override { return nullptr; }
    std::string getStoryEntryParam() override { return ""; }
    void advanceLevelSequence() override { }

    void setMode(game::GameMode) override { }
    int32_t getStartLevel() const override { return 0; }
    // The number is dropped: after setStartLevel(5), getStartLevel() still gives 0. A test that
    // follows a value through the host stores it in its own override.
    void setStartLevel(int32_t) override { }
    // One rather than zero, so that a speed or time multiplied by it stays unchanged.
    float getSpeedFactor() const override { return 1.0f; }
    void setSpeedFactor(float) override { }
    void setHeroName(const std::string&) override { }
    void loadHeroTheme(const std::string&) override { }
    void setLevelNumber(int32_t) override { }
    int32_t getSequenceIndex() const override { return 0; }
    void setSequenceIndex(int32_t) override { }
    // Refers to the member itself, so a change made through it is seen by later calls on the same
    // double and must not be used after the double is gone.
    game::LevelManifest& getLevelManifest() override { return m_manifest; }
    bool hasNextLevel() override { return false; }
    // Starts nothing: the caller gets null, and getPlayController() stays null afterwards too.
    game::LevelRunner* startController(game::GameMode) override { return nullptr; }
    game::LevelRunner* getPlayController() const override { return nullptr; }
    game::Level* getRunningLevel() const override { return nullptr; }
    int32_t getChainBonusPerFollower() const override { return 0; }
    void retirePlayController() override { }
    int32_t heroScoreTarget() override { return 0; }
    void setLevelTheme(game::GameTheme*) override { }
    game::GameScreen* getGameScreen() const override { return nullptr; }
    game::MapScreen* getMapScreen() const override { return nullptr; }
    engine::TransitionScreen* getPauseMenu() const override { return nullptr; }
    engine::TransitionScreen* getGameExitConfirm() const override { return nullptr; }
    engine::TransitionScreen* getLevelLoadScreen() const override { return nullptr; }
    engine::TransitionScreen* getContinuePrompt() const override { return nullptr; }
    engine::TransitionScreen* getHeroUnlockNotice() const override { return nullptr; }
    engine::TransitionScreen* getRetroUnlockNotice() const override { return nullptr; }
    void setHelpScreen(engine::TransitionScreen*) override { }
    game::LevelEndNormalScreen* getLevelEndNormalScreen() const override { return nullptr; }
    game::LevelEndBonusScreen* getLevelEndBonusScreen() const override { return nullptr; }
    engine::TransitionScreen* getRetroEndScreen() const override { return nullptr; }
    engine::TransitionScreen* getPostOnlinePrompt() const override { return nullptr; }
    void connectScreen(engine::TransitionScreen*) override { }
    void enterGamePlay() override { }
    void enterLevelEnd() override { }
    void enterStory() override { }
    void restartPreviousLevel() override { }

private:
    game::LevelManifest m_manifest;
};

} // namespace test
