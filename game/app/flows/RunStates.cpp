/*
 * Carries a run from its start to its level ends through shared state in RunHost: the sequence
 * index, the level number, the speed, the hero and the play controller. NewGameState does its work
 * in enter() and hands over to LevelLoadState, which moves the index over themes and skipped
 * entries until a level, a story or a help screen takes over. GamePlayState then feeds frames and
 * input to the controller and acts on the action texts that come back. The level number stays one
 * behind the next level until LevelLoadState handles that level's entry, so code that places a run
 * must store the start level minus one.
 */
#include "game/app/flows/RunStates.h"

#include <algorithm>

#include "engine/audio/MusicPlayer.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/ui/Fader.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/MapScreen.h"
#include "game/app/profile/GameSettings.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/story/StoryScreen.h"
#include "game/play/LevelRunner.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/Heroes.h"
#include "game/world/LevelManifest.h"
#include "game/world/PlayerState.h"

namespace game {

namespace {

constexpr const char* kHudLayout = "res/screenLayouts/normalGameHUD.xml";

// Does nothing when there is no app. The arguments go straight to a printf-style format, so
// callers pass strings as c_str().
template <typename... Args> void log(const char* format, Args... args)
{
    if (engine::App* app = engine::getApp())
        app->log(format, args...);
}

// Loads the theme file as the run's level theme under the base theme and gives it to the controller.
// A theme that does not load is logged and the level plays on with what it had.
void loadLevelTheme(RunHost& run, const std::string& path)
{
    // The reference owns the theme while it loads, so a throwing load() releases it on return,
    // before the run or the controller has seen it.
    engine::Ref<GameTheme> theme = new GameTheme;
    try {
        theme->load(path);
    } catch (const engine::Exception& e) {
        log("LevelLoadState - the theme %s did not load: %s\n", path.c_str(), e.what());
        return;
    }
    theme->setParent(run.getBaseTheme());
    run.setLevelTheme(theme.get());
    // The run keeps the theme even without a controller; with one, both must get it, because
    // queueLevelMusic() asks the controller for the level's theme.
    if (LevelRunner* controller = run.getPlayController())
        controller->setTheme(theme.get());
}

// A help entry with tips on: the entry's layout as the run's help screen, faded in and out, its actions
// on the action road; the controller gets this frame and the help state takes over. False when tips are
// off or the layout does not load.
bool openHelpScreen(FlowServices& flow, RunHost& run, const std::string& path, const engine::FrameEvent& event)
{
    // Missing settings count as tips being off, so the entry is skipped like a layout that does
    // not load.
    GameSettings* settings = flow.getSettings();
    if (!settings || !settings->isTipsEnabled())
        return false;
    engine::Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
    if (!screen->loadLayout(path)) {
        log("LevelLoadState - the help screen %s did not load.\n", path.c_str());
        return false;
    }
    screen->setTransitions(new engine::AlphaFader(0.2f), new engine::AlphaFader(0.2f));
    run.connectScreen(screen.get());
    run.setHelpScreen(screen.get());
    // The switch below takes this frame away from LevelLoadState, so the controller is updated
    // here with a copy of the event, which it may change without touching the caller's.
    if (LevelRunner* controller = run.getPlayController()) {
        engine::FrameEvent frame = event;
        controller->update(frame);
    }
    // True tells processEntry() to return at once and leave the sequence index at the help entry;
    // only a false result moves it on.
    flow.switchState(new HelpScreenState(&flow, run, screen.get()));
    return true;
}

} // namespace

// Starting a run

NewGameState::NewGameState(FlowServices* services, RunHost& run, GameMode mode, bool restore)
    : GameState(services)
    , m_run(run)
    , m_mode(mode)
    , m_restore(restore)
{
}

// The order matters: placeRun() reaches the new controller through the run, so startController()
// comes first, and the HUD is created once the start level's theme and any saved player state are
// in place. Start screens or a HUD that throw are logged and the run still goes on to
// LevelLoadState.
void NewGameState::enter()
{
    engine::Ref<LevelRunner> controller = m_run.startController(m_mode);
    controller->setSpeed(m_run.getSpeedFactor());
    try {
        controller->buildStartScreens();
    } catch (const engine::Exception& e) {
        log("NewGameState - the level-start screens did not load: %s\n", e.what());
    }
    placeRun();
    try {
        controller->createHud(kHudLayout);
    } catch (const engine::Exception& e) {
        log("NewGameState - the HUD %s did not load: %s\n", kHudLayout, e.what());
    }
    m_services->switchState(new LevelLoadState(m_services, m_run));
}

// The run starts at the level entry of the start level (or of the saved one), with the theme that
// entry plays under; a level the manifest does not have starts it at the first entry.
void NewGameState::placeRun()
{
    // These defaults stand when the level is not found below: the run begins at entry 0, and the
    // first level entry makes the number 1.
    m_run.setLevelNumber(0);
    m_run.setSequenceIndex(0);
    SaveGame* save = m_services->getSaveGame();
    // A restore without saved progress falls back to the run's start level.
    const int32_t start = m_restore && save ? save->getLastLevel(m_mode) : m_run.getStartLevel();
    LevelManifest& manifest = m_run.getLevelManifest();
    // A negative index is no match and index 0 is already set above, so both can leave with the
    // defaults.
    const int32_t index = manifest.findLevelEntry(start);
    if (index <= 0)
        return;
    m_run.setSequenceIndex(index);
    // The level entry itself adds one when it is processed. For start level 5 this stores 4, the
    // map announces 4 + 1 = 5, and processEntry() raises the number to 5.
    m_run.setLevelNumber(start - 1);
    // Starting at the level's own entry jumps over the theme entry before it, which processEntry()
    // would otherwise have loaded, so that theme is loaded here.
    const int32_t themeEntry = manifest.findThemeEntryForLevel(start);
    if (themeEntry >= 0)
        loadLevelTheme(m_run, manifest.getEntryPath(themeEntry));
    if (!m_restore || !save)
        return;
    LevelRunner* controller = m_run.getPlayController();
    // The controller is used without a check, so placeRun() may only run after startController()
    // has given the run one.
    controller->getPlayerState()->initFromSave(*save, m_mode);
    const float speed = save->getLastSpeed(m_mode);
    // The saved speed replaces the one enter() set. It goes to the run as well as the controller,
    // because GamePlayState::enter() sets the controller's speed from the run again.
    m_run.setSpeedFactor(speed);
    controller->setSpeed(speed);
    // The hero is worked out from the speed: recordLevelResult() stores the hero's speed factor,
    // and heroForSpeed() maps it back to a name.
    m_run.setHeroName(heroForSpeed(speed));
    m_run.loadHeroTheme(m_run.getHeroName());
}

// Level loading

LevelLoadState::LevelLoadState(FlowServices* services, RunHost& run)
    : GameState(services)
    , m_run(run)
{
}

// Prepares a fresh pass over the entries from the current sequence index, resetting the flags and
// timers so the state can be entered more than once. An index at or past the manifest's end means
// the run is over and leads to the main menu before the music or the screens are touched.
void LevelLoadState::enter()
{
    m_levelLoaded = false;
    if (m_run.getSequenceIndex() >= m_run.getLevelManifest().getEntryCount()) {
        m_services->enterMainMenu();
        return;
    }
    m_processed = false;
    m_settleTime = 0.0f;
    // update() waits for this music to end and for the screen queued below to settle before it
    // handles the first entry.
    if (engine::MusicPlayer* music = m_services->getMusicPlayer())
        music->stop();
    engine::ScreenMgr* screens = m_services->getScreenMgr();
    MapScreen* map = m_run.getMapScreen();
    if (showsMap(m_run, m_run.getSequenceIndex())) {
        // Keeps the map up for a minimum time; update() counts it down and does not start play
        // before it has run out.
        m_delay = kMapDelay;
        if (map)
            map->show(m_run.getLevelNumber() + 1, &m_run.getLevelManifest());
        if (screens)
            screens->queueScreen(map, 0.0f);
    } else {
        // With no delay, play can start on the first frame with elapsed time after the level has
        // loaded.
        m_delay = 0.0f;
        if (screens)
            screens->queueScreen(m_run.getLevelLoadScreen(), 0.0f);
    }
}

// Looks ahead without changing the run. For example, a theme, then a story this hero does not
// tell, then a level gives true, while a theme followed by a bonus level gives false. A negative
// index or one past the end gives false.
bool LevelLoadState::showsMap(RunHost& run, int32_t index)
{
    const LevelManifest& manifest = run.getLevelManifest();
    // Each step looks further on, so the walk ends at the manifest's end.
    for (; index >= 0 && index < manifest.getEntryCount(); ++index) {
        switch (manifest.getEntryType(index)) {
        case ManifestEntryType::Level:
            return true;
        case ManifestEntryType::Theme:
            continue;
        case ManifestEntryType::Story: {
            const std::string story = "res/story/" + run.getHeroName() + "/" + manifest.getEntryPath(index);
            engine::App* app = engine::getApp();
            // A story counts as shown only if the hero tells stories and the file exists in that
            // hero's folder; without an app the file cannot be checked, so the walk goes on.
            if (!heroTellsStory(run.getHeroName()) || !app || !app->fileExists(story))
                continue;
            return false;
        }
        default:
            return false;
        }
    }
    return false;
}

// Runs in three phases: waiting for screens and music, handling one entry a frame, and, once a
// level is loaded, waiting for the map delay before play begins.
void LevelLoadState::update(const engine::FrameEvent& event)
{
    // The wait applies only before the first entry; processEntry() sets the flag in the same
    // frame, so the log line below comes at most once per enter().
    if (!m_processed) {
        engine::ScreenMgr* screens = m_services->getScreenMgr();
        engine::MusicPlayer* music = m_services->getMusicPlayer();
        const bool busy = (screens && screens->isBusy()) || (music && music->isPlaying());
        m_settleTime += event.elapsed;
        // The limit keeps a screen or a track that never finishes from holding up the run: once
        // the summed time reaches kSettleLimit, the entry is handled even though something is
        // still busy.
        if (busy && m_settleTime < kSettleLimit)
            return;
        if (busy)
            if (engine::App* app = engine::getApp())
                app->log("LevelLoadState - the screens or the music did not settle; the run goes on.\n");
    }
    // The delay also runs while entries are handled, so loading time counts towards it. With a map
    // delay of 1.5 and frames of 0.5, a theme goes at 1.0, a level loads at 0.5, the frame at 0.0
    // still waits, and play starts at -0.5.
    m_delay -= event.elapsed;
    if (m_levelLoaded) {
        if (m_delay >= 0.0f)
            return;
        // The controller gets this frame before the switch, so the loaded level has been updated
        // once when play takes over.
        if (LevelRunner* controller = m_run.getPlayController()) {
            engine::FrameEvent frame = event;
            controller->update(frame);
        }
        m_run.enterGamePlay();
        return;
    }
    processEntry(event);
}

// Handles a single entry and leaves in one of three ways: the index moves on for the next frame, a
// level is marked as loaded, or another state takes over. When a level has loaded or a story or
// help screen takes over, the index stays at that entry.
void LevelLoadState::processEntry(const engine::FrameEvent& event)
{
    m_processed = true;
    // A negative index is raised to 0 and written back, so the manifest is not read before its
    // first entry.
    const int32_t index = std::max(m_run.getSequenceIndex(), 0);
    m_run.setSequenceIndex(index);
    LevelManifest& manifest = m_run.getLevelManifest();
    LevelRunner* controller = m_run.getPlayController();
    if (!controller || index >= manifest.getEntryCount()) {
        m_services->enterMainMenu();
        return;
    }
    const std::string path = manifest.getEntryPath(index);
    switch (manifest.getEntryType(index)) {
    case ManifestEntryType::Theme:
        loadLevelTheme(m_run, path);
        m_run.setSequenceIndex(index + 1);
        break;
    case ManifestEntryType::Level:
        // The number goes up before loading, so it already names this level while loadLevel()
        // runs.
        m_run.setLevelNumber(m_run.getLevelNumber() + 1);
        [[fallthrough]];
    case ManifestEntryType::Bonus:
        // A bonus level leaves the level number as it is.
        if (!controller->loadLevel(path)) {
            log("LevelLoadState - the level %s did not load; the run ends.\n", path.c_str());
            m_services->enterMainMenu();
            return;
        }
        m_levelLoaded = true;
        return;
    case ManifestEntryType::Story:
        // The checks run left to right: setStory() is tried only for a hero who tells stories and
        // when there is a story screen. If any of them fails, the entry is skipped.
        if (heroTellsStory(m_run.getHeroName()) && m_run.getStoryScreen() && m_run.getStoryScreen()->setStory(path)) {
            m_run.enterStory();
            return;
        }
        m_run.setSequenceIndex(index + 1);
        break;
    case ManifestEntryType::HelpScreen:
        if (openHelpScreen(*m_services, m_run, path, event))
            return;
        m_run.setSequenceIndex(index + 1);
        break;
    default:
        m_run.setSequenceIndex(index + 1);
        break;
    }
    // Checked after the step, so a manifest that ends in a theme or a skipped entry returns to the
    // main menu in the same frame.
    if (m_run.getSequenceIndex() >= manifest.getEntryCount())
        m_services->enterMainMenu();
}

// Playing a level

GamePlayState::GamePlayState(FlowServices* services, RunHost& run, HighScoreHost& scores)
    : GameState(services)
    , m_run(run)
    , m_scores(scores)
{
}

// Can run again on the same object: the speed, the game screen and the hidden cursor are set each
// time, while the music, the level start and the recording happen only on the first entry with a
// controller.
void GamePlayState::enter()
{
    LevelRunner* controller = m_run.getPlayController();
    if (controller)
        controller->setSpeed(m_run.getSpeedFactor());
    if (engine::ScreenMgr* screens = m_services->getScreenMgr())
        screens->queueScreen(m_run.getGameScreen(), 0.0f);
    if (!controller)
        return;
    if (!m_started) {
        queueLevelMusic();
        controller->startLevel();
        // The player state is handed over after startLevel(), so what gets recorded is the state
        // the level starts with.
        if (PlayerState* player = controller->getPlayerState())
            m_run.recordLevelResult(*player);
        m_started = true;
    }
    controller->setSystemCursor(false);
}

void GamePlayState::exit()
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->setSystemCursor(true);
}

