/*
 * Carries the program from its configuration through start-up and its frames to shutdown. init
 * connects the application's signals to the handlers here, which pass frames, commands and input
 * to the state held in m_states; the states call back to switch state, start a controller or move
 * on through the level sequence. The run's position lives in m_mode, m_levelManifest,
 * m_sequenceIndex and m_levelNumber, which several of these methods change together. A replaced
 * play controller is parked first and let go at the next frame.
 */
#include "game/app/flows/Game.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/ResourceStrings.h"
#include "engine/graphics/Bitmap.h"
#include "engine/io/ReadFailure.h"
#include "engine/os/DialogService.h"
#include "engine/os/UrlOpener.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Win32App.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Fader.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"
#include "game/app/profile/SaveGameScreens.h"
#include "game/app/profile/UserManager.h"
#include "game/app/scores/HighScoreStore.h"
#include "game/creatures/MonsterClasses.h"
#include "game/play/RetroController.h"

namespace game {

namespace {

Game* g_game = nullptr;

// Used when the settings hold no text of their own. The version is insert %2 here but %3 in the
// text for a written dump, so the two texts cannot be exchanged.
constexpr const char* kCrashNoDumpText
    = "We're sorry.  An unexpected internal error has forced the game to exit.%nThere may be a newer "
      "version of the game which fixes the problem.%n%nPlease contact the vendor you purchased the game "
      "from to download%nthe most recent version.  (Current Version: %2)";
constexpr const char* kCrashDumpText
    = "We're sorry.  An unexpected internal error has forced the game to exit.%nThere may be a newer "
      "version of the game which fixes the problem.%n%nPlease contact the vendor you purchased the game "
      "from to download%nthe most recent version.  (Current Version: %3)";
constexpr float kSplashFadeSeconds = 0.5f;

// Has the parameter order the level and manifest reporters call with, text first; the dialog
// service takes the caption first, so the two are swapped here.
void showError(const std::string& text, const std::string& caption)
{
    os::dialogService().showMessage(caption, text, true);
}

} // namespace

void installGameFactory()
{
    engine::setGameFactory([]() -> engine::GameBase* { return new Game; });
}

Game* Game::instance()
{
    return g_game;
}

Game::Game() = default;

// Clears each global only while it still points at this object, so destroying an old Game does not
// unhook a newer one.
Game::~Game()
{
    if (g_game == this)
        g_game = nullptr;
    if (GameServices::instance() == this)
        GameServices::setInstance(nullptr);
}

// The settings are loaded first, because the crash texts and the full-screen flag below are read
// from them. init finds them made and does not load them again.
void Game::getConfig(engine::AppConfig& config)
{
    m_settings = new GameSettings(kProductTitle);
    m_settings->load();
    engine::CrashHandler& crash = engine::CrashHandler::instance();
    if (engine::App* app = engine::getApp())
        crash.setVersionText(app->getVersion());
    const std::string noDump = m_settings->getCrashNoDmpMsg();
    crash.setNoDumpMessage(noDump.empty() ? kCrashNoDumpText : noDump);
    const std::string dump = m_settings->getCrashDmpMsg();
    crash.setDumpMessage(dump.empty() ? kCrashDumpText : dump);
    config.title = engine::resourceString(engine::kGameTitleString);
    config.icon = 204;
    config.framesPerSecond = 30;
    config.width = 640;
    config.height = 480;
    config.fullScreen = m_settings->isFullScreen();
}

// The order matters: the global pointers and error reporters are set before anything that may need
// them, the archive is opened before the scene is made, and the signals are connected only once
// the splash screen and the managers that the handlers use exist.
void Game::init(engine::App* app)
{
    g_game = this;
    GameServices::setInstance(this);
    Level::setLoadErrorReporter(showError);
    LevelManifest::setSaveErrorReporter(showError);
    // Covers a start in which getConfig was not called first.
    if (!m_settings) {
        m_settings = new GameSettings(kProductTitle);
        m_settings->load();
    }
    // A host's window is never made full screen.
    auto* win32 = dynamic_cast<engine::Win32App*>(app);
    // The option only switches the editor on; a start without it leaves the flag as it was.
    if (win32 && win32->commandLine().hasOption("editor"))
        m_editorEnabled = true;
    // When the application is not a Win32App the pointer is null, the embedded test is false and
    // the setting alone decides.
    app->createDisplay(m_settings->isFullScreen() && !(win32 && win32->isEmbedded()));
    app->setUseDiskFiles(false);
    // Without its archive the game has nothing to show: a missing or damaged one ends the start here,
    // with the reason.
    if (!app->addArchive(kArchive)) {
        // addArchive reports both failures alike, so the file's presence tells them apart: present
        // means damaged, absent means missing.
        const std::string text = std::string("The game's data file ") + kArchive
            + (app->platformFileExists(kArchive) ? " is damaged and cannot be read." : " is missing.")
            + " Please install the game again.";
        app->log("Game::init - %s\n", text.c_str());
        os::dialogService().showMessage(engine::resourceString(engine::kGameTitleString), text, true);
        throw engine::StartRefused(text);
    }

    m_rootScene = new engine::Scene;
    m_rootScene->activate();

    initSound();
    setSoundEnabled(m_settings->isSoundEnabled());
    setMusicEnabled(m_settings->isMusicEnabled());

    // Player profiles, the high-score store ("WZLD") and the saved progress open here, in that order.
    const std::string company = app->loadString(engine::kCompanyNameString);
    const std::string program = app->loadString(engine::kProgramNameString);
    UserManager::instance()->open(company, program);
    HighScoreStore::instance()->open(company, program);
    HighScoreStore::instance()->setGameId("WZLD");
    m_saveGame = new SaveGame({m_settings->getSaveGameSeed(), m_settings->getDeveloperPassText(),
        m_settings->getAllLevelsUser()});
    m_saveGame->readLevelCounts();
    m_saveGame->attach();

    m_menuBackground = new engine::Container;
    m_rootScene->addChild(m_menuBackground.get());
    m_screenMgr = new engine::ScreenMgr;
    m_rootScene->addChild(m_screenMgr.get());

    loadSplash(app);
    connectToApp(app);

    // loadSplash switched loose disk files on for its own files; they are switched off again
    // before the loading state starts.
    app->setUseDiskFiles(false);
    app->addArchive(kArchive);
    // Comes last because the loading state works with the splash screen and load bar made above.
    switchState(new LoadingState(this, *this, loadingSteps()));
}

// Makes the splash screen in any case but the load bar only if its image can be read; m_loadBar
// stays null otherwise, and showLoadProgress allows for that. Disk files are still switched on
// when this returns, by each of its exits, and init switches them off.
void Game::loadSplash(engine::App* app)
{
    m_splashScreen = new engine::TransitionScreen;
    engine::Ref<engine::Fader> fade = new engine::AlphaFader(kSplashFadeSeconds);
    m_splashScreen->setTransitions(fade.get(), fade.get());
    app->setUseDiskFiles(true);
    // The splash files lie loose beside the program, where a player can break them: without them the
    // start goes on with an empty splash or no load bar.
    try {
        // A layout can fail by returning false or by throwing, so both ways are logged.
        if (!m_splashScreen->loadLayout(kSplashLayout))
            app->log("Game::init - the splash screen %s did not load.\n", kSplashLayout);
    } catch (const std::exception& e) {
        app->log("Game::init - the splash screen %s did not load: %s\n", kSplashLayout,
            engine::readFailureText(e).c_str());
    }
    m_splashScreen->actionSignal.connect(this, &Game::onCommand);

    engine::Ref<engine::Bitmap> bar;
    try {
        bar = app->getImage(kLoadBarImage);
    } catch (const std::exception& e) {
        app->log("Game::init - no load bar: %s did not load: %s\n", kLoadBarImage,
            engine::readFailureText(e).c_str());
        return;
    }
    if (!bar) {
        app->log("Game::init - no load bar: %s did not load.\n", kLoadBarImage);
        return;
    }
    bar->setPivotMode(1);
    m_loadBar = new engine::Image(bar.get());
    m_loadBarWidth = bar->getWidth();
    m_loadBarHeight = bar->getHeight();
    // A source rectangle of width 0 shows none of the image, so the bar starts empty;
    // showLoadProgress widens it.
    m_loadBar->setSourceRect(engine::Rect{0, 0, 0, m_loadBarHeight});
    m_loadBar->setUseSourceRect(true);
    // The bar is placed wherever the layout has its "loadBar" group. Without the group it is not
    // put on the screen, though its fill is still counted.
    if (auto* slot = m_splashScreen->find<engine::Container>("loadBar"))
        slot->addChild(m_loadBar.get());
    else
        app->log("Game::init - the splash screen has no \"loadBar\" group.\n");
}

// Maximizing and minimizing share one handler, which asks the application for the mode instead of
// being told it.
void Game::connectToApp(engine::App* app)
{
    app->keyDownSignal.connect(this, &Game::onKeyDown);
    app->keyUpSignal.connect(this, &Game::onKeyUp);
    app->leftButtonDownSignal.connect(this, &Game::onLeftButtonDown);
    app->leftButtonUpSignal.connect(this, &Game::onLeftButtonUp);
    app->rightButtonDownSignal.connect(this, &Game::onRightButtonDown);
    app->maximizeCommandSignal.connect(this, &Game::onDisplayModeChanged);
    app->minimizeCommandSignal.connect(this, &Game::onDisplayModeChanged);
    app->activateSignal.connect(this, &Game::onActivate);
    app->updateSignal.connect(this, &Game::update);
}

// Takes down in roughly the reverse order of init: the saved progress goes before the stores
// opened ahead of it, and the play controller before the screens and themes it was given.
void Game::terminate()
{
    // The high-score store and the player profiles close here, in that order.
    if (m_settings)
        m_settings->save();
    m_saveGame.reset();
    HighScoreStore::instance()->close();
    UserManager::instance()->close();
    retirePlayController();
    // Retiring only parks the controller for the next update to drop. No frame is waited for here,
    // so it is dropped at once.
    m_retiredController.reset();
    m_popupScreenMgr.reset();
    // The scene's children go first, so that the scene does not keep the background and the screen
    // manager alive after their members are reset.
    if (m_rootScene)
        m_rootScene->removeAllChildren();
    releaseMembers();
    if (GameServices::instance() == this)
        GameServices::setInstance(nullptr);
    // The reporters are set through static functions and would outlast the game, so they are taken
    // back here.
    Level::setLoadErrorReporter(nullptr);
    LevelManifest::setSaveErrorReporter(nullptr);
}

// The editor is released first, while the themes its objects may use still exist. Members not
// reset here, such as the settings and the root scene, last until the Game itself is destroyed.
// Afterwards the getters of the reset members return null.
void Game::releaseMembers()
{
    releaseEditor();
    m_screenMgr.reset();
    m_mainMenu.reset();
    m_splashScreen.reset();
    m_optionsMenu.reset();
    m_continuePrompt.reset();
    m_postOnlinePrompt.reset();
    m_userSelect.reset();
    m_userEntry.reset();
    m_mapConverter.reset();
    m_userDeleteConfirm.reset();
    m_highScoreScreen.reset();
    m_appQuitConfirm.reset();
    m_gameExitConfirm.reset();
    m_newUserEntry.reset();
    m_levelTheme.reset();
    m_baseTheme.reset();
    m_creatureTheme.reset();
    m_menuTheme.reset();
    m_gameScreen.reset();
    m_mapScreen.reset();
    m_trophyMapScreen.reset();
    m_levelLoadScreen.reset();
    m_helpScreen.reset();
    m_levelEndNormalScreen.reset();
    m_levelEndBonusScreen.reset();
    m_retroEndScreen.reset();
    m_heroChooser.reset();
    m_levelChooser.reset();
    m_menuStrings.reset();
    m_menuBackground.reset();
}

// Before the menu strings are loaded, and after they are released, each name gives the
// missing-string text.
std::string Game::getString(const std::string& name) const
{
    return m_menuStrings ? m_menuStrings->getString(name) : std::string(StringTable::kMissingString);
}

// Returns a counted reference, so the state stays alive through a call that itself switches to
// another state. The cast holds because switchState, which takes only a GameState, is what fills
// the holder.
engine::Ref<GameState> Game::currentState() const
{
    return static_cast<GameState*>(m_states.currentState());
}

// The plain pointer is for a brief look; code that calls into the state should hold the reference
// from currentState instead.
GameState* Game::getCurrentState() const
{
    return static_cast<GameState*>(m_states.currentState());
}

bool Game::isInGamePlay()
{
    engine::Ref<GameState> state = currentState();
    return state && state->isGamePlay();
}

void Game::switchState(GameState* state)
{
    m_states.setState(state);
}

// One frame: first the controller retired since the last frame is let go, then sound and music
// advance, and the state runs last. The state may retire a controller while that controller's own
// code is still on the call stack, which is why the release waits for the start of the next frame.
void Game::update(const engine::FrameEvent& event)
{
    m_retiredController.reset();
    // The elapsed time is multiplied by 1000 and its fraction cut off: 0.0335 becomes 33.
    if (engine::SimpleSoundDX* sound = engine::getSoundSystem())
        sound->updateAll(static_cast<int32_t>(event.elapsed * 1000.0f));
    if (m_musicPlayer)
        m_musicPlayer->update(event);
    // Hides the menu background once one of these four screens is current and the screen manager
    // is no longer busy. Hiding it earlier would take it away while a menu is still leaving the
    // window.
    if (m_screenMgr && !m_screenMgr->isBusy() && m_menuBackground && m_menuBackground->isVisible()) {
        engine::TransitionScreen* current = m_screenMgr->getCurrentScreen();
        if (current && (current == m_gameScreen.get() || current == m_mapScreen.get()
                           || current == m_levelLoadScreen.get() || current == m_trophyMapScreen.get()))
            m_menuBackground->setVisible(false);
    }
    m_states.update(event);
}

// All screens joined through connectScreen end here, and the current state decides what the text
// means, so the same word can act differently from state to state.
void Game::onCommand(const std::string& text)
{
    m_states.handle(text);
}

// Coming back only restores the music to what the settings say. Losing the window is passed to the
// state as the command "blur", so each state can choose its own answer.
void Game::onActivate(bool active)
{
    if (active) {
        if (m_settings)
            setMusicEnabled(m_settings->isMusicEnabled());
        return;
    }
    m_states.handle("blur");
}

// Does nothing until the options menu is built, so early mode changes are not stored.
void Game::onDisplayModeChanged()
{
    if (!m_settings || !m_optionsMenu)
        return;
    engine::App* app = engine::getApp();
    // When full screen was refused the window's mode is not the player's choice, so the setting is
    // left alone.
    if (app && !app->isFullScreenRefused())
        m_settings->setFullScreen(app->isFullScreen());
    // Fills the menu again, so that its controls agree with the setting just changed.
    m_optionsMenu->init(this, m_settings.get());
}

void Game::quit()
{
    if (engine::App* app = engine::getApp())
        app->quit(0);
}

// An address of six characters or fewer counts as none and is passed over silently. A longer one
// must pass isWebUrl before it reaches the desktop; otherwise the player sees the "Bad URL"
// message.
void Game::openUrl()
{
    const std::string url = m_settings ? m_settings->getVisitUrl() : std::string();
    if (url.size() <= 6)
        return;
    if (os::isWebUrl(url)) {
        if (!os::urlOpener().openUrl(url))
            if (engine::App* app = engine::getApp())
                app->log("Game::openUrl - the desktop did not open the link.\n");
        return;
    }
    os::dialogService().showMessage("Bad URL", "Bad URL", false);
}

// This and the input handlers below keep a reference to the state for the length of the call,
// since a key or click may replace it. Input with no current state is dropped.
void Game::onKeyDown(int32_t key)
{
    if (engine::Ref<GameState> state = currentState())
        state->onKeyDown(key);
}

void Game::onKeyUp(int32_t key)
{
    if (engine::Ref<GameState> state = currentState())
        state->onKeyUp(key);
}

void Game::onLeftButtonDown(const engine::Point& point)
{
    if (engine::Ref<GameState> state = currentState())
        state->onLeftButtonDown(point);
}

void Game::onLeftButtonUp(const engine::Point& point)
{
    if (engine::Ref<GameState> state = currentState())
        state->onLeftButtonUp(point);
}

void Game::onRightButtonDown(const engine::Point& point)
{
    if (engine::Ref<GameState> state = currentState())
        state->onRightButtonDown(point);
}

// The speed factor goes back to 1, so that the value of the last run does not carry over into the
// menu or the next run.
void Game::enterMainMenu()
{
    queueMenuMusic();
    m_speedFactor = 1.0f;
    switchState(makeMainMenu());
}

GameState* Game::makeMainMenu()
{
    return new MainMenuState(this, *this, *this, *this, *this);
}

// The popup becomes the current state, and returnState is what it goes back to; confirmClose reads
// the same pointer to see what lies beneath.
void Game::openPopup(engine::TransitionScreen* screen, GameState* returnState)
{
    switchState(new PopupState(this, *this, *this, *this, screen, returnState));
}

// Fills the menu from the settings at each call, so it does not show values from an earlier
// opening. Returns null while the menu is not built.
OptionsMenuScreen* Game::prepareOptionsMenu()
{
    if (m_optionsMenu)
        m_optionsMenu->init(this, m_settings.get());
    return m_optionsMenu.get();
}

void Game::queueMenuMusic()
{
    if (m_musicPlayer && m_menuTheme)
        m_musicPlayer->queueTrack(m_menuTheme->pickRandomMusic());
}

void Game::connectScreen(engine::TransitionScreen* screen)
{
    screen->actionSignal.connect(this, &Game::onCommand);
}

// progress is a share of the bar's width: with a bar 200 wide, 0.25 gives a fill of 50, and
// fractions of a pixel are cut off. If the image did not load, the width is 0 and so is the fill.
void Game::showLoadProgress(float progress)
{
    m_loadBarFill = static_cast<int32_t>(static_cast<float>(m_loadBarWidth) * progress);
    if (m_loadBar)
        m_loadBar->setSourceRect(engine::Rect{0, 0, m_loadBarFill, m_loadBarHeight});
}

// Made on the first request, so a game that never asks for it has none.
engine::ScreenMgr* Game::getPopupScreenMgr()
{
    if (!m_popupScreenMgr)
        m_popupScreenMgr = new engine::ScreenMgr;
    return m_popupScreenMgr.get();
}

// The new theme replaces the old one before its file is read, so a failed load leaves an empty or
// partly read theme and not the previous hero's. A name "Abc" is looked for as
// "res/Themes/heroThemeAbc.xml".
void Game::loadHeroTheme(const std::string& heroName)
{
    m_heroTheme = new Theme;
    const std::string path = "res/Themes/heroTheme" + heroName + ".xml";
    try {
        m_heroTheme->load(path);
    } catch (const engine::Exception& e) {
        if (engine::App* app = engine::getApp())
            app->log("Game::loadHeroTheme - %s: %s", path.c_str(), e.what());
    }
}

void Game::playMenuSound(const std::string& name, float volume, float pitch)
{
    if (m_menuTheme)
        m_menuTheme->playSound(name, volume, pitch);
}

// The list is made for the current mode from the manifest as last loaded, so both must be set
// before this is called.
void Game::showLevelChooser()
{
    if (!m_saveGame || !m_levelChooser || !m_menuTheme || !m_screenMgr)
        return;
    fillLevelChooser(*m_levelChooser, *m_saveGame, m_mode, m_settings->getAllLevelsUser(), m_levelManifest,
        *m_menuTheme);
    m_screenMgr->queueScreen(m_levelChooser.get(), 0.0f);
}

// Looks up the typed level number in the manifest of the given mode. This loads into the shared
// m_levelManifest, so entry indices taken from it earlier no longer count.
void Game::checkMapConverterEntry(GameMode mode)
{
    if (!m_mapConverter)
        return;
    int32_t n = 0;
    // Only leading digits are needed: "12abc" reads as 12, while an empty box or "abc" reads
    // nothing and gives 0.
    if (auto* box = m_mapConverter->find<engine::EditBox>("editBox"))
        if (std::sscanf(box->getText().c_str(), "%d", &n) != 1)
            n = 0;
    m_levelManifest.load(levelManifestPath(mode));
    const int32_t index = m_levelManifest.findLevelEntry(n);
    if (auto* info = m_mapConverter->find<engine::TextItem>("mapConvertInfo"))
        info->setText(index < 0 ? std::string("bad entry") : m_levelManifest.getEntryPath(index));
}

// The run

PlayController* Game::makeController(GameMode mode)
{
    if (mode == GameMode::Retro)
        return new RetroController(m_gameScreen.get());
    return new PlayController(m_gameScreen.get());
}

// The old controller is retired before the member is overwritten, since retiring is what takes
// down its HUD. Mode and manifest are changed together here, so that the sequence always belongs
// to the mode being played.
PlayController* Game::startController(GameMode mode)
{
    MonsterManifest* monsters = reloadMonsterManifest();
    retirePlayController();
    m_playController = makeController(mode);
    m_levelManifest.load(levelManifestPath(mode));
    m_mode = mode;
    m_playController->setCreatureTheme(m_creatureTheme.get());
    m_playController->setMonsterManifest(monsters);
    return m_playController.get();
}

// Takes the HUD down and parks the controller instead of destroying it, because the caller may
// have been reached from the controller's own code. update lets it go at the next frame.
void Game::retirePlayController()
{
    if (!m_playController)
        return;
    m_playController->removeHud();
    m_playController->detachHudParts();
    // Counted after the HUD is detached, when this member should be the only holder: 1 is normal,
    // while 3 means that two other references remain, and that is logged.
    const int32_t references = m_playController->refCount();
    if (references > 1)
        if (engine::App* app = engine::getApp())
            app->log("leak detected: (%d references)\n", references);
    m_retiredController = m_playController;
    m_playController.reset();
}

// Loads into a new object, so a failed read does not spoil the types in use. With nothing loaded
// before, even a failed manifest is taken, and the result is therefore not null.
MonsterManifest* Game::reloadMonsterManifest()
{
    engine::Ref<MonsterManifest> manifest = new MonsterManifest;
    if (manifest->load(MonsterManifest::kPath, monsterClassLookup()) || !m_monsterManifest)
        m_monsterManifest = manifest;
    return m_monsterManifest.get();
}

// Moves to the next entry or ends the run. With 12 entries, index 10 becomes 11 and is loaded;
// index 11 becomes 12, which is past the end, so the run is over.
void Game::advanceLevelSequence()
{
    ++m_sequenceIndex;
    if (m_sequenceIndex < m_levelManifest.getEntryCount()) {
        switchState(new LevelLoadState(this, *this));
        return;
    }
    // The end of the run: its score goes into the local table of the mode, whatever kind of entry came last.
    m_sequenceIndex = 0;
    // The table is requested only if the score was accepted. This must come before the controller
    // is retired, since the score is read from its player state.
    if (submitLocalScore(m_mode))
        m_highScoreRequest = HighScoreRequest::LocalTable;
    // Null during a play-test, so testing a level does not clear the player's unfinished game.
    if (SaveGame* save = getSaveGame())
        save->clearLastGame(m_mode);
    enterMainMenu();
}

// Goes back one level and leaves the number one below the level to load: from level 5 the target
// is 4, the sequence index is that of level 4 and the number becomes 3. From level 1 or lower the
// sequence starts again at entry 0 with number 0.
void Game::restartPreviousLevel()
{
    const int32_t target = m_levelNumber - 1;
    if (target >= 1) {
        m_levelNumber = target - 1;
        m_sequenceIndex = m_levelManifest.findLevelEntry(target);
    } else {
        m_levelNumber = 0;
        m_sequenceIndex = 0;
    }
    switchState(new LevelLoadState(this, *this));
}

void Game::enterGamePlay()
{
    switchState(new GamePlayState(this, *this, *this));
}

void Game::enterLevelEnd()
{
    switchState(new LevelEndState(this, *this));
}

void Game::enterStory()
{
    switchState(new StorySceneState(this, *this));
}

// True only if the high-score screen took the score. A play-test, no controller or no player state
// all give false, so the caller requests no table.
bool Game::submitLocalScore(GameMode mode)
{
    PlayController* controller = getPlayController();
    PlayerState* player = controller && !m_playTesting ? controller->getPlayerState() : nullptr;
    return player && m_highScoreScreen
        && m_highScoreScreen->addLocalScore(mode, player->getScore(), m_levelNumber);
}

// Leaves out play-tests in the same way as the local score, but reports nothing back.
void Game::submitOnlineScore(GameMode mode)
{
    PlayController* controller = getPlayController();
    PlayerState* player = controller && !m_playTesting ? controller->getPlayerState() : nullptr;
    if (player && m_highScoreScreen)
        m_highScoreScreen->submitOnlineScore(mode, player->getScore(), m_levelNumber);
}

void Game::recordLevelResult(PlayerState& state)
{
    if (m_playTesting)
        return;
    // A bonus level keeps the number of the level before it: its medal and its start would land on that
    // level, so it records nothing and the continue point stays at the level before it.
    if (m_playController && m_playController->isBonusLevel()) {
        // Since nothing is recorded, the state must not carry an unlock either.
        state.setUnlockedHero("");
        state.setRetroUnlocked(false);
        return;
    }
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    game::recordLevelResult(m_saveGame.get(), &state, m_mode, m_levelNumber, m_heroName);
}

// The saved progress as the map and story screens show it: nothing while a play-test runs.

Medal Game::getLevelMedal(GameMode mode, int32_t levelIndex)
{
    // Asks getSaveGame and not the member, because only the getter is null during a play-test. The
    // methods below do the same and fall back to zero or an empty name.
    SaveGame* save = getSaveGame();
    return save ? save->getLevelMedal(mode, levelIndex) : Medal::None;
}

int32_t Game::getMaxLevel(GameMode mode)
{
    SaveGame* save = getSaveGame();
    return save ? save->getMaxLevel(mode) : 0;
}

std::string Game::getUserName()
{
    SaveGame* save = getSaveGame();
    return save ? save->getUserName() : std::string();
}

int32_t Game::countMedals(GameMode mode, Medal medal)
{
    SaveGame* save = getSaveGame();
    return save ? save->countMedals(mode, medal) : 0;
}

} // namespace game
