// The game's own budgets, measured on the real Game over the shipped archive: one whole frame (the flow,
// the play controller's update with every creature of the busiest shipped level, the scene drawn with
// the game screen and the HUD into the 640x480 back buffer) against the 33 ms of a frame at 30 per second,
// and each step of the loading table against the 100 ms that keep the load bar moving.
//
// The frames are those a player meets there: the hero walks round the maze, the level's shooters fire their
// bombs when they will (the bomb and its effects are made in the frame it is fired), and every few seconds a
// chain of followers freed from their cages is led into the home of their colour (the points, the badge and
// the followers' freeing effects are made in that frame). The run says how many of each it met.
//
//     ratio frame_budget_vs_busiest_level X   (33 ms over our frame)
//     ratio frame_budget_vs_worst_busiest_frame X   (33 ms over the slowest of those frames, not their mean,
//                                                    each timed on the processor time of the thread that runs it)
//     ratio load_budget_vs_slowest_step X     (100 ms over our slowest loading step)
//     ratio frame_budget_vs_level_first_frame X   (33 ms over the processor time of the level's first play
//                                                  frame, the one that starts it)
//
// The level's first play frame and the frame that loads it are printed beside them (processor and wall time,
// minor page faults): the loading step may meet fresh memory, the first play frame should not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>


#include "RatioReporter.h"
#include "ThreadCost.h"
#include "HeadlessGame.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/RunStates.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/ZoogBomb.h"
#include "game/world/Home.h"
#include "game/world/Projectile.h"
#include "game/play/PlayController.h"
#include "game/play/PlayState.h"
#include "game/world/LevelManifest.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameBudget = 1.0 / 30.0;
constexpr double kStepBudget = 0.1;
constexpr const char* kNormalManifest = "res/levels/levelManifestNormal.xml";

// The objects of a level file's object list.
class ObjectCount : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string& name, const engine::AttributeSet&) override
    {
        if (name == "objectList")
            m_inList = true;
        else if (m_inList)
            ++count;
    }
    void endElement(const std::string& name) override
    {
        if (name == "objectList")
            m_inList = false;
    }
    int32_t count = 0;

private:
    bool m_inList = false;
};

// The processor time of this thread, which runs the frame: the sound's threads work beside it on other
// cores and a frame does not wait for them, so their time is not the frame's.
using bench::minorFaults;
using bench::threadSeconds;

double wallSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What one frame cost its thread: processor time, wall time and minor page faults.
struct FrameCost {
    double cpu = 0.0;
    double wall = 0.0;
    long faults = 0;
};

template <typename Step> FrameCost timed(Step&& step)
{
    const long faults = minorFaults();
    const double wall = wallSeconds();
    const double cpu = threadSeconds();
    step();
    return FrameCost { threadSeconds() - cpu, wallSeconds() - wall, minorFaults() - faults };
}

// The headless Game, with what the frame benchmark does to it: a run started into the busiest level, the
// hero steered round it and chains led home.
class BenchGame : public bench::HeadlessGame {
public:
    BenchGame() : HeadlessGame("ottum-bench-frame") {}

    std::string playStateName() const
    {
        game::PlayController* controller = playController();
        game::PlayState* state = controller ? controller->flow().current() : nullptr;
        return state ? state->getName() : "";
    }

    // The normal level with the most objects in its file.
    int32_t busiestLevel()
    {
        game::LevelManifest manifest;
        manifest.load(kNormalManifest);
        int32_t best = 1, most = -1;
        for (int32_t n = 1; n < 1000 && manifest.findLevelEntry(n) >= 0; ++n) {
            ObjectCount objects;
            app.parseXmlFile(manifest.getEntryPath(manifest.findLevelEntry(n)), &objects);
            if (objects.count > most) {
                most = objects.count;
                best = n;
            }
        }
        return best;
    }

