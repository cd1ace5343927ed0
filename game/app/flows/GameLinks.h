#pragma once
// The Game's side of what the between-level screens and states ask of it: the host of the level-end and
// map screens, the story screen's services, the story scene's and the level end's flow. Every call goes
// straight to the Game that owns it.

#include <cstdint>
#include <string>

#include "game/app/between/BetweenStates.h"
#include "game/app/between/LevelEndHost.h"
#include "game/app/between/MapScreen.h"
#include "game/app/story/StoryScreen.h"
#include "game/app/story/StoryState.h"

namespace game {

class Game;

class GameLinks : public LevelEndHost, public MapScreenHost, public StoryServices, public StoryFlow,
                  public LevelEndFlow {
public:
    explicit GameLinks(Game& game)
        : m_game(game)
    {
    }
    GameLinks(const GameLinks&) = delete;
    GameLinks& operator=(const GameLinks&) = delete;
    ~GameLinks() override = default;

    // Asked by several of them.
    Theme* getMenuTheme() override;
    Theme* getBaseTheme() override;
    std::string getString(const std::string& name) override;
    void onCommand(const std::string& action) override;
    int32_t getMode() override;

    // The level-end screens.
    int32_t heroScoreTarget() override;
    Medal getCurrentLevelMedal() override;

    // The map screens.
    Medal getLevelMedal(int32_t mode, int32_t levelIndex) override;
    int32_t getMaxLevel(int32_t mode) override;

    // The story screen.
    std::string getHeroName() override;
    Theme* getHeroTheme() override;
    std::string getUserName() override;
    int32_t countMedals(int32_t mode, Medal medal) override;

    // The story scene.
    StoryScreen* getStoryScreen() override;
    engine::ScreenMgr* getScreenMgr() override;
    engine::MusicPlayer* getMusicPlayer() override;
    std::string getStoryEntryParam() override;
    void advanceLevelSequence() override;

    // The level end.
    Level* getPlayController() override;
    int32_t getChainBonusPerFollower() override;
    LevelEndNormalScreen* getLevelEndNormalScreen() override;
    LevelEndBonusScreen* getLevelEndBonusScreen() override;
    engine::TransitionScreen* getHeroUnlockNotice() override;
    engine::TransitionScreen* getRetroUnlockNotice() override;
    engine::TransitionScreen* getPostOnlinePrompt() override;
    Theme* getCreatureTheme() override;
    bool hasNextLevel() override;
    void loadNextLevel() override;
    void endRetroRun() override;
    void openPopup(engine::TransitionScreen* screen, GameState* returnState) override;
    engine::Bitmap* getImage(const std::string& path) override;
    void playSound(Theme* theme, const std::string& name) override;

private:
    Game& m_game;
};

} // namespace game