// A bonus level takes its track from the base theme; other levels use the level theme, by the name
// the controller gives or else at random. Without a track nothing is queued.
void GamePlayState::queueLevelMusic()
{
    LevelRunner* controller = m_run.getPlayController();
    engine::MusicPlayer* music = m_services->getMusicPlayer();
    if (!music || !controller)
        return;
    engine::MusicTrack* track = nullptr;
    Theme* levelTheme = controller->getTheme();
    if (controller->getType() == LevelType::Bonus) {
        if (Theme* base = m_run.getBaseTheme())
            track = base->getMusic("bonusLoop");
    } else if (levelTheme) {
        const std::string name = controller->getMusicOverload();
        track = name.empty() ? levelTheme->pickRandomMusic() : levelTheme->getMusic(name);
    }
    if (track)
        music->queueTrack(track);
}

void GamePlayState::update(const engine::FrameEvent& event)
{
    // The reference keeps the controller alive until update() returns, even if an action it
    // reports makes the run let go of it.
    engine::Ref<LevelRunner> controller = m_run.getPlayController();
    if (!controller)
        return;
    engine::FrameEvent frame = event;
    controller->update(frame);
}

// A null screen is ignored, so an action whose screen the run does not have changes nothing.
void GamePlayState::popup(engine::TransitionScreen* screen)
{
    if (screen)
        m_services->openPopup(screen, this);
}

