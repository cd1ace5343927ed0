/*
 * Keeps a popup above the deactivated main screens and answers its buttons. enter queues the first
 * screen; the handlers then swap screens with show or end the popup with close. close only marks
 * the state, and update finishes once the popup manager is idle: it reactivates the main screens
 * and switches to the return state. Handlers that end a run first replace that return state with a
 * new main menu, and some leave a score request that the menu reads on entry.
 */
#include "game/app/flows/PopupState.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserListScreen.h"
#include "game/app/profile/UserManager.h"
#include "game/app/scores/HighScoreScreen.h"
#include "game/play/LevelRunner.h"
#include "game/world/PlayerState.h"

namespace game {

// The screen and the return state are held by Ref, but the hosts by plain reference, so the hosts
// have to outlive this state. The popup manager is not stored; the methods ask the services for it
// each time.
PopupState::PopupState(FlowServices* services, MenuHost& menu, RunHost& run, HighScoreHost& scores,
    engine::TransitionScreen* screen, GameState* returnState)
    : GameState(services)
    , m_menu(menu)
    , m_run(run)
    , m_scores(scores)
    , m_screen(screen)
    , m_returnState(returnState)
{
    services->getPopupScreenMgr();
}

PopupState::~PopupState() = default;

void PopupState::enter()
{
    if (engine::ScreenMgr* screens = m_services->getScreenMgr()) {
        // Adding -0.2 to each channel darkens the main screens, for example from 0.7 to 0.5. exit
        // undoes the colour, while reactivating the screens is left to update.
        screens->setColorRGB(-0.2f, -0.2f, -0.2f);
        screens->setColorMode(engine::ColorMode::Additive);
        screens->deactivate();
    }
    engine::ScreenMgr* popups = m_services->getPopupScreenMgr();
    // The manager is shared and may still be in the scene from an earlier popup; the test keeps it
    // from being added twice.
    if (engine::Scene* scene = m_services->getRootScene(); scene && !scene->hasChild(popups))
        scene->addChild(popups);
    popups->queueScreen(m_screen.get(), 0.0f);
    // The reference only carries the screen from the constructor to this point. It is dropped
    // after the queueing, so one PopupState opens its first screen once.
    m_screen.reset();
    m_backToPause = false;
}

void PopupState::exit()
{
    if (engine::ScreenMgr* screens = m_services->getScreenMgr()) {
        screens->setColorRGB(0.0f, 0.0f, 0.0f);
        screens->setColorMode(engine::ColorMode::None);
    }
}

void PopupState::close()
{
    // A null screen makes the current one leave with nothing to follow it. This state has to stay
    // current until then, because its update does the rest.
    m_services->getPopupScreenMgr()->queueScreen(nullptr, 0.0f);
    m_closing = true;
}

void PopupState::update(const engine::FrameEvent&)
{
    engine::ScreenMgr* popups = m_services->getPopupScreenMgr();
    if (!m_closing || popups->isBusy())
        return;
    if (engine::Scene* scene = m_services->getRootScene(); scene && scene->hasChild(popups))
        scene->removeChild(popups);
    if (engine::ScreenMgr* screens = m_services->getScreenMgr())
        screens->activate();
    // Cleared before the switch, so a further update does not take the popup down a second time.
    m_closing = false;
    m_services->switchState(m_returnState.get());
}

void PopupState::show(engine::TransitionScreen* screen)
{
    m_services->getPopupScreenMgr()->queueScreen(screen, 0.0f);
}

void PopupState::returnToFreshMainMenu()
{
    m_services->queueMenuMusic();
    // update reads m_returnState only after the popup has gone, so replacing it here is enough to
    // keep this popup from going back to the state it was opened from.
    m_returnState = m_services->makeMainMenu();
}

void PopupState::backOrClose()
{
    // The flag is spent on use. pauseOptions sets it, the first "done" leads back to the pause
    // menu, and the next call closes the popup. Options opened from the main menu find it false
    // and close at once.
    if (m_backToPause) {
        m_backToPause = false;
        show(m_run.getPauseMenu());
    } else {
        close();
    }
}

ActionTable<PopupState> PopupState::actions()
{
    using State = PopupState;
    using Text = const std::string&;
    static constexpr ActionRow<State> rows[] = {
        { "done", [](State& s, Text) { s.backOrClose(); } },
        { "gameExitNo", [](State& s, Text) { s.backOrClose(); } },
        { "quit", [](State& s, Text) { s.show(s.m_menu.getAppQuitConfirm()); } },
        { "appQuitCancel", &State::closeScreen },
        { "nameEntryDone", &State::closeScreen },
        { "mapConvertDone", &State::closeScreen },
        { "retroLockedOK", &State::closeScreen },
        { "appQuitFinal", [](State& s, Text) { s.m_services->quit(); } },
        { "appContinueYes", [](State& s, Text) {
             if (LevelRunner* controller = s.m_run.getPlayController())
                 controller->onCommand("gameContinue");
             if (engine::MusicPlayer* music = s.m_services->getMusicPlayer())
                 music->resume();
             s.close();
         } },
        { "appContinueNo", [](State& s, Text) { s.show(s.m_run.getPostOnlinePrompt()); } },
        { "postOnlineScoreYes", [](State& s, Text) { s.endScoredRun(true); } },
        { "postOnlineScoreNo", [](State& s, Text) { s.endScoredRun(false); } },
        { "newUser", [](State& s, Text) {
             UserListScreen* users = s.m_menu.getUserSelect();
             engine::TransitionScreen* entry = s.m_menu.getUserEntry();
             // A name refused last time is not left typed in the box.
             if (auto* box = entry ? entry->find<engine::EditBox>("nameEntry") : nullptr)
                 box->setText("");
             s.show(users && users->isFull() ? s.m_menu.getNoMoreUsersNotice() : entry);
         } },
        { "userEntryDone", [](State& s, Text) {
             engine::TransitionScreen* entry = s.m_menu.getUserEntry();
             auto* box = entry ? entry->find<engine::EditBox>("nameEntry") : nullptr;
             if (box && !box->getText().empty()) {
                 engine::Ref<UserProfile> profile = new UserProfile(box->getText());
                 UserManager::instance()->addUser(profile.get());
             }
             s.show(s.m_menu.getUserSelect());
         } },
        { "deleteUserConfirm", [](State& s, Text) {
             if (UserListScreen* users = s.m_menu.getUserSelect())
                 users->deleteSelectedUser();
             s.show(s.m_menu.getUserSelect());
         } },
        { "noMoreUserOK", &State::showUserSelect },
        { "userEntryCancel", &State::showUserSelect },
        { "deleteUserCancel", &State::showUserSelect },
        { "mapConvertCheckNormal", [](State& s, Text) { s.m_menu.checkMapConverterEntry(GameMode::Normal); } },
        { "mapConvertCheckRetro", [](State& s, Text) { s.m_menu.checkMapConverterEntry(GameMode::Retro); } },
        { "deleteUser", [](State& s, Text) { s.show(s.m_menu.getUserDeleteConfirm()); } },
        { "userSelectOk", [](State& s, Text) {
             if (UserListScreen* users = s.m_menu.getUserSelect())
                 users->selectUser();
             // Without an active user the popup stays open; closing it would only make the main
             // menu ask for a user again.
             if (UserManager::instance()->getActiveUser())
                 s.close();
         } },
        { "highScoreResetConfirm", [](State& s, Text) { s.answerScoreReset(true); } },
        { "highScoreResetCancel", [](State& s, Text) { s.answerScoreReset(false); } },
        { "gameExitYes", [](State& s, Text) {
             // The result is recorded from the player state before the level is interrupted.
             // Unlike gameExitNoSave, this path does not clear the stored last game.
             LevelRunner* controller = s.m_run.getPlayController();
             if (PlayerState* player = controller ? controller->getPlayerState() : nullptr)
                 s.m_run.recordLevelResult(*player);
             s.m_run.setSequenceIndex(0);
             if (controller)
                 controller->onCommand("levelInterrupted");
             s.returnToFreshMainMenu();
             s.close();
         } },
        { "gameExitNoSave", [](State& s, Text) {
             if (SaveGame* save = s.m_services->getSaveGame())
                 save->clearLastGame(s.m_run.getMode());
             s.m_run.setSequenceIndex(0);
             LevelRunner* controller = s.m_run.getPlayController();
             if (controller)
                 controller->onCommand("levelInterrupted");
             // A score above 0 leads to the online prompt, and both of its answers end the run
             // through endScoredRun. A score of 0 skips that, and the Menu request brings up the
             // main menu rather than a score table.
             if (controller && controller->getPlayerState()->getScore() > 0) {
                 s.show(s.m_run.getPostOnlinePrompt());
             } else {
                 s.m_scores.setHighScoreRequest(HighScoreRequest::Menu);
                 s.returnToFreshMainMenu();
                 s.close();
             }
         } },
        { "pauseResume", [](State& s, Text) {
             if (LevelRunner* controller = s.m_run.getPlayController())
                 controller->releaseInput();
             s.close();
         } },
        { "pauseSaveQuit", [](State& s, Text) {
             s.m_backToPause = true;
             s.show(s.m_run.getGameExitConfirm());
         } },
        { "pauseOptions", [](State& s, Text) {
             s.m_backToPause = true;
             s.show(s.m_services->prepareOptionsMenu());
         } },
        { "heroUnlockOK", &State::closeNotice },
        { "retroUnlockOK", &State::closeNotice },
    };
    return rows;
}

void PopupState::closeScreen(PopupState& state, const std::string&)
{
    state.close();
}

void PopupState::showUserSelect(PopupState& state, const std::string&)
{
    state.show(state.m_menu.getUserSelect());
}

void PopupState::closeNotice(PopupState& state, const std::string&)
{
    state.m_backToPause = false;
    state.close();
}

void PopupState::endScoredRun(bool online)
{
    // The local table is saved before the online request goes out.
    if (m_scores.submitLocalScore(m_run.getMode()))
        m_scores.setHighScoreRequest(HighScoreRequest::LocalTable);
    // This comes second so that its request wins: with online true the global table opens whatever
    // the local submission returned. With online false and no success there, the request keeps its
    // earlier value.
    if (online) {
        m_scores.submitOnlineScore(m_run.getMode());
        m_scores.setHighScoreRequest(HighScoreRequest::GlobalTable);
    }
    if (SaveGame* save = m_services->getSaveGame())
        save->clearLastGame(m_run.getMode());
    returnToFreshMainMenu();
    close();
}

void PopupState::answerScoreReset(bool reset)
{
    if (reset)
        if (HighScoreScreen* scores = m_scores.getHighScoreScreen())
            scores->reset();
    // Set for both answers, so a main menu returned to opens the local table again, whether it was
    // reset or not.
    m_scores.setHighScoreRequest(HighScoreRequest::LocalTable);
    close();
}

void PopupState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

} // namespace game
