/*
 * Passes the requests of the between-level screens and states on to the three objects given to the
 * constructor. It keeps only references to them, so those objects must outlive it, and it stores
 * no answers: each call asks again. Where a save game or play controller may be absent, the
 * methods answer with an empty or zero value, so callers need no check of their own. The
 * exceptions to plain forwarding work out the next level, start the retro ending and guard the
 * popups.
 */
#include "game/app/flows/GameLinks.h"

#include "engine/core/App.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/SaveGame.h"
#include "game/play/PlayController.h"
#include "game/world/LevelManifest.h"

namespace game {

Theme* GameLinks::getMenuTheme()
{
    return m_flow.getMenuTheme();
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

GameMode GameLinks::getMode()
{
    return m_game.getMode();
}

// The game:: prefix is needed: inside this class the bare name finds this method, which takes no
// argument, and the call would not compile.
int32_t GameLinks::heroScoreTarget()
{
    return game::heroScoreTarget(m_game.getHeroName());
}

Medal GameLinks::getCurrentLevelMedal()
{
    return m_game.getCurrentLevelMedal();
}

// Without a save game the level counts as having no medal.
Medal GameLinks::getLevelMedal(GameMode mode, int32_t levelIndex)
{
    SaveGame* save = m_flow.getSaveGame();
    return save ? save->getLevelMedal(mode, levelIndex) : Medal::None;
}

int32_t GameLinks::getMaxLevel(GameMode mode)
{
    SaveGame* save = m_flow.getSaveGame();
    return save ? save->getMaxLevel(mode) : 0;
}

std::string GameLinks::getHeroName()
{
    return m_game.getHeroName();
}

Theme* GameLinks::getHeroTheme()
{
    return m_run.getHeroTheme();
}

std::string GameLinks::getUserName()
{
    SaveGame* save = m_flow.getSaveGame();
    return save ? save->getUserName() : std::string();
}

int32_t GameLinks::countMedals(GameMode mode, Medal medal)
{
    SaveGame* save = m_flow.getSaveGame();
    return save ? save->countMedals(mode, medal) : 0;
}

StoryScreen* GameLinks::getStoryScreen()
{
    return m_run.getStoryScreen();
}

engine::ScreenMgr* GameLinks::getScreenMgr()
{
    return m_flow.getScreenMgr();
}

engine::MusicPlayer* GameLinks::getMusicPlayer()
{
    return m_flow.getMusicPlayer();
}

std::string GameLinks::getStoryEntryParam()
{
    return m_run.getLevelManifest().getEntryParam(m_run.getSequenceIndex());
}

// Does the same as loadNextLevel, under the name the story scene's interface uses.
void GameLinks::advanceLevelSequence()
{
    m_run.loadNextLevel();
}

Level* GameLinks::getPlayController()
{
    return m_run.getPlayController();
}

int32_t GameLinks::getChainBonusPerFollower()
{
    PlayController* controller = m_run.getPlayController();
    return controller ? controller->getChainBonusPerFollower() : 0;
}

LevelEndNormalScreen* GameLinks::getLevelEndNormalScreen()
{
    return m_run.getLevelEndNormalScreen();
}

LevelEndBonusScreen* GameLinks::getLevelEndBonusScreen()
{
    return m_run.getLevelEndBonusScreen();
}

engine::TransitionScreen* GameLinks::getHeroUnlockNotice()
{
    return m_run.getHeroUnlockNotice();
}

engine::TransitionScreen* GameLinks::getRetroUnlockNotice()
{
    return m_run.getRetroUnlockNotice();
}

engine::TransitionScreen* GameLinks::getPostOnlinePrompt()
{
    return m_run.getPostOnlinePrompt();
}

Theme* GameLinks::getCreatureTheme()
{
    return m_run.getCreatureTheme();
}

// Looks up the number after the current one, so on level 7 it asks for 8. A result of 0 or below
// counts as no next level.
bool GameLinks::hasNextLevel()
{
    return m_run.getLevelManifest().findLevelEntry(m_run.getLevelNumber() + 1) > 0;
}

void GameLinks::loadNextLevel()
{
    m_run.loadNextLevel();
}

// The state gets the play controller as it is at this moment, which may differ from what the run
// returns later.
void GameLinks::endRetroRun()
{
    m_flow.switchState(new RetroEndState(&m_flow, m_run, m_run.getPlayController()));
}

void GameLinks::openPopup(engine::TransitionScreen* screen, GameState* returnState)
{
    // With no screen to show, the flow stays in its current state and returnState is not used.
    if (!screen) {
        if (engine::App* app = engine::getApp())
            app->logText("Game: a popup the flow asked for was never built.\n");
        return;
    }
    m_flow.openPopup(screen, returnState);
}

engine::Bitmap* GameLinks::getImage(const std::string& path)
{
    return loadPicture(path);
}

void GameLinks::playSound(Theme* theme, const std::string& name)
{
    // The base class is named on purpose: an unqualified call would come back to this override and
    // recurse without end.
    LevelEndHost::playSound(theme, name);
}

} // namespace game
