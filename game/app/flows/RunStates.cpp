#include "game/app/flows/RunStates.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/ui/Fader.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/MapScreen.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/PopupState.h"

namespace game {

namespace {

constexpr const char* kNormalManifest = "res/levels/levelManifestNormal.xml";
constexpr const char* kRetroManifest = "res/levels/levelManifestRetro.xml";
constexpr const char* kHudLayout = "res/screenLayouts/normalGameHUD.xml";
constexpr int32_t kContinueScore = 5000;

template <typename... Args> void log(const char* format, Args... args)
{
    if (engine::App* app = engine::getApp())
        app->log(format, args...);
}

// Loads the theme file as the Game's level theme under the base theme and gives it to the controller.
// A theme that does not load is logged and the level plays on with what it had.
void loadLevelTheme(Game& game, const std::string& path)
{
    engine::Ref<GameTheme> theme = new GameTheme;
    try {
        theme->load(path);
    } catch (const engine::Exception& e) {
        log("LevelLoadState - the theme %s did not load: %s\n", path.c_str(), e.what());
        return;
    }
    theme->setParent(game.getBaseTheme());
    game.setLevelTheme(theme.get());
    if (PlayController* controller = game.getPlayController())
        controller->setTheme(theme.get());
}

// A help entry with tips on: the entry's layout as the Game's help screen, faded in and out, its actions
// on the Game's road; the controller gets this frame and the help state takes over. False when tips are
// off or the layout does not load.
bool openHelpScreen(Game& game, const std::string& path, const engine::FrameEvent& event)
{
    GameSettings* settings = game.getSettings();
    if (!settings || !settings->isTipsEnabled())
        return false;
    engine::Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
    if (!screen->loadLayout(path)) {
        log("LevelLoadState - the help screen %s did not load.\n", path.c_str());
        return false;
    }
    screen->setTransitions(new engine::AlphaFader(0.2f), new engine::AlphaFader(0.2f));
    game.connectScreen(screen.get());
    game.betweenLevels().setHelpScreen(screen.get());
    if (PlayController* controller = game.getPlayController()) {
        engine::FrameEvent frame = event;
        controller->update(frame);
    }
    game.switchState(new HelpScreenState(&game, screen.get()));
    return true;
}

} // namespace

// Starting a run

NewGameState::NewGameState(Game* game, int32_t mode, bool restore)
    : GameState(game)
    , m_mode(mode)
    , m_restore(restore)
{
}

void NewGameState::enter()
{
    Game& game = *m_game;
    MonsterManifest* monsters = game.reloadMonsterManifest();
    game.betweenLevels().retirePlayController();
    engine::Ref<PlayController> controller = game.makeController(m_mode);
    game.setPlayController(controller.get());
    game.getLevelManifest().load(m_mode == 1 ? kRetroManifest : kNormalManifest);
    game.setMode(m_mode);
    controller->setCreatureTheme(game.getCreatureTheme());
    controller->setMonsterManifest(monsters);
    controller->setSpeed(game.getSpeedFactor());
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
    game.switchState(new LevelLoadState(m_game));
}

// The run starts at the level entry of the start level (or of the saved one), with the theme that
// entry plays under; a level the manifest does not have starts it at the first entry.
void NewGameState::placeRun()
{
    Game& game = *m_game;
    game.setLevelNumber(0);
    game.setSequenceIndex(0);
    SaveGame* save = game.getSaveGame();
    const int32_t start = m_restore && save ? save->getLastLevel(m_mode) : game.getStartLevel();
    LevelManifest& manifest = game.getLevelManifest();
    const int32_t index = manifest.findLevelEntry(start);
    if (index <= 0)
        return;
    game.setSequenceIndex(index);
    game.setLevelNumber(start - 1);
    const int32_t themeEntry = manifest.findThemeEntryForLevel(start);
    if (themeEntry >= 0)
        loadLevelTheme(game, manifest.getEntryPath(themeEntry));
    if (!m_restore || !save)
        return;
    PlayController* controller = game.getPlayController();
    controller->getPlayerState()->initFromSave(*save, m_mode);
    const float speed = save->getLastSpeed(m_mode);
    game.setSpeedFactor(speed);
    controller->setSpeed(speed);
    game.setHeroName(heroForSpeed(speed));
    game.loadHeroTheme(game.getHeroName());
}

// Level loading

LevelLoadState::LevelLoadState(Game* game)
    : GameState(game)
{
}

void LevelLoadState::enter()
{
    m_levelLoaded = false;
    if (m_game->getSequenceIndex() >= m_game->getLevelManifest().getEntryCount()) {
        m_game->enterMainMenu();
        return;
    }
    m_processed = false;
    m_settleTime = 0.0f;
    if (engine::MusicPlayer* music = m_game->getMusicPlayer())
        music->stop();
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    MapScreen* map = m_game->getMapScreen();
    if (showsMap(*m_game, m_game->getSequenceIndex())) {
        m_delay = kMapDelay;
        if (map)
            map->show(m_game->getLevelNumber() + 1, &m_game->getLevelManifest());
        if (screens)
            screens->queueScreen(map, 0.0f);
    } else {
        m_delay = 0.0f;
        if (screens)
            screens->queueScreen(m_game->betweenLevels().getLevelLoadScreen(), 0.0f);
    }
}

bool LevelLoadState::showsMap(Game& game, int32_t index)
{
    const LevelManifest& manifest = game.getLevelManifest();
    // Each step looks further on, so the walk ends at the manifest's end.
    for (; index >= 0 && index < manifest.getEntryCount(); ++index) {
        switch (manifest.getEntryType(index)) {
        case ManifestEntryType::Level:
            return true;
        case ManifestEntryType::Theme:
            continue;
        case ManifestEntryType::Story: {
            const std::string story = "res/story/" + game.getHeroName() + "/" + manifest.getEntryPath(index);
            engine::App* app = engine::getApp();
            if (game.getHeroName() == "Doc" || !app || !app->fileExists(story))
                continue;
            return false;
        }
        default:
            return false;
        }
    }
    return false;
}

void LevelLoadState::update(const engine::FrameEvent& event)
{
    if (!m_processed) {
        engine::ScreenMgr* screens = m_game->getScreenMgr();
        engine::MusicPlayer* music = m_game->getMusicPlayer();
        const bool busy = (screens && screens->isBusy()) || (music && music->isPlaying());
        m_settleTime += event.elapsed;
        if (busy && m_settleTime < kSettleLimit)
            return;
        if (busy)
            if (engine::App* app = engine::getApp())
                app->log("LevelLoadState - the screens or the music did not settle; the run goes on.\n");
    }
    m_delay -= event.elapsed;
    if (m_levelLoaded) {
        if (m_delay >= 0.0f)
            return;
        if (PlayController* controller = m_game->getPlayController()) {
            engine::FrameEvent frame = event;
            controller->update(frame);
        }
        m_game->switchState(new GamePlayState(m_game));
        return;
    }
    processEntry(event);
}

void LevelLoadState::processEntry(const engine::FrameEvent& event)
{
    Game& game = *m_game;
    m_processed = true;
    const int32_t index = std::max(game.getSequenceIndex(), 0);
    game.setSequenceIndex(index);
    LevelManifest& manifest = game.getLevelManifest();
    PlayController* controller = game.getPlayController();
    if (!controller || index >= manifest.getEntryCount()) {
        game.enterMainMenu();
        return;
    }
    const std::string path = manifest.getEntryPath(index);
    switch (manifest.getEntryType(index)) {
    case ManifestEntryType::Theme:
        loadLevelTheme(game, path);
        game.setSequenceIndex(index + 1);
        break;
    case ManifestEntryType::Level:
        game.setLevelNumber(game.getLevelNumber() + 1);
        [[fallthrough]];
    case ManifestEntryType::Bonus:
        // A bonus level leaves the level number as it is.
        if (!controller->loadLevel(path)) {
            log("LevelLoadState - the level %s did not load; the run ends.\n", path.c_str());
            game.enterMainMenu();
            return;
        }
        m_levelLoaded = true;
        return;
    case ManifestEntryType::Story:
        if (game.getHeroName() != "Doc" && game.getStoryScreen() && game.getStoryScreen()->setStory(path)) {
            game.betweenLevels().enterStory();
            return;
        }
        game.setSequenceIndex(index + 1);
        break;
    case ManifestEntryType::HelpScreen:
        if (openHelpScreen(game, path, event))
            return;
        game.setSequenceIndex(index + 1);
        break;
    default:
        game.setSequenceIndex(index + 1);
        break;
    }
    if (game.getSequenceIndex() >= manifest.getEntryCount())
        game.enterMainMenu();
}

// Game play

GamePlayState::GamePlayState(Game* game)
    : GameState(game)
{
}

void GamePlayState::enter()
{
    PlayController* controller = m_game->getPlayController();
    if (controller)
        controller->setSpeed(m_game->getSpeedFactor());
    if (engine::ScreenMgr* screens = m_game->getScreenMgr())
        screens->queueScreen(m_game->getGameScreen(), 0.0f);
    if (!controller)
        return;
    if (!m_started) {
        queueLevelMusic();
        controller->startLevel();
        m_game->recordLevelResult(controller->getPlayerState());
        m_started = true;
    }
    controller->setSystemCursor(false);
}

void GamePlayState::exit()
{
    if (PlayController* controller = m_game->getPlayController())
        controller->setSystemCursor(true);
}

void GamePlayState::queueLevelMusic()
{
    PlayController* controller = m_game->getPlayController();
    engine::MusicPlayer* music = m_game->getMusicPlayer();
    if (!music || !controller)
        return;
    engine::MusicTrack* track = nullptr;
    Theme* levelTheme = controller->getTheme();
    if (controller->getType() == "bonus") {
        if (Theme* base = m_game->getBaseTheme())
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
    engine::Ref<PlayController> controller = m_game->getPlayController();
    if (!controller)
        return;
    engine::FrameEvent frame = event;
    controller->update(frame);
}

void GamePlayState::popup(engine::TransitionScreen* screen)
{
    if (screen)
        m_game->switchState(new PopupState(m_game, screen, this));
}

ActionTable<GamePlayState> GamePlayState::actions()
{
    using State = GamePlayState;
    using Text = const std::string&;
    static constexpr ActionRow<State> rows[] = {
        { "gameExit", [](State& s, Text) { s.popup(s.m_game->getGameExitConfirm()); } },
        { "gameNextLevel", [](State& s, Text) { s.m_game->betweenLevels().advanceLevelSequence(); } },
        { "gamePrevLevel", [](State& s, Text) { s.m_game->betweenLevels().restartPreviousLevel(); } },
        { "gameOverPreNotify", &State::stopMusic },
        { "levelClearPreNotify", &State::stopMusic },
        { "gameLevelClear", [](State& s, Text) {
             if (s.m_levelEnded)
                 return;
             s.m_levelEnded = true;
             s.m_game->betweenLevels().enterLevelEnd();
         } },
        { "bonusLevelFailed", [](State& s, Text) {
             if (s.m_levelEnded)
                 return;
             s.m_levelEnded = true;
             s.m_game->betweenLevels().advanceLevelSequence();
         } },
        { "gameOver", [](State& s, Text) { s.onGameOver(); } },
        { "gamePause", [](State& s, Text) { s.popup(s.m_game->getPauseMenu()); } },
        { "gameOptions", [](State& s, Text) {
             if (OptionsMenuScreen* options = s.m_game->getOptionsMenu())
                 options->init(s.m_game, s.m_game->getSettings());
             s.popup(s.m_game->getOptionsMenu());
         } },
        { "blur", [](State& s, Text) {
             if (PlayController* controller = s.m_game->getPlayController()) {
                 controller->clearHeldDirections();
                 controller->restoreCursorPos();
             }
             s.popup(s.m_game->getPauseMenu());
         } },
    };
    return rows;
}

void GamePlayState::stopMusic(GamePlayState& state, const std::string&)
{
    if (engine::MusicPlayer* music = state.m_game->getMusicPlayer())
        music->stop();
}

void GamePlayState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

// A normal run with 5000 points can go on; any other scored run offers the online table; a run without
// points ends at the main menu.
void GamePlayState::onGameOver()
{
    PlayController* controller = m_game->getPlayController();
    const int32_t score = controller ? controller->getPlayerState()->getScore() : 0;
    if (m_game->getMode() == 0 && controller && score >= kContinueScore) {
        popup(m_game->betweenLevels().getContinuePrompt());
        return;
    }
    if (controller && score > 0) {
        popup(m_game->getPostOnlinePrompt());
        return;
    }
    m_game->highScores().setHighScoreRequest(0);
    if (SaveGame* save = m_game->getSaveGame())
        save->clearLastGame(m_game->getMode());
    m_game->enterMainMenu();
}

void GamePlayState::onKeyDown(int32_t key)
{
    if (PlayController* controller = m_game->getPlayController())
        controller->onKeyDown(key);
}

void GamePlayState::onKeyUp(int32_t key)
{
    if (PlayController* controller = m_game->getPlayController())
        controller->onKeyUp(key);
}

void GamePlayState::onLeftButtonDown(const engine::Point&)
{
    if (PlayController* controller = m_game->getPlayController())
        controller->onLeftButtonDown();
}

void GamePlayState::onLeftButtonUp(const engine::Point&)
{
    if (PlayController* controller = m_game->getPlayController())
        controller->onLeftButtonUp();
}

void GamePlayState::onRightButtonDown(const engine::Point&)
{
    if (PlayController* controller = m_game->getPlayController())
        controller->onRightButtonDown();
}

} // namespace game
