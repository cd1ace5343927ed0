// The whole game played from outside, as a host program plays it: the game runs only through the embedding
// exports, on a clock of exactly one frame per update, with the shipped archive, a registry folder of its
// own and the fixed seed. The walk makes a profile, starts a new game with Derad, leaves the story and the
// help page, clears the first level on arrow keys worked out from its file, goes on to the second level and
// saves and exits there; a second start continues at the second level and exits without saving. The store
// then holds what such an evening leaves behind. A damaged archive ends the start with a clear message.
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
#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "game/app/BetweenStates.h"
#include "game/app/HighScoreEntry.h"
#include "game/app/HighScoreList.h"
#include "game/app/HighScoreStore.h"
#include "game/app/MainMenuState.h"
#include "game/app/PopupState.h"
#include "game/app/RunStates.h"
#include "game/app/SaveGame.h"
#include "game/app/UserManager.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/world/CollisionShape.h"
#include "game/world/PlayController.h"
#include "game/world/PlayState.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameHost;
using e2e::StepFailure;

constexpr const char* kProfile = "Walker";
constexpr int32_t kEscape = 27;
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
    }
    ~Folders() { fs::remove_all(scratch); }
};

class Walk {
public:
    explicit Walk(const Folders& folders)
        : m_folders(folders)
        , m_host(folders.bin, folders.tree / "res/screenLayouts")
    {
    }

    void run()
    {
        start("the first start");
        makeProfile();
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
        m_host.end();
    }

private:
    void start(const std::string& step)
    {
        engine::seedRandom(engine::kDefaultRandomSeed);
        check(m_host.begin() == 0, step, "KelvoBegin failed:\n" + g_log);
        m_host.runUntil(step + ": the main menu", 60 * kSecond, [&] { return m_host.isIn<game::MainMenuState>(); });
    }

    void makeProfile()
    {
        m_host.click("newUser", 10 * kSecond);
        m_host.runUntil("the name entry", 5 * kSecond, [&] { return m_host.topScreen() == m_host.game()->getUserEntry(); });
        m_host.type(kProfile);
        m_host.click("userEntryDone");
        m_host.runUntil("the profile list again", 5 * kSecond,
            [&] { return m_host.topScreen() == m_host.game()->getUserSelect(); });
        m_host.click("userSelectOk");
        m_host.runUntil("the main menu with the profile", 5 * kSecond, [&] {
            game::UserProfile* user = game::UserManager::instance()->getActiveUser();
            return user && user->getName() == kProfile && m_host.topScreen() == m_host.game()->getMainMenu();
        });
    }

    void newGameWithDerad()
    {
        m_host.click("newGame");
        m_host.runUntil("the hero chooser", 5 * kSecond,
            [&] { return m_host.topScreen() == m_host.game()->getHeroChooser(); });
        m_host.click("heroChooseDerad");
        reachPlay("the first level", 1);
        check(m_host.game()->getHeroName() == "Derad", "the first level", "the hero is " + m_host.game()->getHeroName());
    }

    // Leaves the story with Escape and the help page by its button on the way to the level's play.
    void reachPlay(const std::string& step, int32_t level)
    {
        m_host.runUntil(step + ": play", 60 * kSecond, [&] {
            if (m_host.isIn<game::StorySceneState>() && m_host.topScreen() == m_host.game()->getStoryScreen()) {
                m_host.key(kEscape);
            } else if (m_host.isIn<game::HelpScreenState>() && m_host.topScreen()) {
                m_host.click("helpScreenDone");
            }
            return m_host.isIn<game::GamePlayState>() && playStateName() == "PlayingState";
        });
        check(m_host.game()->getLevelNumber() == level, step,
            "the level playing is " + std::to_string(m_host.game()->getLevelNumber()));
    }

    std::string stateName() const
    {
        game::GameState* state = m_host.game() ? m_host.game()->getCurrentState() : nullptr;
        if (!state)
            return "no state";
        std::string name = typeid(*state).name();
        game::Game* g = m_host.game();
        if (dynamic_cast<game::PopupState*>(state)) {
            engine::TransitionScreen* top = g->getPopupScreenMgr()->getCurrentScreen();
            name += top == g->getPauseMenu() ? " (the pause menu)"
                : top == g->getContinuePrompt() ? " (the continue prompt)"
                : top == g->getPostOnlinePrompt() ? " (the online score prompt)"
                : top == g->getGameExitConfirm() ? " (the exit prompt)"
                : top == g->getAppQuitConfirm() ? " (the quit prompt)"
                : top == g->getOptionsMenu() ? " (the options)"
                : top == g->getHeroUnlockNotice() ? " (a hero unlock)"
                : top == nullptr ? " (none yet)"
                                                  : " (another popup)";
        }
        return name + " at frame " + std::to_string(m_host.frames());
    }