// Maps action texts to handlers. The lambdas capture nothing and get the state as a parameter, so
// one static table serves every GamePlayState.
ActionTable<GamePlayState> GamePlayState::actions()
{
    using State = GamePlayState;
    using Text = const std::string&;
    static constexpr ActionRow<State> rows[] = {
        { "gameExit", [](State& s, Text) { s.popup(s.m_run.getGameExitConfirm()); } },
        { "gameNextLevel", [](State& s, Text) { s.m_run.advanceLevelSequence(); } },
        { "gamePrevLevel", [](State& s, Text) { s.m_run.restartPreviousLevel(); } },
        { "gameOverPreNotify", &State::stopMusic },
        { "levelClearPreNotify", &State::stopMusic },
        { "gameLevelClear", [](State& s, Text) {
             // This flag is shared with bonusLevelFailed, so the first of the two reports decides
             // how the level ends and a later one cannot advance the run twice.
             if (s.m_levelEnded)
                 return;
             s.m_levelEnded = true;
             s.m_run.enterLevelEnd();
         } },
        { "bonusLevelFailed", [](State& s, Text) {
             if (s.m_levelEnded)
                 return;
             s.m_levelEnded = true;
             s.m_run.advanceLevelSequence();
         } },
        { "gameOver", [](State& s, Text) { s.onGameOver(); } },
        { "gamePause", [](State& s, Text) { s.popup(s.m_run.getPauseMenu()); } },
        { "gameOptions", [](State& s, Text) {
             s.popup(s.m_services->prepareOptionsMenu());
         } },
        { "blur", [](State& s, Text) {
             // Input is released before the pause menu opens, so a key or button held when the
             // window loses focus does not stay pressed in the controller.
             if (LevelRunner* controller = s.m_run.getPlayController())
                 controller->releaseInput();
             s.popup(s.m_run.getPauseMenu());
         } },
    };
    return rows;
}

