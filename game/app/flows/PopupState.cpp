#include "game/app/flows/PopupState.h"

#include "engine/ui/EditBox.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/profile/UserManager.h"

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
    if (engine::Scene* scene = m_game->getRootScene(); scene && !scene->hasChild(popups))
        scene->addChild(popups);
    popups->queueScreen(m_screen.get(), 0.0f);
    m_screen.reset();
    m_backToPause = false;
}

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

void PopupState::returnToFreshMainMenu()
{
    m_game->queueMenuMusic();
    m_returnState = new MainMenuState(m_game);
}

void PopupState::backOrClose()
{
    if (m_backToPause) {
        m_backToPause = false;
        show(m_game->getPauseMenu());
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
        { "quit", [](State& s, Text) { s.show(s.m_game->getAppQuitConfirm()); } },
        { "appQuitCancel", &State::closeScreen },
        { "nameEntryDone", &State::closeScreen },
        { "mapConvertDone", &State::closeScreen },
        { "retroLockedOK", &State::closeScreen },
        { "appQuitFinal", [](State& s, Text) { s.m_game->quit(); } },
        { "appContinueYes", [](State& s, Text) {
             if (PlayController* controller = s.m_game->getPlayController())
                 controller->onCommand("gameContinue");
             if (engine::MusicPlayer* music = s.m_game->getMusicPlayer())
                 music->resume();
             s.close();
         } },
        { "appContinueNo", [](State& s, Text) { s.show(s.m_game->getPostOnlinePrompt()); } },
        { "postOnlineScoreYes", [](State& s, Text) { s.endScoredRun(true); } },
        { "postOnlineScoreNo", [](State& s, Text) { s.endScoredRun(false); } },
        { "newUser", [](State& s, Text) {
             UserListScreen* users = s.m_game->getUserSelect();
             engine::TransitionScreen* entry = s.m_game->getUserEntry();
             // A name refused last time is not left typed in the box.
             if (auto* box = entry ? dynamic_cast<engine::EditBox*>(entry->getComponent("nameEntry")) : nullptr)
                 box->setText("");
             s.show(users && users->isFull() ? s.m_game->getNoMoreUsersNotice() : entry);
         } },
        { "userEntryDone", [](State& s, Text) {
             engine::TransitionScreen* entry = s.m_game->getUserEntry();
             auto* box = entry ? dynamic_cast<engine::EditBox*>(entry->getComponent("nameEntry")) : nullptr;
             if (box && !box->getText().empty()) {
                 engine::Ref<UserProfile> profile = new UserProfile(box->getText());
                 UserManager::instance()->addUser(profile.get());
             }
             s.show(s.m_game->getUserSelect());
         } },
        { "deleteUserConfirm", [](State& s, Text) {
             if (UserListScreen* users = s.m_game->getUserSelect())
                 users->deleteSelectedUser();
             s.show(s.m_game->getUserSelect());
         } },
        { "noMoreUserOK", &State::showUserSelect },
        { "userEntryCancel", &State::showUserSelect },
        { "deleteUserCancel", &State::showUserSelect },
        { "mapConvertCheckNormal", [](State& s, Text) { s.m_game->checkMapConverterEntry(0); } },
        { "mapConvertCheckRetro", [](State& s, Text) { s.m_game->checkMapConverterEntry(1); } },
        { "deleteUser", [](State& s, Text) { s.show(s.m_game->getUserDeleteConfirm()); } },
        { "userSelectOk", [](State& s, Text) {
             if (UserListScreen* users = s.m_game->getUserSelect())
                 users->selectUser();
             if (UserManager::instance()->getActiveUser())
                 s.close();
         } },
        { "highScoreResetConfirm", [](State& s, Text) { s.answerScoreReset(true); } },
        { "highScoreResetCancel", [](State& s, Text) { s.answerScoreReset(false); } },
        { "gameExitYes", [](State& s, Text) {
             PlayController* controller = s.m_game->getPlayController();
             if (controller)
                 s.m_game->recordLevelResult(controller->getPlayerState());
             s.m_game->setSequenceIndex(0);
             if (controller)
                 controller->onCommand("levelInterrupted");
             s.returnToFreshMainMenu();
             s.close();
         } },
        { "gameExitNoSave", [](State& s, Text) {
             Game& game = *s.m_game;
             if (SaveGame* save = game.getSaveGame())
                 save->clearLastGame(game.getMode());
             game.setSequenceIndex(0);
             PlayController* controller = game.getPlayController();
             if (controller)
                 controller->onCommand("levelInterrupted");
             if (controller && controller->getPlayerState()->getScore() > 0) {
                 s.show(game.getPostOnlinePrompt());
             } else {
                 game.highScores().setHighScoreRequest(0);
                 s.returnToFreshMainMenu();
                 s.close();
             }
         } },
        { "pauseResume", [](State& s, Text) {
             if (PlayController* controller = s.m_game->getPlayController()) {
                 controller->clearHeldDirections();
                 controller->restoreCursorPos();
             }
             s.close();
         } },
        { "pauseSaveQuit", [](State& s, Text) {
             s.m_backToPause = true;
             s.show(s.m_game->getGameExitConfirm());
         } },
        { "pauseOptions", [](State& s, Text) {
             s.m_backToPause = true;
             if (OptionsMenuScreen* options = s.m_game->getOptionsMenu())
                 options->init(s.m_game, s.m_game->getSettings());
             s.show(s.m_game->getOptionsMenu());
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
    state.show(state.m_game->getUserSelect());
}

void PopupState::closeNotice(PopupState& state, const std::string&)
{
    state.m_backToPause = false;
    state.close();
}

void PopupState::endScoredRun(bool online)
{
    Game& game = *m_game;
    // The local table is saved before the online request goes out.
    if (game.highScores().submitLocalScore(game.getMode()))
        game.highScores().setHighScoreRequest(1);
    if (online) {
        game.highScores().submitOnlineScore(game.getMode());
        game.highScores().setHighScoreRequest(2);
    }
    if (SaveGame* save = game.getSaveGame())
        save->clearLastGame(game.getMode());
    returnToFreshMainMenu();
    close();
}

void PopupState::answerScoreReset(bool reset)
{
    if (reset)
        if (HighScoreScreen* scores = m_game->highScores().getHighScoreScreen())
            scores->reset();
    m_game->highScores().setHighScoreRequest(1);
    close();
}

void PopupState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

} // namespace game
