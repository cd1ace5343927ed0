// The whole game played from outside, as a host program plays it: the game runs only through the embedding
// exports, on a clock of exactly one frame per update, with the shipped archive, a registry folder of its
// own and the fixed seed. The walk makes a profile, starts a new game with Derad, leaves the story and the
// help page, clears the first level on arrow keys worked out from its file, goes on to the second level and
// saves and exits there; a second start continues at the second level and exits without saving. The store
// then holds what such an evening leaves behind. On the way it looks at the retro-locked notice, a trophy-map
// tooltip, the options and the high scores; a last start plays a retro level and builds a level in the
// editor and tries it. Every screen met at a named step is checked with the layout rules (inside the window,
// texts inside their panels, no texts on top of each other) and kept for the eye in the build's sheets:
// data/sheets/tour/walk.png, retro.png and editor.png, with each frame beside them. A damaged archive ends
// the start with a clear message.
//
//     e2e_play_through            the walk
//     e2e_play_through --damaged  starts over damaged copies of the archive

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>

#include "e2e/GameHost.h"
#include "e2e/LevelRoute.h"
#include "e2e/Tour.h"
#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/os/VirtualKeys.h"
#include "engine/platform/CrashHandler.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/MapPin.h"
#include "game/app/between/TrophyMapScreen.h"
#include "game/app/editor/LevelEditor.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserManager.h"
#include "game/app/scores/HighScoreEntry.h"
#include "game/app/scores/HighScoreList.h"
#include "game/app/scores/HighScoreStore.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/PlayController.h"
#include "game/play/PlayState.h"
#include "game/world/CollisionShape.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameHost;
using e2e::StepFailure;
using game::Direction;
using game::GameMode;

constexpr const char* kProfile = "Walker";
constexpr int32_t kSecond = 30;

std::string g_log;