    // From the main menu into the play of the level, past its story and help pages.
    bool play(int32_t level)
    {
        if (!framesUntil([&] { return isIn<game::MainMenuState>(); }, 3000))
            return false;
        game->onCommand("newGame");
        runHost().setStartLevel(level);
        game->onCommand("heroChooseDerad");
        for (int32_t i = 0; i < 3000; ++i) {
            if (auto* story = dynamic_cast<game::StorySceneState*>(game->getCurrentState())) {
                if (story->getStory()->isStarted())
                    game->onCommand("storyDone");
            } else if (isIn<game::HelpScreenState>()) {
                game->onCommand("helpScreenDone");
            }
            if (isIn<game::GamePlayState>() && playStateName() == "PlayingState")
                return true;
            // The level's load sets the idle play state; its start, in the first play frame, leaves it.
            const std::string before = playStateName();
            const FrameCost cost = timed([&] { frame(); });
            const std::string after = playStateName();
            if (after == "PlayIdleState" && before != after)
                loadFrame = cost;
            else if (before == "PlayIdleState" && after != before)
                firstFrame = cost;
        }
        return false;
    }

    // The hero goes round the maze: it turns whenever it stands at a wall.
    void steer()
    {
        game::PlayController* controller = playController();
        game::HeroWimbit* hero = controller ? controller->getHero() : nullptr;
        if (!hero || hero->getDirection() != game::Direction::None)
            return;
        static const int32_t keys[] = { 39, 40, 37, 38 };
        controller->onKeyUp(keys[m_turn % 4]);
        controller->onKeyDown(keys[++m_turn % 4]);
    }

    // Every few seconds a chain: up to three caged followers of one colour are freed to the hero, and a
    // second and a half later the chain is led into their home, in the frame that is timed. True when the
    // frame to come delivers.
    bool chainDueHome()
    {
        game::PlayController* controller = playController();
        game::HeroWimbit* hero = controller ? controller->getHero() : nullptr;
        if (!hero)
            return false;
        const int32_t phase = m_frames++ % kDeliveryEvery;
        if (phase == 0 && m_deliveries < kMostDeliveries) {
            std::optional<game::FollowerColor> color;
            int32_t freed = 0;
            for (const engine::Ref<game::Follower>& follower : controller->getFollowers()) {
                if (!follower->isCaged() || (color && follower->getColor() != *color) || freed == 3)
                    continue;
                color = follower->getColor();
                follower->touchedByHero(hero);
                ++freed;
            }
            m_chainColor = freed > 1 ? color : std::nullopt;
        }
        return phase == kDeliveryAfter && m_chainColor && hero->getFollower();
    }

    void deliverChain()
    {
        game::PlayController* controller = playController();
        for (const engine::Ref<game::Home>& home : controller->getHomes())
            if (home->getColor() == m_chainColor) {
                controller->onHeroAtHome(home.get());
                ++m_deliveries;
                break;
            }
        m_chainColor.reset();
    }

    // The bombs in flight: one that was not there before a frame was fired in it.
    std::set<game::Projectile*> bombs() const
    {
        std::set<game::Projectile*> found;
        if (game::PlayController* controller = playController())
            for (const engine::Ref<game::Projectile>& projectile : controller->getProjectiles())
                if (dynamic_cast<game::ZoogBomb*>(projectile.get()))
                    found.insert(projectile.get());
        return found;
    }

    int32_t deliveries() const { return m_deliveries; }

    std::optional<FrameCost> loadFrame;
    std::optional<FrameCost> firstFrame;

    // The game as the run's flow states see it.
    game::RunHost& runHost() const { return *game; }

    // The running level's controller itself: the run's face gives only what the flow states use of it.
    game::PlayController* playController() const
    {
        return dynamic_cast<game::PlayController*>(runHost().getPlayController());
    }


private:
    static constexpr int32_t kDeliveryEvery = 150;
    static constexpr int32_t kDeliveryAfter = 45;
    // The level must stay in play: a few chains leave cages for the rest of the run.
    static constexpr int32_t kMostDeliveries = 3;

    size_t m_turn = 0;
    int32_t m_frames = 0;
    std::optional<game::FollowerColor> m_chainColor;
    int32_t m_deliveries = 0;
};

BenchGame* g_game = nullptr;
// The processor time of every frame of the busiest level (the frame's own thread), one by one, and of those
// in which a bomb was fired and a chain delivered.
std::vector<double> g_frameSeconds;
std::vector<double> g_fireSeconds;
std::vector<double> g_deliverySeconds;
// The minor page faults of each frame of the busiest level: fresh memory met in a frame, whatever the host.
std::vector<long> g_frameFaults;
// Thirty seconds of play: time for the shooters to fire a few times and for three chains.
constexpr int32_t kFrames = 900;