void GamePlayState::stopMusic(GamePlayState& state, const std::string&)
{
    if (engine::MusicPlayer* music = state.m_services->getMusicPlayer())
        music->stop();
}

void GamePlayState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

// A normal run with the continue's cost in points can go on; any other scored run offers the online table; a run without
// points ends at the main menu.
void GamePlayState::onGameOver()
{
    LevelRunner* controller = m_run.getPlayController();
    // Without a controller the score is 0, which leads to the main menu at the end.
    const int32_t score = controller ? controller->getPlayerState()->getScore() : 0;
    // The continue is tested first, because a score that reaches kContinueScore would also pass
    // the test for any points below. A score of exactly kContinueScore is enough.
    if (m_run.getMode() == GameMode::Normal && controller && score >= kContinueScore) {
        popup(m_run.getContinuePrompt());
        return;
    }
    if (controller && score > 0) {
        popup(m_run.getPostOnlinePrompt());
        return;
    }
    // Only this path ends the run here: it clears the mode's last game in the save, while the two
    // prompts above leave the save as it is.
    m_scores.setHighScoreRequest(HighScoreRequest::Menu);
    if (SaveGame* save = m_services->getSaveGame())
        save->clearLastGame(m_run.getMode());
    m_services->enterMainMenu();
}

void GamePlayState::onKeyDown(int32_t key)
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->onKeyDown(key);
}

void GamePlayState::onKeyUp(int32_t key)
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->onKeyUp(key);
}

// The pointer position is dropped; the controller is told only that the button went down.
void GamePlayState::onLeftButtonDown(const engine::Point&)
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->onLeftButtonDown();
}

void GamePlayState::onLeftButtonUp(const engine::Point&)
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->onLeftButtonUp();
}

void GamePlayState::onRightButtonDown(const engine::Point&)
{
    if (LevelRunner* controller = m_run.getPlayController())
        controller->onRightButtonDown();
}

} // namespace game
