#pragma once
// The game's side of what the between-level screens and states ask of it: the host of the level-end and
// map screens, the story screen's services, the story scene's and the level end's flow. Every call goes
// to the game's own faces: its services to the world, its flow services and its run.

#include <cstdint>
#include <string>

#include "game/app/between/BetweenStates.h"
#include "game/app/between/LevelEndHost.h"
#include "game/app/between/MapScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/state/FlowServices.h"
#include "game/app/story/StoryScreen.h"
#include "game/app/story/StoryState.h"
#include "game/world/GameServices.h"

namespace game {

class GameLinks : public LevelEndHost, public MapScreenHost, public StoryServices, public StoryFlow,
                  public LevelEndFlow {
public:
    GameLinks(GameServices& game, FlowServices& flow, RunHost& run)
        : m_game(game)
        , m_flow(flow)
        , m_run(run)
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
    GameMode getMode() override;

    // The level-end screens.
    int32_t heroScoreTarget() override;
    Medal getCurrentLevelMedal() override;

    // The map screens.
    Medal getLevelMedal(GameMode mode, int32_t levelIndex) override;
    int32_t getMaxLevel(GameMode mode) override;

    // The story screen.
    std::string getHeroName() override;
    Theme* getHeroTheme() override;
    std::string getUserName() override;
    int32_t countMedals(GameMode mode, Medal medal) override;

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
    GameServices& m_game;
    FlowServices& m_flow;
    RunHost& m_run;
};

} // namespace game