void BM_LoadingStep(benchmark::State& state, size_t index)
{
    std::vector<game::LoadingStep> steps = g_game->game->loadingSteps();
    for (auto _ : state)
        steps[index].build();
}

void BM_BusiestLevelFrame(benchmark::State& state)
{
    // The benchmark library calls this more than once; the run starts on the first call only.
    static const int32_t level = g_game->busiestLevel();
    static const bool playing = g_game->play(level);
    if (!playing) {
        game::GameState* at = g_game->game->getCurrentState();
        std::fprintf(stderr, "the run stopped in %s, play state %s\n", at ? typeid(*at).name() : "no state",
            g_game->playStateName().c_str());
        state.SkipWithError("the busiest level did not reach its play");
        return;
    }
    state.SetLabel("level " + std::to_string(level));
    for (auto _ : state) {
        g_game->steer();
        const bool delivering = g_game->chainDueHome();
        const std::set<game::Projectile*> before = g_game->bombs();
        const FrameCost cost = timed([&] {
            if (delivering)
                g_game->deliverChain();
            g_game->frame();
        });
        const double seconds = cost.cpu;
        g_frameFaults.push_back(cost.faults);
        g_frameSeconds.push_back(seconds);
        if (delivering)
            g_deliverySeconds.push_back(seconds);
        for (game::Projectile* bomb : g_game->bombs())
            if (!before.count(bomb)) {
                g_fireSeconds.push_back(seconds);
                break;
            }
        if (!g_game->isIn<game::GamePlayState>()) {
            state.SkipWithError("the level left play");
            break;
        }
    }
}

double worst(const std::vector<double>& seconds)
{
    return seconds.empty() ? 0.0 : *std::max_element(seconds.begin(), seconds.end());
}

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(bench::engineLevels());
    game::installGameFactory();
    BenchGame bench;
    g_game = &bench;
    // The loading table in its order: each step builds on those before it.
    const std::vector<game::LoadingStep> steps = bench.game->loadingSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        benchmark::RegisterBenchmark(("BM_LoadingStep/" + steps[i].name).c_str(), BM_LoadingStep, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark("BM_BusiestLevelFrame", BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)
        ->Iterations(kFrames);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    reporter.printBudget("frame_budget_vs_busiest_level", reporter.slowest("BM_BusiestLevelFrame"), kFrameBudget);
    if (!g_frameSeconds.empty()) {
        std::vector<double> sorted = g_frameSeconds;
        std::sort(sorted.begin(), sorted.end());
        const long mostFaults = *std::max_element(g_frameFaults.begin(), g_frameFaults.end());
        std::printf("busiest level frames: %zu, median %.3f ms, p99 %.3f ms, worst %.3f ms, most minor page faults "
                    "in one frame %ld\n",
            sorted.size(), 1e3 * sorted[sorted.size() / 2], 1e3 * sorted[(sorted.size() - 1) * 99 / 100],
            1e3 * sorted.back(), mostFaults);
        std::printf("bombs fired: %zu, worst of their frames %.3f ms; chains delivered: %zu, worst of their frames "
                    "%.3f ms\n",
            g_fireSeconds.size(), 1e3 * worst(g_fireSeconds), g_deliverySeconds.size(), 1e3 * worst(g_deliverySeconds));
        if (g_fireSeconds.empty() || g_deliverySeconds.empty())
            std::printf("the worst frame is not a player's: %s\n",
                g_fireSeconds.empty() ? "no bomb was fired" : "no chain was delivered");
        reporter.printBudget("frame_budget_vs_worst_busiest_frame", sorted.back(), kFrameBudget);
    }
    reporter.printBudget("load_budget_vs_slowest_step", reporter.slowest("BM_LoadingStep/"), kStepBudget);
    for (const auto& [name, cost] : { std::pair("the level's load frame", bench.loadFrame),
             std::pair("the level's first play frame", bench.firstFrame) })
        if (cost)
            std::printf("%s: %.3f ms processor, %.3f ms wall, %ld minor page faults\n", name, 1e3 * cost->cpu,
                1e3 * cost->wall, cost->faults);
    if (bench.firstFrame)
        reporter.printBudget("frame_budget_vs_level_first_frame", bench.firstFrame->cpu, kFrameBudget);
    g_game = nullptr;
    return 0;
}