void keepLog(const char* text)
{
    g_log += text;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void check(bool ok, const std::string& step, const std::string& what)
{
    if (!ok)
        throw StepFailure { step, what };
}

// The build's folders: the program sits in bin beside the archive and the splash files; the data tree the
// archive was packed from lies in data/tree.
struct Folders {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path tree = bin.parent_path() / "data" / "tree";
    fs::path scratch = fs::temp_directory_path() / ("ottum_e2e_" + std::to_string(getpid()));

    Folders()
    {
        fs::remove_all(scratch);
        fs::create_directories(scratch / "registry");
        setenv("OTTUM_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
        // The editor saves its levels below the user's data folder.
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    }
    ~Folders() { fs::remove_all(scratch); }
};

// The three runs whose screens are kept: the walk, the retro run and the editor with its play test.
struct Tours {
    explicit Tours(const Folders& folders)
        : walk(folders.bin.parent_path() / "data" / "sheets" / "tour", "walk")
        , retro(folders.bin.parent_path() / "data" / "sheets" / "tour", "retro")
        , editor(folders.bin.parent_path() / "data" / "sheets" / "tour", "editor")
    {
    }

    e2e::Tour walk, retro, editor;
};

engine::Point placeInWindow(engine::Component* component)
{
    engine::Vec2 place { 0.0f, 0.0f };
    for (engine::Component* c = component; c; c = c->getParent())
        place += c->getPosition();
    return engine::Point(static_cast<int32_t>(place.x), static_cast<int32_t>(place.y));
}

class Walk {
public:
    Walk(const Folders& folders, Tours& tours)
        : m_folders(folders)
        , m_host(folders.bin, folders.tree / "res/screenLayouts")
        , m_tours(tours)
        , m_tour(&tours.walk)
    {
    }

    void run()
    {
        start("the first start");
        makeProfile();
        lookAround();
        newGameWithDerad();
        playFirstLevel();
        leaveLevelEnd();
        reachPlay("the second level", 2);
        saveAndExit();
        m_host.end();

        start("the second start");
        continueSavedGame();
        exitWithoutSaving();
        checkStore("the store after the walk");
        m_host.end();

        // What was stored is what a third start reads back.
        start("the third start");
        checkStore("the store read back");
        m_tour = &m_tours.retro;
        playRetro();
        m_tour = &m_tours.editor;
        buildAndTryALevel();
        m_host.end();
    }

private:
    void start(const std::string& step)
    {
        engine::seedRandom(engine::kDefaultRandomSeed);
        check(m_host.begin() == 0, step, "KelvoBegin failed:\n" + g_log);
        m_host.runUntil(step + ": the main menu", 60 * kSecond, [&] { return m_host.isIn<game::MainMenuState>(); });
    }

    void shoot(const std::string& step)
    {
        m_tour->shoot(step, *e2e::as<game::FlowServices>(m_host.game()).getRootScene());
    }

    // Waits for the screen on top and keeps it.
    void shootScreen(const std::string& step, engine::TransitionScreen* screen)
    {
        m_host.runUntil(step, 10 * kSecond, [&] { return m_host.topScreen() == screen; });
        shoot(step);
    }

    void makeProfile()
    {
        shootScreen("the profile list", e2e::as<game::MenuHost>(m_host.game()).getUserSelect());
        m_host.click("newUser", 10 * kSecond);
        m_host.runUntil("the name entry", 5 * kSecond, [&] { return m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getUserEntry(); });
        m_host.type(kProfile);
        shoot("the name entry");
        m_host.click("userEntryDone");
        m_host.runUntil("the profile list again", 5 * kSecond,
            [&] { return m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getUserSelect(); });
        m_host.click("userSelectOk");
        m_host.runUntil("the main menu with the profile", 5 * kSecond, [&] {
            game::UserProfile* user = game::UserManager::instance()->getActiveUser();
            return user && user->getName() == kProfile && m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getMainMenu();
        });
    }

    // The screens a new player opens from the main menu before a game.
    void lookAround()
    {
        game::Game* g = m_host.game();
        shoot("the main menu");
        m_host.click("newRetro");
        shootScreen("the retro-locked notice", e2e::as<game::MenuHost>(g).getRetroLockedNotice());
        m_host.click("retroLockedOK");
        shootScreen("the main menu again", e2e::as<game::MenuHost>(g).getMainMenu());

        m_host.click("displayTrophyMap");
        shootScreen("the trophy map", e2e::as<game::MenuHost>(g).getTrophyMapScreen());
        const std::vector<game::MapPin*>& pins = e2e::as<game::MenuHost>(g).getTrophyMapScreen()->getPins();
        check(!pins.empty(), "the trophy map", "no pins");
        m_host.moveMouse(placeInWindow(pins.front()));
        for (int32_t i = 0; i < kSecond / 2; ++i)
            m_host.frame();
        shoot("a trophy-map tooltip");
        m_host.click("mapTrophyDone");

        m_host.click("options");
        shootScreen("the options", g->getOptionsMenu());
        m_host.click("done");

        m_host.click("scores");
        shootScreen("the high scores", e2e::as<game::HighScoreHost>(g).getHighScoreScreen());
        m_host.click("highScoreRetro");
        shoot("the retro high scores");
        m_host.click("highScoreDone");
        shootScreen("the main menu after looking around", e2e::as<game::MenuHost>(g).getMainMenu());
    }

    void newGameWithDerad()
    {
        m_host.click("newGame");
        shootScreen("the hero chooser", e2e::as<game::MenuHost>(m_host.game()).getHeroChooser());
        m_host.click("heroChooseDerad");
        reachPlay("the first level", 1);
        check(e2e::as<game::RunHost>(m_host.game()).getHeroName() == "Derad", "the first level", "the hero is " + e2e::as<game::RunHost>(m_host.game()).getHeroName());
    }

    // Leaves the story with Escape and the help pages by their button on the way to the level's play (level 0:
    // any level), keeping each screen met: the story, each help page, the map, the level-start board and the
    // countdown.
    void reachPlay(const std::string& step, int32_t level)
    {
        std::set<std::string> shot;
        const auto once = [&](const std::string& name) {
            if (shot.insert(name).second)
                shoot(step + ": " + name);
        };
        engine::TransitionScreen* lastHelp = nullptr;
        int32_t helpPages = 0;
        int32_t boardFrames = 0;
        int32_t storyFrames = 0;
        const auto reached = [&] {
            game::Game* g = m_host.game();
            const std::string state = playStateName();
            if (m_host.isIn<game::StorySceneState>() && m_host.topScreen() == e2e::as<game::RunHost>(g).getStoryScreen()) {
                // The scene is left once it has come in and its first line is typed.
                if (++storyFrames < 3 * kSecond)
                    return false;
                once("the story");
                m_host.key(os::VK_ESCAPE);
            } else if (m_host.isIn<game::HelpScreenState>() && m_host.topScreen()) {
                if (m_host.topScreen() != lastHelp) {
                    lastHelp = m_host.topScreen();
                    shoot(step + ": help page " + std::to_string(++helpPages));
                }
                m_host.click("helpScreenDone");
            } else if (m_host.isIn<game::LevelLoadState>() && m_host.topScreen() == e2e::as<game::RunHost>(g).getMapScreen()) {
                once("the level map");
            } else if (inPlay() && (state == "LevelIntroState" || state == "HeroSpawnWaitState")) {
                // The board has slid in after 0.6 s.
                if (++boardFrames == kSecond)
                    once("the level-start board");
            } else if (state == "CountdownState") {
                // READY over the board, which slides away from this frame on.
                once("the countdown");
            }
            return inPlay() && state == "PlayingState";
        };
        try {
            m_host.runUntil(step + ": play", 60 * kSecond, reached);
        } catch (const StepFailure& failure) {
            throw StepFailure { failure.step, failure.reason + " (" + stateName() + ", play state \"" + playStateName() + "\")" };
        }
        shoot(step + ": play");
        check(level == 0 || e2e::as<game::RunHost>(m_host.game()).getLevelNumber() == level, step,
            "the level playing is " + std::to_string(e2e::as<game::RunHost>(m_host.game()).getLevelNumber()));
    }

    // A run's play; the editor's play test of its level is one too.
    bool inPlay() const { return m_host.isIn<game::GamePlayState>(); }

    std::string stateName() const
    {
        game::GameState* state = m_host.game() ? m_host.game()->getCurrentState() : nullptr;
        if (!state)
            return "no state";
        std::string name = typeid(*state).name();
        game::Game* g = m_host.game();
        if (dynamic_cast<game::PopupState*>(state)) {
            engine::TransitionScreen* top = e2e::as<game::FlowServices>(g).getPopupScreenMgr()->getCurrentScreen();
            name += top == e2e::as<game::RunHost>(g).getPauseMenu() ? " (the pause menu)"
                : top == e2e::as<game::RunHost>(g).getContinuePrompt() ? " (the continue prompt)"
                : top == e2e::as<game::RunHost>(g).getPostOnlinePrompt() ? " (the online score prompt)"
                : top == e2e::as<game::RunHost>(g).getGameExitConfirm() ? " (the exit prompt)"
                : top == e2e::as<game::MenuHost>(g).getAppQuitConfirm() ? " (the quit prompt)"
                : top == g->getOptionsMenu() ? " (the options)"
                : top == e2e::as<game::RunHost>(g).getHeroUnlockNotice() ? " (a hero unlock)"
                : top == nullptr ? " (none yet)"
                                                  : " (another popup)";
        }
        return name + " at frame " + std::to_string(m_host.frames());
    }

    // The run's controller, which the Game makes as a play controller.
    game::PlayController* playController() const
    {
        return m_host.game()
            ? dynamic_cast<game::PlayController*>(e2e::as<game::RunHost>(m_host.game()).getPlayController())
            : nullptr;
    }

    std::string playStateName() const
    {
        game::PlayController* controller = playController();
        game::PlayState* state = controller ? controller->flow().current() : nullptr;
        return state ? state->getName() : "";
    }

    // Each cage of the level file, then the home of its colour, on the arrow keys. The keys follow the hero:
    // the next key goes down once the hero heads into the cell where the route turns, and the hero stops
    // (no key) where it would have to turn back.
    void playFirstLevel()
    {
        const std::string step = "playing the first level";
        game::LevelManifest& manifest = e2e::as<game::RunHost>(m_host.game()).getLevelManifest();
        const std::string path = manifest.getEntryPath(manifest.findLevelEntry(1));
        e2e::LevelRoute route;
        check(route.read(readAll(m_folders.tree / path)), step, path + ": " + route.error());
        size_t leg = 0;
        int32_t rounds = 0;
        m_host.runUntil(step, 240 * kSecond, [&] {
            if (m_host.isIn<game::LevelEndState>())
                return true;
            if (!m_host.isIn<game::GamePlayState>() && !m_host.topScreen())
                return false;
            check(m_host.isIn<game::GamePlayState>(), step,
                "the run left play for " + stateName() + " before the level was clear");
            if (leg == route.legs().size()) {
                // A follower a monster put back in its cage: the round again.
                check(++rounds < 3, step, "the level is not clear after three rounds of the route");
                leg = 0;
            }
            steer(route, route.legs()[leg], leg);
            return false;
        });
        release();
    }

    // The cells a harmful monster is in or steps into, and their neighbours: the hero keeps out of them.
    std::vector<engine::Point> dangerCells(game::PlayController& controller) const
    {
        std::vector<engine::Point> cells;
        game::Maze& maze = *controller.getMaze();
        const float half = static_cast<float>(maze.getCellSize()) * 0.5f;
        for (const engine::Ref<game::GridObject>& object : controller.getObjects()) {
            auto* monster = dynamic_cast<game::Monster*>(object.get());
            if (!monster || !monster->hasSpawned() || !monster->isHarmful() || !monster->getShape())
                continue;
            const engine::Vec2 at = monster->getShape()->getPosition();
            for (const engine::Vec2 corner : { engine::Vec2 { at.x - half, at.y - half }, engine::Vec2 { at.x + half, at.y + half } }) {
                const engine::Point cell = maze.pixelToCell(corner);
                for (const engine::Point near : { cell, cell + engine::Point { 1, 0 }, cell + engine::Point { -1, 0 },
                         cell + engine::Point { 0, 1 }, cell + engine::Point { 0, -1 } })
                    cells.push_back(near);
            }
        }
        return cells;
    }

    void steer(e2e::LevelRoute& route, const e2e::RouteLeg& leg, size_t& legIndex)
    {
        game::PlayController* controller = playController();
        game::HeroWimbit* hero = controller ? controller->getHero() : nullptr;
        if (!hero || !hero->isSpawned() || playStateName() != "PlayingState") {
            release();
            return;
        }
        const game::Direction moving = hero->getDirection();
        const engine::Point here = moving == game::Direction::None
            ? controller->getMaze()->pixelToCell(hero->getPosition())
            : hero->getNextCell();
        if (here == leg.target) {
            release();
            if (moving == game::Direction::None)
                ++legIndex;
            return;
        }
        const std::vector<engine::Point> danger = dangerCells(*controller);
        const auto risky = [&danger](const engine::Point& p) { return std::find(danger.begin(), danger.end(), p) != danger.end(); };
        if (moving != game::Direction::None && risky(here)) {
            // Heading for a monster: back to the cell the hero came from, unless that is no better.
            const engine::Point back = controller->getMaze()->pixelToCell(hero->getPosition());
            if (!risky(back) || back == here)
                hold(e2e::arrowKey(opposite(moving)), controller->isDirectionHeld(opposite(moving)));
            return;
        }
        std::optional<game::Direction> way = route.firstStep(here, leg.target, danger);
        if (!way) {
            // No safe way now: wait where the hero is for the monsters to move on.
            check(route.firstStep(here, leg.target).has_value(), "playing the first level",
                "no way from (" + std::to_string(here.x) + "," + std::to_string(here.y) + ") to the " + leg.what);
            release();
            return;
        }
        if (moving != game::Direction::None && *way == opposite(moving)) {
            release();
            return;
        }
        hold(e2e::arrowKey(*way), controller->isDirectionHeld(*way));
    }

    void hold(int32_t key, bool heldInGame)
    {
        if (m_heldKey == key && heldInGame)
            return;
        release();
        m_host.keyDown(key);
        m_heldKey = key;
    }

    void release()
    {
        if (m_heldKey != 0)
            m_host.keyUp(m_heldKey);
        m_heldKey = 0;
    }

    void leaveLevelEnd()
    {
        check(static_cast<int32_t>(e2e::as<game::FlowServices>(m_host.game()).getSaveGame()->getLevelMedal(GameMode::Normal, 0)) > 0, "the level end",
            "no medal for the first level");
        // The tally, the count-up and the medal take a few seconds.
        for (int32_t i = 0; i < 6 * kSecond; ++i)
            m_host.frame();
        shoot("the level end");
        m_host.click("levelEndDone", 60 * kSecond);
    }

    void openExitConfirm(const std::string& step)
    {
        m_host.key(os::VK_ESCAPE);
        m_host.runUntil(step + ": the pause menu", 5 * kSecond,
            [&] { return m_host.isIn<game::PopupState>() && m_host.topScreen() == e2e::as<game::RunHost>(m_host.game()).getPauseMenu(); });
        shoot(step + ": the pause menu");
        m_host.click("pauseSaveQuit");
        m_host.runUntil(step + ": the exit prompt", 5 * kSecond,
            [&] { return m_host.topScreen() == e2e::as<game::RunHost>(m_host.game()).getGameExitConfirm(); });
        shoot(step + ": the exit prompt");
    }

    void saveAndExit()
    {
        openExitConfirm("saving and leaving");
        m_host.click("gameExitYes");
        m_host.runUntil("the main menu after saving", 10 * kSecond, [&] {
            return m_host.isIn<game::MainMenuState>() && m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getMainMenu();
        });
        check(e2e::as<game::FlowServices>(m_host.game()).getSaveGame()->hasLastGame(GameMode::Normal), "the main menu after saving", "no continue point");
    }

    void continueSavedGame()
    {
        m_host.runUntil("the main menu", 10 * kSecond, [&] { return m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getMainMenu(); });
        m_host.click("newGame");
        m_host.runUntil("the continue prompt", 5 * kSecond,
            [&] { return m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getRestoreGamePrompt(); });
        shoot("the continue prompt");
        m_host.click("saveGameContinue");
        reachPlay("the continued game", 2);
    }

    void exitWithoutSaving()
    {
        openExitConfirm("leaving without saving");
        m_host.click("gameExitNoSave");
        shootScreen("the online score prompt", e2e::as<game::RunHost>(m_host.game()).getPostOnlinePrompt());
        m_host.click("postOnlineScoreNo", 10 * kSecond);
        m_host.runUntil("the main menu after the run", 20 * kSecond, [&] { return m_host.isIn<game::MainMenuState>(); });
    }

    // Fifteen silver medals open the retro mode; a retro level is played to its countdown and left.
    void playRetro()
    {
        game::SaveGame* save = e2e::as<game::FlowServices>(m_host.game()).getSaveGame();
        for (int32_t level = 0; level < 15; ++level)
            save->setLevelMedal(GameMode::Normal, level, game::Medal::Silver);
        check(save->save(), "the retro run", "the medals are not saved");
        m_host.runUntil("the retro run: the main menu", 10 * kSecond,
            [&] { return m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getMainMenu(); });
        m_host.click("newRetro");
        shootScreen("the retro hero chooser", e2e::as<game::MenuHost>(m_host.game()).getHeroChooser());
        m_host.click("heroChooseDerad");
        reachPlay("the retro level", 1);
        leaveRun("the retro run");
    }

    // Out of a run without saving, through the online score prompt when there are points.
    void leaveRun(const std::string& step)
    {
        openExitConfirm(step);
        m_host.click("gameExitNoSave");
        m_host.runUntil(step + ": the main menu", 20 * kSecond, [&] {
            if (m_host.topScreen() == e2e::as<game::RunHost>(m_host.game()).getPostOnlinePrompt())
                m_host.click("postOnlineScoreNo");
            return m_host.isIn<game::MainMenuState>() && m_host.topScreen() == e2e::as<game::MenuHost>(m_host.game()).getMainMenu();
        });
    }

    // The centre of a cell of the editor's new level: 47-pixel cells from (6, 6).
    static engine::Point cellCentre(int32_t x, int32_t y) { return engine::Point(6 + x * 47 + 23, 6 + y * 47 + 23); }

    // A hero start, a cage and its home placed in the editor, the edit modes chosen by their labels; the
    // level saved and tried in the adventure mode.
    void buildAndTryALevel()
    {
        game::Game* g = m_host.game();
        e2e::as<game::EditorHost>(g).setEditorEnabled(true);
        g->onCommand("edit");
        shootScreen("the editor", e2e::as<game::EditorHost>(g).getEditorScreen());
        engine::TransitionScreen* layout = e2e::as<game::EditorHost>(g).getEditorScreen()->getLayout();
        const auto chooseMode = [&](const std::string& mode) {
            engine::Component* label = layout->getComponent(mode + "Label");
            check(label != nullptr, "the editor", "no label for " + mode);
            m_host.clickAt(placeInWindow(label) + engine::Point(12, 0));
            check(e2e::as<game::EditorHost>(g).getEditorScreen()->getEditMode() == mode, "the editor",
                "its label did not choose " + mode);
        };
        m_host.clickAt(cellCentre(1, 4));
        chooseMode("editModeCageSpawn");
        m_host.clickAt(cellCentre(4, 4));
        chooseMode("editModeWimbitHome");
        m_host.clickAt(cellCentre(8, 4));
        chooseMode("editModeMonster");
        m_host.clickAt(cellCentre(9, 8));
        // The longest monster name, for the panel's width.
        for (int32_t i = 0; i < 7; ++i)
            m_host.click("editorNextMonster");
        shoot("the editor with a level");
        check(
            e2e::as<game::EditorHost>(g).getLevelEditor()->isUnsaved(), "the editor", "placing objects left the level saved");
        e2e::as<game::EditorHost>(g).getLevelEditor()->setSaveName("tourLevel");
        m_host.click("editorSave");
        shoot("the editor after saving");
        m_host.click("editorPlay");
        shootScreen("the try-level chooser", e2e::as<game::EditorHost>(g).getEditModeChooser());
        m_host.click("editTryModeNormal");
        reachPlay("the play test", 9999);
        // The play test pauses as any level does, and leaving it ends its run in the main menu; the
        // editor still holds the level.
        leaveRun("the play test");
        g->onCommand("edit");
        shootScreen("back in the editor", e2e::as<game::EditorHost>(g).getEditorScreen());
    }

    void checkStore(const std::string& step)
    {
        game::UserProfile* user = game::UserManager::instance()->getActiveUser();
        check(user && user->getName() == kProfile, step, "the profile is not the active one");
        game::SaveGame* save = e2e::as<game::FlowServices>(m_host.game()).getSaveGame();
        check(save->getMaxLevel(GameMode::Normal) == 2, step, "the normal maximum is " + std::to_string(save->getMaxLevel(GameMode::Normal)));
        check(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, 0)) > 0, step, "no medal for the first level");
        check(!save->hasLastGame(GameMode::Normal), step, "a continue point is left");
        engine::Ref<game::HighScoreList> scores = new game::HighScoreList("storyModeScores", 25);
        check(game::HighScoreStore::instance()->loadTable(*scores), step, "the normal local table does not load");
        bool found = false;
        for (const engine::Ref<game::RankedItem>& item : *scores) {
            auto* entry = dynamic_cast<game::HighScoreEntry*>(item.get());
            found = found || (entry && entry->getName() == kProfile && entry->getPoints() > 0);
        }
        check(found, step, "the normal local table has no score of the profile");
    }

    const Folders& m_folders;
    GameHost m_host;
    Tours& m_tours;
    e2e::Tour* m_tour;
    int32_t m_heldKey = 0;
};

