#include "game/app/flows/GameLinks.h"

#include "engine/core/App.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/PopupState.h"
#include "game/play/PlayController.h"

namespace game {

Theme* GameLinks::getMenuTheme()
{
    return m_game.getMenuTheme();
}

Theme* GameLinks::getBaseTheme()
{
    return m_game.getBaseTheme();
}

std::string GameLinks::getString(const std::string& name)
{
    return m_game.getString(name);
}

void GameLinks::onCommand(const std::string& action)
{
    m_game.onCommand(action);
}

int32_t GameLinks::getMode()
{
    return m_game.getMode();
}

int32_t GameLinks::heroScoreTarget()
{
    return m_game.heroScoreTarget();
}

Medal GameLinks::getCurrentLevelMedal()
{
    return m_game.getCurrentLevelMedal();
}

Medal GameLinks::getLevelMedal(int32_t mode, int32_t levelIndex)
{
    SaveGame* save = m_game.getSaveGame();
    return save ? save->getLevelMedal(mode, levelIndex) : Medal::None;
}

int32_t GameLinks::getMaxLevel(int32_t mode)
{
    SaveGame* save = m_game.getSaveGame();
    return save ? save->getMaxLevel(mode) : 0;
}

std::string GameLinks::getHeroName()
{
    return m_game.getHeroName();
}

Theme* GameLinks::getHeroTheme()
{
    return m_game.getHeroTheme();
}

std::string GameLinks::getUserName()
{
    SaveGame* save = m_game.getSaveGame();
    return save ? save->getUserName() : std::string();
}

int32_t GameLinks::countMedals(int32_t mode, Medal medal)
{
    SaveGame* save = m_game.getSaveGame();
    return save ? save->countMedals(mode, medal) : 0;
}

StoryScreen* GameLinks::getStoryScreen()
{
    return m_game.getStoryScreen();
}

engine::ScreenMgr* GameLinks::getScreenMgr()
{
    return m_game.getScreenMgr();
}

engine::MusicPlayer* GameLinks::getMusicPlayer()
{
    return m_game.getMusicPlayer();
}

std::string GameLinks::getStoryEntryParam()
{
    return m_game.getLevelManifest().getEntryParam(m_game.getSequenceIndex());
}

void GameLinks::advanceLevelSequence()
{
    m_game.betweenLevels().loadNextLevel();
}

Level* GameLinks::getPlayController()
{
    return m_game.getPlayController();
}

int32_t GameLinks::getChainBonusPerFollower()
{
    PlayController* controller = m_game.getPlayController();
    return controller ? controller->getChainBonusPerFollower() : 0;
}

LevelEndNormalScreen* GameLinks::getLevelEndNormalScreen()
{
    return m_game.betweenLevels().getLevelEndNormalScreen();
}

LevelEndBonusScreen* GameLinks::getLevelEndBonusScreen()
{
    return m_game.betweenLevels().getLevelEndBonusScreen();
}

engine::TransitionScreen* GameLinks::getHeroUnlockNotice()
{
    return m_game.betweenLevels().getHeroUnlockNotice();
}

engine::TransitionScreen* GameLinks::getRetroUnlockNotice()
{
    return m_game.betweenLevels().getRetroUnlockNotice();
}

engine::TransitionScreen* GameLinks::getPostOnlinePrompt()
{
    return m_game.getPostOnlinePrompt();
}

Theme* GameLinks::getCreatureTheme()
{
    return m_game.getCreatureTheme();
}

bool GameLinks::hasNextLevel()
{
    return m_game.getLevelManifest().findLevelEntry(m_game.getLevelNumber() + 1) > 0;
}

void GameLinks::loadNextLevel()
{
    m_game.betweenLevels().loadNextLevel();
}

void GameLinks::endRetroRun()
{
    m_game.switchState(new RetroEndState(&m_game, m_game.getPlayController()));
}

void GameLinks::openPopup(engine::TransitionScreen* screen, GameState* returnState)
{
    if (!screen) {
        if (engine::App* app = engine::getApp())
            app->logText("Game: a popup the flow asked for was never built.\n");
        return;
    }
    m_game.switchState(new PopupState(&m_game, screen, returnState));
}

engine::Bitmap* GameLinks::getImage(const std::string& path)
{
    return loadPicture(path);
}

void GameLinks::playSound(Theme* theme, const std::string& name)
{
    LevelEndHost::playSound(theme, name);
}

} // namespace game