    std::string playStateName() const
    {
        game::PlayController* controller = m_host.game() ? m_host.game()->getPlayController() : nullptr;
        game::PlayState* state = controller ? controller->flow().current() : nullptr;
        return state ? state->getName() : "";
    }

    // Each cage of the level file, then the home of its colour, on the arrow keys. The keys follow the hero:
    // the next key goes down once the hero heads into the cell where the route turns, and the hero stops
    // (no key) where it would have to turn back.
    void playFirstLevel()
    {
        const std::string step = "playing the first level";
        game::LevelManifest& manifest = m_host.game()->getLevelManifest();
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
        game::PlayController* controller = m_host.game()->getPlayController();
        game::HeroWimbit* hero = controller ? controller->getHero() : nullptr;
        if (!hero || !hero->isSpawned() || playStateName() != "PlayingState") {
            release();
            return;
        }
        const int32_t moving = hero->getDirection();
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
                hold(e2e::arrowKey((moving + 2) % 4), controller->isDirectionHeld((moving + 2) % 4));
            return;
        }
        std::optional<int32_t> way = route.firstStep(here, leg.target, danger);
        if (!way) {
            // No safe way now: wait where the hero is for the monsters to move on.
            check(route.firstStep(here, leg.target).has_value(), "playing the first level",
                "no way from (" + std::to_string(here.x) + "," + std::to_string(here.y) + ") to the " + leg.what);
            release();
            return;
        }
        if (moving != game::Direction::None && *way == (moving + 2) % 4) {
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
        check(m_host.game()->getSaveGame()->getLevelMedal(0, 0) > 0, "the level end", "no medal for the first level");
        m_host.click("levelEndDone", 60 * kSecond);
    }

    void openExitConfirm(const std::string& step)
    {
        m_host.key(kEscape);
        m_host.runUntil(step + ": the pause menu", 5 * kSecond,
            [&] { return m_host.isIn<game::PopupState>() && m_host.topScreen() == m_host.game()->getPauseMenu(); });
        m_host.click("pauseSaveQuit");
        m_host.runUntil(step + ": the exit prompt", 5 * kSecond,
            [&] { return m_host.topScreen() == m_host.game()->getGameExitConfirm(); });
    }

    void saveAndExit()
    {
        openExitConfirm("saving and leaving");
        m_host.click("gameExitYes");
        m_host.runUntil("the main menu after saving", 10 * kSecond, [&] {
            return m_host.isIn<game::MainMenuState>() && m_host.topScreen() == m_host.game()->getMainMenu();
        });
        check(m_host.game()->getSaveGame()->hasLastGame(0), "the main menu after saving", "no continue point");
    }

    void continueSavedGame()
    {
        m_host.runUntil("the main menu", 10 * kSecond, [&] { return m_host.topScreen() == m_host.game()->getMainMenu(); });
        m_host.click("newGame");
        m_host.runUntil("the continue prompt", 5 * kSecond,
            [&] { return m_host.topScreen() == m_host.game()->getRestoreGamePrompt(); });
        m_host.click("saveGameContinue");
        reachPlay("the continued game", 2);
    }

    void exitWithoutSaving()
    {
        openExitConfirm("leaving without saving");
        m_host.click("gameExitNoSave");
        m_host.click("postOnlineScoreNo", 10 * kSecond);
        m_host.runUntil("the main menu after the run", 20 * kSecond, [&] { return m_host.isIn<game::MainMenuState>(); });
    }

    void checkStore(const std::string& step)
    {
        game::UserProfile* user = game::UserManager::instance()->getActiveUser();
        check(user && user->getName() == kProfile, step, "the profile is not the active one");
        game::SaveGame* save = m_host.game()->getSaveGame();
        check(save->getMaxLevel(0) == 2, step, "the normal maximum is " + std::to_string(save->getMaxLevel(0)));
        check(save->getLevelMedal(0, 0) > 0, step, "no medal for the first level");
        check(!save->hasLastGame(0), step, "a continue point is left");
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
    int32_t m_heldKey = 0;
};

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
    engine::setLogFileWriter(&keepLog);
    const Folders folders;
    if (argc > 1 && std::string(argv[1]) == "--damaged")
        return damagedArchive(folders);
    try {
        Walk walk(folders);
        walk.run();
    } catch (const StepFailure& failure) {
        std::fprintf(stderr, "e2e: FAILED at %s: %s\n", failure.step.c_str(), failure.reason.c_str());
        return 1;
    }
    std::printf("e2e: the walk reached its end\n");
    return 0;
}
