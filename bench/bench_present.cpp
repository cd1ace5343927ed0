// What each frame pays to be seen: the upload and present of the 640x480 back buffer on the display the
// bench finds (the X display in DISPLAY, such as Xvfb; SDL's offscreen driver when there is none), through
// each path the display has (SDL's own choice of renderer, SDL's software renderer, the window surface),
// into a 640x480 window and scaled into one the size of the desktop as full screen shows it. The paths take
// turns in rounds within one run, so that they are compared under the same load. Each present is timed on the
// wall clock (the X server's part included, SDL waits for it) and on the process's clock (every thread of
// ours, a GL driver's included).
//
//     ratio present_vs_frame X                 (33 ms over the median present of the path the display takes)
//     ratio present_p99_vs_10ms X              (10 ms over that path's 99th percentile)
//     ratio window_surface_vs_renderer X       (the renderer's processor time over the window surface's)
//     ratio window_surface_vs_software_renderer X

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Random.h"
#include "engine/os/DisplayOutput.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr double kFrame = 1.0 / 30.0;

struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;
};

SDL_Window* g_window = nullptr;
std::vector<uint32_t> g_frame;
std::map<std::string, Timings> g_timings;

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

const char* pathKey(os::PresentPath path)
{
    switch (path) {
    case os::PresentPath::Renderer:
        return "renderer";
    case os::PresentPath::SoftwareRenderer:
        return "software_renderer";
    case os::PresentPath::WindowSurface:
        return "window_surface";
    }
    return "";
}

constexpr int32_t kRounds = 10;
constexpr int32_t kPresentsPerRound = 60;
const os::PresentPath kPaths[] = { os::PresentPath::Renderer, os::PresentPath::SoftwareRenderer,
    os::PresentPath::WindowSurface };

// Rounds of presents through every path in turn, so that what the machine does meanwhile (the X server, the
// other processes) weighs on each path alike instead of on whichever ran in its busy moment. One iteration is
// one round: each path is opened, warmed by the first presents that make the driver's buffers, timed and
// closed again.
void BM_PresentRounds(benchmark::State& state, bool scaled)
{
    int width = kWidth, height = kHeight;
    SDL_DisplayMode desktop{};
    if (scaled && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        width = desktop.w;
        height = desktop.h;
    }
    SDL_SetWindowSize(g_window, width, height);
    std::string failed;
    for (auto _ : state) {
        for (os::PresentPath path : kPaths) {
            os::DisplayOutput output(g_window);
            std::string error;
            if (!output.openPath(path, kWidth, kHeight, error)) {
                failed = error;
                continue;
            }
            for (int i = 0; i < 10; ++i)
                output.present(g_frame.data(), kWidth, kWidth, kHeight, error);
            Timings& timings = g_timings[std::string(pathKey(path)) + (scaled ? "_scaled" : "")];
            for (int i = 0; i < kPresentsPerRound; ++i) {
                g_frame[size_t(timings.wall.size() % (kWidth * kHeight))] ^= 0x00FFFFFFu;
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = processSeconds();
                if (output.present(g_frame.data(), kWidth, kWidth, kHeight, error) != os::PresentResult::Ok) {
                    failed = error;
                    break;
                }
                timings.cpu.push_back(processSeconds() - cpuStart);
                timings.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            output.destroyRenderer();
        }
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + (failed.empty() ? "" : "; " + failed));
    SDL_SetWindowSize(g_window, kWidth, kHeight);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    const auto at = static_cast<std::ptrdiff_t>(p * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[size_t(at)];
}

} // namespace

int main(int argc, char** argv)
{
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!hasDisplay)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    g_window = os::createPlainWindow(kWidth, kHeight, error);
    if (!g_window) {
        std::fprintf(stderr, "bench_present: %s\n", error.c_str());
        return 1;
    }
    SDL_ShowWindow(g_window);
    engine::seedRandom(5);
    g_frame.resize(size_t(kWidth) * kHeight);
    for (uint32_t& pixel : g_frame)
        pixel = 0xFF000000u | uint32_t(engine::randomInt(0, 0x7FFF)) << 9 | uint32_t(engine::randomInt(0, 511));

    // The path the display takes here, asked as the display asks.
    os::PresentPath chosen = os::PresentPath::Renderer;
    std::string offered = "no renderer";
    {
        os::DisplayOutput probe(g_window);
        if (probe.createRenderer(kWidth, kHeight, error)) {
            chosen = probe.path();
            offered = probe.offeredRenderer();
        }
    }
    bench::printHost(std::string("presents on ") + SDL_GetCurrentVideoDriver() +
                     (hasDisplay ? " (the display in DISPLAY)" : " (SDL's offscreen driver: no display)") +
                     ", " + offered + " offered, " + os::presentPathName(chosen) + " taken; " +
                     bench::compiledLevel());
    for (bool scaled : {false, true}) {
        const std::string name = std::string("BM_PresentRounds") + (scaled ? "/scaled" : "/window");
        benchmark::RegisterBenchmark(name.c_str(), BM_PresentRounds, scaled)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Iterations(kRounds);
    }
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    for (const auto& [name, timings] : g_timings) {
        std::printf("present %s: median %.3f ms, p99 %.3f ms, worst %.3f ms; processor median %.3f ms\n",
                    name.c_str(), 1e3 * percentile(timings.wall, 0.5), 1e3 * percentile(timings.wall, 0.99),
                    1e3 * percentile(timings.wall, 1.0), 1e3 * percentile(timings.cpu, 0.5));
    }
    const auto median = [](const std::string& name, bool cpu) {
        const auto it = g_timings.find(name);
        return it == g_timings.end() ? 0.0 : percentile(cpu ? it->second.cpu : it->second.wall, 0.5);
    };
    const auto taken = g_timings.find(pathKey(chosen));
    if (taken != g_timings.end() && !taken->second.wall.empty()) {
        bench::RatioReporter::printRatio("present_vs_frame", kFrame / percentile(taken->second.wall, 0.5));
        bench::RatioReporter::printRatio("present_p99_vs_10ms", 0.010 / percentile(taken->second.wall, 0.99));
    }
    const double surface = median("window_surface", true);
    for (const char* other : {"renderer", "software_renderer"}) {
        const double theirs = median(other, true);
        if (surface > 0.0 && theirs > 0.0)
            bench::RatioReporter::printRatio((std::string("window_surface_vs_") + other).c_str(), theirs / surface);
    }
    os::destroyPlainWindow(g_window);
    SDL_Quit();
    return 0;
}
