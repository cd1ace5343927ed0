// Saving a player's progress on the file-backed registry store: one SaveGame::save of the active profile
// among twenty, each with a full set of progress values, as the game does after every level. A save must
// fit well inside one frame; "ratio savegame_save_frame" is a frame (1/30 s) over one save.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "bench/ScratchFolder.h"
#include "engine/core/Ref.h"
#include "engine/platform/HeadlessApp.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserManager.h"

namespace {

class ScratchRegistry {
public:
    ScratchRegistry() { ::setenv("OTTUM_REGISTRY_DIR", m_folder.path().c_str(), 1); }

private:
    bench::ScratchFolder m_folder { "bench-savegame" };
};

// The wall time of one save in the last run, for the ratio line.
double g_secondsPerSave = 0.0;

void fillProgress(game::SaveGame& save, int32_t seed)
{
    for (const game::GameMode mode : game::kGameModes) {
        for (int32_t level = 0; level < 60; ++level)
            save.setLevelMedal(mode, level, static_cast<game::Medal>((level + seed) % 5));
        save.raiseMaxLevel(mode, 60);
        save.setLastLevel(mode, 12 + seed);
        save.setLastScore(mode, 25000 * seed);
        save.setLastLifeCount(mode, 3);
        save.setLastSpeed(mode, 1.25f);
    }
}

void BM_SaveGameSave(benchmark::State& state)
{
    ScratchRegistry registry;
    engine::HeadlessApp app;
    game::UserManager users;
    if (!users.open("Vantaro", "OttumDash!")) {
        state.SkipWithError("the registry store cannot be opened");
        return;
    }
    engine::Ref<game::SaveGame> save = new game::SaveGame;
    save->attach(&users);
    for (int32_t i = 0; i < 20; ++i) {
        engine::Ref<game::UserProfile> profile = new game::UserProfile("player" + std::to_string(i));
        users.addUser(profile.get());
        fillProgress(*save, i);
        save->save();
    }
    users.setActiveUser(7);
    int32_t round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        save->setLastScore(game::GameMode::Normal, ++round);
        benchmark::DoNotOptimize(save->save());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (round > 0)
        g_secondsPerSave = spent.count() / round;
    users.close();
}
BENCHMARK(BM_SaveGameSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(bench::engineLevels());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_secondsPerSave > 0)
        std::printf("ratio savegame_save_frame %.2f\n", (1.0 / 30.0) / g_secondsPerSave);
    return 0;
}
