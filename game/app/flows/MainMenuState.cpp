/*
 * Answers the action texts that come in while no run is on. Entering the state clears away the
 * last run, reads the active user and queues a requested score table or else the main menu.
 * onCommand then looks an action up in a fixed table and, failing that, tries the hero and
 * level-set prefixes; the handlers queue screens, open popups or switch to NewGameState. A new run
 * collects its mode, hero, speed and start level step by step in the shared RunHost, which also
 * holds the one level manifest that the map screens load.
 */
#include "game/app/flows/MainMenuState.h"

#include <cstdio>

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/between/MapScreen.h"
#include "game/app/between/TrophyMapScreen.h"
#include "game/app/editor/EditorHost.h"
#include "game/app/flows/RunStates.h"
#include "game/app/profile/GameSettings.h"
#include "game/app/profile/HeroChooserScreen.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/SaveGameScreens.h"
#include "game/app/profile/UserListScreen.h"
#include "game/app/scores/HighScoreScreen.h"
#include "game/app/story/StoryScreen.h"
#include "game/play/LevelRunner.h"
#include "game/world/LevelManifest.h"

namespace game {

namespace {

constexpr float kMenuDelay = 0.2f;

} // namespace

MainMenuState::MainMenuState(FlowServices* services, MenuHost& menu, RunHost& run, EditorHost& editor,
    HighScoreHost& scores)
    : GameState(services)
    , m_menu(menu)
    , m_run(run)
    , m_editor(editor)
    , m_scores(scores)
{
}

// Runs again whenever a popup returns to this state, so whatever the popup changed, such as the
// active user or the score request, is read afresh.
void MainMenuState::enter()
{
    // A play-test of the editor's level ends here, as every run does.
    m_editor.setPlayTesting(false);
    if (engine::Container* background = m_services->getMenuBackground())
        background->setVisible(true);
    emptyPlayController();
    // The cached user is refreshed only here; update tests this pointer and does not ask the
    // UserManager.
    m_activeUser = UserManager::instance()->getActiveUser();
    engine::ScreenMgr* screens = m_services->getScreenMgr();
    HighScoreHost& scores = m_scores;
    // A popup that ended a run or reset the scores may leave a request behind. LocalTable and
    // GlobalTable both open the score screen in place of the menu. Without a score screen the main
    // menu is queued and the request stays set.
    if (scores.getHighScoreRequest() != HighScoreRequest::Menu && scores.getHighScoreScreen()) {
        const bool global = scores.getHighScoreRequest() == HighScoreRequest::GlobalTable;
        scores.getHighScoreScreen()->show(m_run.getMode(), global);
        if (screens)
            screens->queueScreen(scores.getHighScoreScreen(), 0.0f);
        // A request counts once; without this reset every later entry would open the scores again
        // instead of the menu.
        scores.setHighScoreRequest(HighScoreRequest::Menu);
    } else if (screens) {
        screens->queueScreen(m_menu.getMainMenu(), kMenuDelay);
    }
    refreshTexts();
    showWebLink();
    if (engine::TransitionScreen* menu = m_menu.getMainMenu())
        if (engine::Component* lock = menu->getComponent("retroLockGrp"))
            lock->setVisible(m_menu.isRetroLocked());
}

void MainMenuState::update(const engine::FrameEvent&)
{
    // The user select popup closes on its OK only once a user is active. The return to enter then
    // fills m_activeUser, which ends this check.
    if (m_activeUser)
        return;
    engine::ScreenMgr* screens = m_services->getScreenMgr();
    UserListScreen* userSelect = m_menu.getUserSelect();
    if (!screens || screens->isBusy() || !userSelect)
        return;
    userSelect->init();
    popup(userSelect);
}

void MainMenuState::refreshTexts()
{
    engine::TransitionScreen* menu = m_menu.getMainMenu();
    SaveGame* save = m_services->getSaveGame();
    if (menu && save)
        fillWelcomeTexts(*menu, *save, m_services->getString("welcomeNewUser"),
            m_services->getString("welcomeExistingUser"));
}

// Shows either the link group or its replacement. The link needs its group, its button, settings
// that allow it and a normal picture on disk; if one of these is missing, the replacement is shown
// where the menu has one.
void MainMenuState::showWebLink()
{
    engine::TransitionScreen* menu = m_menu.getMainMenu();
    if (!menu)
        return;
    engine::Component* linkGroup = menu->getComponent("gameLinkGrp");
    engine::Component* noLinkGroup = menu->getComponent("noGameLinkGrp");
    auto* button = menu->find<engine::ImageButton>("gameLinkBtn");
    auto showLink = [&](bool shown) {
        if (linkGroup)
            linkGroup->setVisible(shown);
        if (noLinkGroup)
            noLinkGroup->setVisible(!shown);
        // The lambda clears the button's own Input flag but never sets it, so the successful path
        // has to set the flag itself.
        if (button && !shown)
            button->clearOwnFlags(engine::Component::Input);
    };
    GameSettings* settings = m_services->getSettings();
    engine::App* app = engine::getApp();
    if (!linkGroup || !button || !settings || !settings->isLinkShown() || !app) {
        showLink(false);
        return;
    }
    // The setting is a path stem, not a file name: "pics/link" would give "pics/linkNormal.png"
    // and "pics/linkHigh.png". Only the first is required; a missing second one is passed on as
    // null.
    const std::string image = settings->getLinkImage();
    const std::string normalFile = image + "Normal.png";
    const std::string highFile = image + "High.png";
    engine::Ref<engine::Bitmap> normal = app->platformFileExists(normalFile) ? app->getDiskImage(normalFile) : nullptr;
    if (!normal) {
        showLink(false);
        return;
    }
    engine::Ref<engine::Bitmap> high = app->platformFileExists(highFile) ? app->getDiskImage(highFile) : nullptr;
    button->setImages(normal.get(), high.get(), nullptr);
    button->setOwnFlags(engine::Component::Input);
    showLink(true);
}

void MainMenuState::queue(engine::TransitionScreen* screen)
{
    if (engine::ScreenMgr* screens = m_services->getScreenMgr())
        screens->queueScreen(screen, 0.0f);
}

void MainMenuState::popup(engine::TransitionScreen* screen)
{
    m_services->openPopup(screen, this);
}

void MainMenuState::beginNewRun(GameMode mode)
{
    // The mode is kept twice: m_run holds it for the screens and the save lookups, while
    // m_chosenMode is what startRun later hands to NewGameState.
    m_chosenMode = mode;
    m_run.setMode(mode);
    m_run.setSpeedFactor(1.0f);
    SaveGame* save = m_services->getSaveGame();
    // A stored game of this mode halts the setup here. The answer comes back as an action:
    // saveGameContinue starts the run with restore set, while saveGameNoContinue clears the stored
    // game and does the two steps below itself.
    if (save && save->hasLastGame(mode)) {
        queue(m_menu.getRestoreGamePrompt());
        return;
    }
    // Retro has no level chooser: a new retro run starts at its first entry, whatever set normal mode chose.
    m_run.setStartLevel(0);
    showHeroChooser();
}

void MainMenuState::showHeroChooser()
{
    if (HeroChooserScreen* chooser = m_menu.getHeroChooser())
        chooser->init();
    queue(m_menu.getHeroChooser());
}

// A locked hero's button still stores its name and speed, but starts nothing.
void MainMenuState::chooseHero(const std::string& name)
{
    m_run.setHeroName(name);
    m_run.setSpeedFactor(m_menu.heroSpeedFactor(name));
    if (m_menu.isHeroLocked(name))
        return;
    m_menu.playMenuSound(name + "ActiveSound", 1.0f, 1.0f);
    m_run.loadHeroTheme(name);
    SaveGame* save = m_services->getSaveGame();
    // Only normal mode offers the level chooser, and only from a reached level of 11 upwards. At
    // 10 or below the run starts at once with the start level already set.
    if (m_run.getMode() == GameMode::Normal && save && save->getMaxLevel(GameMode::Normal) > 10)
        m_menu.showLevelChooser();
    else
        startRun(false);
}

// Set 1 and unreadable numbers start at the first entry; a set beyond the reached level is ignored.
void MainMenuState::chooseLevelSet(const std::string& text)
{
    int32_t n = 1;
    // The prefix "chooseLevelSet" is 14 characters long, so the number starts at offset 14 and
    // "chooseLevelSet21" gives 21. The length test catches the bare prefix, which has no number to
    // parse.
    if (text.size() <= 14 || std::sscanf(text.c_str() + 14, "%d", &n) != 1)
        n = 1;
    if (n == 1) {
        m_run.setStartLevel(0);
        startRun(false);
        return;
    }
    SaveGame* save = m_services->getSaveGame();
    // With a reached level of 15, set 21 does nothing. findLevelEntry only confirms that the
    // manifest has the level; setStartLevel gets the number itself, not the entry found.
    if (!save || n > save->getMaxLevel(m_run.getMode()) || m_run.getLevelManifest().findLevelEntry(n) < 1)
        return;
    m_run.setStartLevel(n);
    startRun(false);
}

// The run

void MainMenuState::startRun(bool restore)
{
    // Only saveGameContinue passes restore as true. The mode is the one beginNewRun stored last,
    // not the current mode of m_run.
    m_services->switchState(new NewGameState(m_services, m_run, m_chosenMode, restore));
}

// The level of the last run leaves the controller; the controller stays until the next run replaces it.
void MainMenuState::emptyPlayController()
{
    if (LevelRunner* controller = m_run.getPlayController()) {
        controller->clearObjects();
        controller->removeAllDecos();
    }
}

// The method is static, so each row's function is given the state it works on. The lambdas capture
// nothing and refer to that argument alone, and the static array outlives the call that returns
// it.
ActionTable<MainMenuState> MainMenuState::actions()
{
    using State = MainMenuState;
    using Text = const std::string&;
    static constexpr ActionRow<State> rows[] = {
        { "newGame", [](State& s, Text) {
             s.beginNewRun(GameMode::Normal);
             // The trophy map or the map editor may have left the retro manifest in the shared
             // RunHost. chooseLevelSet looks its number up there, so the normal one is loaded
             // here.
             s.m_run.getLevelManifest().load(levelManifestPath(GameMode::Normal));
         } },
        { "newRetro", [](State& s, Text) {
             if (s.m_menu.isRetroLocked())
                 s.popup(s.m_menu.getRetroLockedNotice());
             else
                 s.beginNewRun(GameMode::Retro);
         } },
        { "saveGameContinue", [](State& s, Text) { s.startRun(true); } },
        { "saveGameNoContinue", [](State& s, Text) {
             if (SaveGame* save = s.m_services->getSaveGame())
                 save->clearLastGame(s.m_run.getMode());
             s.m_run.setStartLevel(0);
             s.showHeroChooser();
         } },
        { "levelChooseCancel", [](State& s, Text) { s.showHeroChooser(); } },
        { "speedChooseCancel", [](State& s, Text) {
             SaveGame* save = s.m_services->getSaveGame();
             if (save && save->getMaxLevel(s.m_run.getMode()) > 10)
                 s.m_menu.showLevelChooser();
             else
                 s.showHeroChooser();
         } },
        { "heroChooseCancel", &State::showMainMenu },
        { "mapEditClose", &State::showMainMenu },
        { "highScoreDone", &State::showMainMenu },
        { "edit", [](State& s, Text) {
             if (s.m_editor.isEditorEnabled())
                 s.m_editor.openEditor();
         } },
        { "options", [](State& s, Text) {
             s.popup(s.m_services->prepareOptionsMenu());
         } },
        { "mapTrophyDone", [](State& s, Text action) {
             if (engine::Container* background = s.m_services->getMenuBackground())
                 background->setVisible(true);
             showMainMenu(s, action);
         } },
        { "quit", [](State& s, Text) { s.popup(s.m_menu.getAppQuitConfirm()); } },
        { "highScoreReset", [](State& s, Text) { s.popup(s.m_scores.getHighScoreResetConfirm()); } },
        { "gameLink", [](State& s, Text) { s.m_menu.openUrl(); } },
        { "changeUser", [](State& s, Text) { s.popup(s.m_menu.getUserSelect()); } },
        { "displayTrophyMap", [](State& s, Text) { s.showTrophyMap(GameMode::Normal, true); } },
        { "levelMapAdventure", [](State& s, Text) { s.showTrophyMap(GameMode::Normal, false); } },
        { "levelMapRetro", [](State& s, Text) { s.showTrophyMap(GameMode::Retro, false); } },
        { "mapEdit", [](State& s, Text) { s.showMapEditor(GameMode::Normal); } },
        { "mapEditRetro", [](State& s, Text) { s.showMapEditor(GameMode::Retro); } },
        { "storyScrTransIn", [](State& s, Text) {
             if (StoryScreen* story = s.m_run.getStoryScreen())
                 story->beginIntro();
         } },
        { "storyScrTransOut", [](State& s, Text) {
             if (StoryScreen* story = s.m_run.getStoryScreen())
                 story->beginOutro();
         } },
        { "storyScrPlayStory", [](State& s, Text) {
             if (StoryScreen* story = s.m_run.getStoryScreen())
                 story->startStory();
         } },
        { "scores", [](State& s, Text) {
             if (HighScoreScreen* scores = s.m_scores.getHighScoreScreen()) {
                 // Opens on the local table of the run's mode. The highScore actions below change
                 // only the screen and leave the run's mode as it is.
                 scores->show(s.m_run.getMode(), false);
                 s.queue(scores);
             }
         } },
        { "highScoreNormal", [](State& s, Text) { s.showScoreMode(GameMode::Normal); } },
        { "highScoreRetro", [](State& s, Text) { s.showScoreMode(GameMode::Retro); } },
        { "highScoreLocal", [](State& s, Text) { s.showScoreTable(false); } },
        { "highScoreGlobal", [](State& s, Text) { s.showScoreTable(true); } },
    };
    return rows;
}

void MainMenuState::showMainMenu(MainMenuState& state, const std::string&)
{
    state.queue(state.m_menu.getMainMenu());
}

void MainMenuState::showScoreMode(GameMode mode)
{
    if (HighScoreScreen* scores = m_scores.getHighScoreScreen())
        scores->setMode(mode);
}

void MainMenuState::showScoreTable(bool global)
{
    if (HighScoreScreen* scores = m_scores.getHighScoreScreen())
        scores->setGlobal(global);
}

// The hero buttons and the level sets are families of actions, each with its number or name inside it.
void MainMenuState::onCommand(const std::string& text)
{
    // The table has to come first: "heroChooseCancel" also contains "heroChoose" and would
    // otherwise pick a hero called "Cancel".
    if (dispatchAction(actions(), *this, text))
        return;
    // The prefix "heroChoose" is 10 characters long, so "heroChooseRex" yields "Rex" and the bare
    // prefix an empty name. The cut is at a fixed offset, so the action has to begin with the
    // prefix.
    if (text.find("heroChoose") != std::string::npos)
        chooseHero(text.size() > 10 ? text.substr(10) : std::string());
    else if (text.find("chooseLevelSet") != std::string::npos)
        chooseLevelSet(text);
}

// The saved last level of the mode, at least 1, with the mode's manifest loaded for the run.
int32_t MainMenuState::loadMapManifest(GameMode mode)
{
    SaveGame* save = m_services->getSaveGame();
    const int32_t last = save ? save->getLastLevel(mode) : 0;
    m_run.getLevelManifest().load(levelManifestPath(mode));
    return last < 1 ? 1 : last;
}

void MainMenuState::showTrophyMap(GameMode mode, bool queued)
{
    TrophyMapScreen* trophies = m_menu.getTrophyMapScreen();
    if (!trophies)
        return;
    // The load has to come before show, because the screen gets the address of the run's one
    // manifest, which holds whichever mode was loaded last.
    const int32_t level = loadMapManifest(mode);
    trophies->show(level, &m_run.getLevelManifest());
    // The two levelMap actions pass false: they fill the screen for their mode without queueing
    // it.
    if (queued)
        queue(trophies);
}

void MainMenuState::showMapEditor(GameMode mode)
{
    MapScreen* map = m_run.getMapScreen();
    if (!map)
        return;
    const int32_t level = loadMapManifest(mode);
    map->show(level, &m_run.getLevelManifest());
    map->enterEditMode(false);
    queue(map);
}

} // namespace game
