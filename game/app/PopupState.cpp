/*
 * Shows a popup over the normal screens, carries out the commands its controls send, and switches
 * to another state when it closes. enter() recolours and deactivates the normal screen manager and
 * queues the first screen on the popup manager; show() replaces that screen without leaving the
 * state. Closing takes two steps: close() queues an empty screen and sets m_closing, and update()
 * switches to m_returnState once the popup manager is idle. Until then a command can still change
 * the state that is returned to.
 */
#include "game/app/PopupState.h"

#include "engine/ui/EditBox.h"
#include "game/app/Game.h"
#include "game/app/MainMenuState.h"
#include "game/app/UserManager.h"

namespace game {

PopupState::PopupState(Game* game, engine::TransitionScreen* screen, GameState* returnState)
    : GameState(game)
    , m_screen(screen)
    , m_returnState(returnState)
{
    game->getPopupScreenMgr();
}

PopupState::~PopupState() = default;

void PopupState::enter()
{
    if (engine::ScreenMgr* screens = m_game->getScreenMgr()) {
        screens->setColorRGB(-0.2f, -0.2f, -0.2f);
        screens->setColorMode(1);
        screens->deactivate();
    }
    engine::ScreenMgr* popups = m_game->getPopupScreenMgr();
    // The popup manager is obtained from Game and may already be in the scene, so it is added only
    // when absent.
    if (engine::Scene* scene = m_game->getRootScene(); scene && !scene->hasChild(popups))
        scene->addChild(popups);
    popups->queueScreen(m_screen.get(), 0.0f);
    // This state gives up its reference to the first screen here; later screens come through
    // show().
    m_screen.reset();
    m_backToPause = false;
}

// Restores only the colours; the screens were activated again in update(), before the switch.
void PopupState::exit()
{
    if (engine::ScreenMgr* screens = m_game->getScreenMgr()) {
        screens->setColorRGB(0.0f, 0.0f, 0.0f);
        screens->setColorMode(0);
    }
}

void PopupState::close()
{
    m_game->getPopupScreenMgr()->queueScreen(nullptr, 0.0f);
    m_closing = true;
}

void PopupState::update(const engine::FrameEvent&)
{
    engine::ScreenMgr* popups = m_game->getPopupScreenMgr();
    // Waits for the popup's closing transition, which would be cut off if the manager left the
    // scene earlier.
    if (!m_closing || popups->isBusy())
        return;
    if (engine::Scene* scene = m_game->getRootScene(); scene && scene->hasChild(popups))
        scene->removeChild(popups);
    if (engine::ScreenMgr* screens = m_game->getScreenMgr())
        screens->activate();
    m_closing = false;
    m_game->switchState(m_returnState.get());
}

void PopupState::show(engine::TransitionScreen* screen)
{
    m_game->getPopupScreenMgr()->queueScreen(screen, 0.0f);
}

// Replaces the state the popup was opened from, so that an ended game is not returned to. It does
// not close the popup; close() has to follow for the switch to happen.
void PopupState::returnToFreshMainMenu()
{
    m_game->queueMenuMusic();
    m_returnState = new MainMenuState(m_game);
}

// The flag is set when the exit question or the options are opened from the pause menu. The next
// done or gameExitNo then leads back to that menu and uses up the flag, so the one after it closes
// the popup.
void PopupState::backOrClose()
{
    if (m_backToPause) {
        m_backToPause = false;
        show(m_game->getPauseMenu());
    } else {
        close();
    }
}

void PopupState::onCommand(const std::string& text)
{
    Game& game = *m_game;
    if (text == "done" || text == "gameExitNo") {
        backOrClose();
    } else if (text == "quit") {
        show(game.getAppQuitConfirm());
    } else if (text == "appQuitCancel" || text == "nameEntryDone" || text == "mapConvertDone"
        || text == "retroLockedOK") {
        close();
    } else if (text == "appQuitFinal") {
        game.quit();
    } else if (text == "appContinueYes") {
        if (PlayController* controller = game.getPlayController())
            controller->onCommand("gameContinue");
        if (engine::MusicPlayer* music = game.getMusicPlayer())
            music->resume();
        close();
    } else if (text == "appContinueNo") {
        show(game.getPostOnlinePrompt());
    } else if (text == "postOnlineScoreYes" || text == "postOnlineScoreNo") {
        // The local table is saved before the online request goes out.
        if (game.highScores().submitLocalScore(game.getMode()))
            game.highScores().setHighScoreRequest(1);
        // A successful local submit sets request 1. Choosing to go online replaces it with 2,
        // whatever the local submit returned.
        if (text == "postOnlineScoreYes") {
            game.highScores().submitOnlineScore(game.getMode());
            game.highScores().setHighScoreRequest(2);
        }
        if (SaveGame* save = game.getSaveGame())
            save->clearLastGame(game.getMode());
        returnToFreshMainMenu();
        close();
    } else if (text == "newUser") {
        UserListScreen* users = game.getUserSelect();
        engine::TransitionScreen* entry = game.getUserEntry();
        // A name refused last time is not left typed in the box.
        if (auto* box = entry ? dynamic_cast<engine::EditBox*>(entry->getComponent("nameEntry")) : nullptr)
            box->setText("");
        show(users && users->isFull() ? game.getNoMoreUsersNotice() : entry);
    } else if (text == "userEntryDone") {
        engine::TransitionScreen* entry = game.getUserEntry();
        auto* box = entry ? dynamic_cast<engine::EditBox*>(entry->getComponent("nameEntry")) : nullptr;
        // An empty name adds no user, and the list is shown again either way.
        if (box && !box->getText().empty()) {
            engine::Ref<UserProfile> profile = new UserProfile(box->getText());
            UserManager::instance()->addUser(profile.get());
        }
        show(game.getUserSelect());
    } else if (text == "deleteUserConfirm") {
        if (UserListScreen* users = game.getUserSelect())
            users->deleteSelectedUser();
        show(game.getUserSelect());
    } else if (text == "noMoreUserOK" || text == "userEntryCancel" || text == "deleteUserCancel") {
        show(game.getUserSelect());
    } else if (text == "mapConvertCheckNormal") {
        game.checkMapConverterEntry(0);
    } else if (text == "mapConvertCheckRetro") {
        game.checkMapConverterEntry(1);
    } else if (text == "deleteUser") {
        show(game.getUserDeleteConfirm());
    } else if (text == "userSelectOk") {
        if (UserListScreen* users = game.getUserSelect())
            users->selectUser();
        // The list stays open until a user is active; the main menu would otherwise have to ask
        // again.
        if (UserManager::instance()->getActiveUser())
            close();
    } else if (text == "highScoreResetConfirm" || text == "highScoreResetCancel") {
        if (text == "highScoreResetConfirm")
            if (HighScoreScreen* scores = game.highScores().getHighScoreScreen())
                scores->reset();
        game.highScores().setHighScoreRequest(1);
        close();
    } else if (text == "gameExitYes") {
        // The result is recorded first, before the sequence index goes back to 0 and the
        // controller is told of the interruption, as either step could affect what gets recorded.
        PlayController* controller = game.getPlayController();
        if (controller)
            game.recordLevelResult(controller->getPlayerState());
        game.setSequenceIndex(0);
        if (controller)
            controller->onCommand("levelInterrupted");
        returnToFreshMainMenu();
        close();
    } else if (text == "gameExitNoSave") {
        if (SaveGame* save = game.getSaveGame())
            save->clearLastGame(game.getMode());
        game.setSequenceIndex(0);
        PlayController* controller = game.getPlayController();
        if (controller)
            controller->onCommand("levelInterrupted");
        // With a score above 0 the online prompt comes next, and its yes and no commands finish
        // the return to the menu. With a score of 0, or no controller, there is nothing to submit
        // and the popup closes at once.
        if (controller && controller->getPlayerState()->getScore() > 0) {
            show(game.getPostOnlinePrompt());
        } else {
            game.highScores().setHighScoreRequest(0);
            returnToFreshMainMenu();
            close();
        }
    } else if (text == "pauseResume") {
        if (PlayController* controller = game.getPlayController()) {
            // Held directions are dropped, because a key released during the pause could otherwise
            // go on counting as held.
            controller->clearHeldDirections();
            controller->restoreCursorPos();
        }
        close();
    } else if (text == "pauseSaveQuit") {
        m_backToPause = true;
        show(game.getGameExitConfirm());
    } else if (text == "pauseOptions") {
        m_backToPause = true;
        if (OptionsMenuScreen* options = game.getOptionsMenu())
            options->init(&game, game.getSettings());
        show(game.getOptionsMenu());
    } else if (text == "heroUnlockOK" || text == "retroUnlockOK") {
        m_backToPause = false;
        close();
    }
}

} // namespace game