// Writes the tours and reports every screen that broke a layout rule; 0 when none did.
int reportTours(const Tours& tours)
{
    int faults = 0;
    for (const e2e::Tour* tour : { &tours.walk, &tours.retro, &tours.editor }) {
        if (!tour->write())
            std::fprintf(stderr, "e2e: the tour's pictures could not all be written\n");
        for (const std::string& fault : tour->faults()) {
            std::fprintf(stderr, "e2e: FAILED layout rule: %s\n", fault.c_str());
            ++faults;
        }
    }
    std::printf("e2e: %zu, %zu and %zu screens kept in the tour sheets\n", tours.walk.frameCount(),
        tours.retro.frameCount(), tours.editor.frameCount());
    return faults;
}

// Copies of the archive cut short and with a broken header: each start must end with the reason.
int damagedArchive(const Folders& folders)
{
    const std::string archive = readAll(folders.bin / game::Game::kArchive);
    const std::pair<const char*, std::string> cases[] = {
        { "cut to half its size", archive.substr(0, archive.size() / 2) },
        { "with its header overwritten", std::string(16, 'x') + archive.substr(std::min<size_t>(16, archive.size())) },
    };
    int failures = 0;
    for (const auto& [what, bytes] : cases) {
        const fs::path base = folders.scratch / "damaged";
        fs::remove_all(base);
        fs::create_directories(base);
        fs::copy(folders.bin / "splash", base / "splash", fs::copy_options::recursive);
        std::ofstream(base / game::Game::kArchive, std::ios::binary) << bytes;
        g_log.clear();
        GameHost host(base, folders.tree / "res/screenLayouts");
        const int32_t result = host.begin();
        const bool said = g_log.find("OttumDash.tva is damaged") != std::string::npos;
        if (result == 0 || !said || host.isRunning()) {
            std::fprintf(stderr, "e2e: FAILED: an archive %s: begin answered %d, the log:\n%s\n", what, result, g_log.c_str());
            ++failures;
        } else {
            std::printf("e2e: an archive %s ends the start with its reason\n", what);
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    game::installGameFactory();
    // Opened first, as a program opens it when its application is made: the log's lines then come here.
    engine::CrashHandler::instance().startLog();
    engine::setLogFileWriter(&keepLog);
    const Folders folders;
    if (argc > 1 && std::string(argv[1]) == "--damaged")
        return damagedArchive(folders);
    Tours tours(folders);
    try {
        Walk walk(folders, tours);
        walk.run();
    } catch (const StepFailure& failure) {
        std::fprintf(stderr, "e2e: FAILED at %s: %s\n", failure.step.c_str(), failure.reason.c_str());
        reportTours(tours);
        return 1;
    }
    if (reportTours(tours) > 0)
        return 1;
    std::printf("e2e: the walk reached its end\n");
    return 0;
}
