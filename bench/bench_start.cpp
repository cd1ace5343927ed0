// From the program's start to its main menu, against the frames the loading flow takes by itself. The shipped
// program beside this one is started as a player starts it, with settings, state and levels in folders of
// its own, on the display in DISPLAY (such as Xvfb; SDL's dummy driver when there is none), and timed on the
// wall clock from its start to the log line that names its present path and to the line with which the
// loading hands over to the main menu, where the processor time it has used by then (all its threads, user
// and system) is read too, which tells its work from its waiting on a busy machine; then it is closed. The
// floor is the loading flow's own frames (its start delay, the splash screen's transitions, one frame a
// step), counted on the headless Game at 30 a second: whatever the start takes beyond it is work done on the
// way.
//
//     ratio loading_floor_vs_start X   (the floor over the median start to the main menu; 1 wastes nothing)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "RatioReporter.h"
#include "game/app/flows/GameFactory.h"
#include "game/app/flows/MainMenuState.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPathLine = "presenting through";
constexpr const char* kMenuLine = "the main menu follows";
constexpr auto kBound = std::chrono::seconds(60);
constexpr int32_t kStarts = 5;

struct Start {
    double toDisplay = 0.0;
    double toMenu = 0.0;
    // Negative when the system did not tell.
    double processorAtMenu = -1.0;
    std::string path;
    std::string failure;
};

std::vector<Start> g_starts;

// The processor time a running process has used, its ended threads included (fields 14 and 15 of
// /proc/PID/stat, in clock ticks), or -1.
double processorSeconds(pid_t process)
{
    FILE* file = std::fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "r");
    if (!file)
        return -1.0;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    // The command name in parentheses may hold spaces: the fields are counted from its end.
    const char* rest = std::strrchr(buffer, ')');
    unsigned long long user = 0, system = 0;
    if (!rest
        || std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system)
            != 2)
        return -1.0;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? double(user + system) / double(ticks) : -1.0;
}

fs::path programFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

void closeProgram(pid_t child)
{
    ::kill(child, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return;
        }
        ::usleep(10000);
    }
}

// One start of the shipped program, read line by line from its log on standard error.
Start startOnce(const fs::path& program)
{
    Start start;
    bench::ScratchFolder folder("ottum-bench-start");
    int out[2];
    if (folder.path().empty() || ::pipe2(out, O_CLOEXEC) != 0) {
        start.failure = "no scratch folder or pipe";
        return start;
    }
    const Clock::time_point begun = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const fs::path& f = folder.path();
        ::setenv("OTTUM_REGISTRY_DIR", (f / "settings").c_str(), 1);
        ::setenv("OTTUM_LEVEL_DIR", (f / "levels").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (f / "state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (f / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (f / "config").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::getenv("DISPLAY"))
            ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::dup2(out[1], 2);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, 1);
        ::execl(program.c_str(), "OttumDash", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    size_t lineStart = 0;
    const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - begun).count(); };
    while (start.toMenu == 0.0 && Clock::now() - begun < kBound) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        for (size_t end = text.find('\n', lineStart); end != std::string::npos; end = text.find('\n', lineStart)) {
            const std::string line = text.substr(lineStart, end - lineStart);
            lineStart = end + 1;
            if (start.toDisplay == 0.0 && line.find(kPathLine) != std::string::npos) {
                start.toDisplay = seconds();
                start.path = line;
            }
            if (line.find(kMenuLine) != std::string::npos) {
                start.toMenu = seconds();
                start.processorAtMenu = processorSeconds(child);
            }
        }
    }
    if (start.toMenu == 0.0)
        start.failure = "no main menu within the bound: " + text.substr(0, 400);
    closeProgram(child);
    ::close(out[0]);
    return start;
}

void BM_StartToMainMenu(benchmark::State& state)
{
    const fs::path program = programFolder() / "OttumDash";
    for (auto _ : state) {
        const Start start = startOnce(program);
        if (!start.failure.empty()) {
            state.SkipWithError(start.failure.c_str());
            return;
        }
        state.SetIterationTime(start.toMenu);
        g_starts.push_back(start);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The loading flow's own frames from the Game's start to the main menu.
int32_t loadingFrames()
{
    bench::HeadlessGame headless("ottum-bench-start-floor");
    if (!headless.framesUntil([&] { return headless.isIn<game::MainMenuState>(); }, 3000))
        return -1;
    return headless.framesRun();
}

} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    bench::printHost(std::string("starts on ") + (display ? std::string("the display ") + display : "SDL's dummy driver")
                     + ", " + bench::compiledLevel());
    game::installGameFactory();
    const int32_t frames = loadingFrames();
    if (frames < 0) {
        std::fprintf(stderr, "bench_start: the headless Game did not reach its main menu\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_StartToMainMenu", BM_StartToMainMenu)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kStarts);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    if (g_starts.empty())
        return 1;
    std::vector<double> toDisplay, toMenu, processor;
    for (const Start& start : g_starts) {
        toDisplay.push_back(start.toDisplay);
        toMenu.push_back(start.toMenu);
        if (start.processorAtMenu >= 0.0)
            processor.push_back(start.processorAtMenu);
    }
    const double floor = double(frames) * double(bench::HeadlessGame::kFrame);
    std::printf("%s\n", g_starts.front().path.c_str());
    std::printf("start to the present path: median %.0f ms; to the main menu: median %.0f ms (best %.0f, worst "
                "%.0f); the loading's own frames: %d = %.0f ms\n",
                1e3 * median(toDisplay), 1e3 * median(toMenu), 1e3 * *std::min_element(toMenu.begin(), toMenu.end()),
                1e3 * *std::max_element(toMenu.begin(), toMenu.end()), frames, 1e3 * floor);
    if (processor.empty())
        std::printf("processor time at the main menu: not told by the system\n");
    else
        std::printf("processor time at the main menu: median %.0f ms (best %.0f, worst %.0f), %.0f %% of the wall "
                    "time's median\n",
            1e3 * median(processor), 1e3 * *std::min_element(processor.begin(), processor.end()),
            1e3 * *std::max_element(processor.begin(), processor.end()), 100.0 * median(processor) / median(toMenu));
    bench::RatioReporter::printRatio("loading_floor_vs_start", floor / median(toMenu));
    return 0;
}
