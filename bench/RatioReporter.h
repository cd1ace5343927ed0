#pragma once
// The console table every benchmark program prints, and the "ratio NAME X" lines after it. The reporter
// keeps each run's time per iteration in seconds (the median when the runs are repeated), so that a
// program compares ours with a peer's (peer time over ours: above 1 we are faster) or with a budget.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/MixerKernels.h"
#include "engine/graphics/BlitLevel.h"

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Real, Cpu };

    // Colours only on a terminal: piped into a file or a filter, every "ratio" line starts its own line
    // instead of after the table's closing colour code.
    explicit RatioReporter(Clock clock = Clock::Real)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
        , m_clock(clock)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            const double time = m_clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const double seconds = time / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_medians.count(name))
                m_seconds[name] = seconds;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_seconds[name] = seconds;
                m_medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmark's time per iteration, when it ran.
    std::optional<double> seconds(const std::string& benchmark) const
    {
        const auto it = m_seconds.find(benchmark);
        if (it == m_seconds.end() || !(it->second > 0.0))
            return std::nullopt;
        return it->second;
    }

    // The slowest run whose name starts with the prefix (every argument of one benchmark, say).
    std::optional<double> slowest(const std::string& prefix) const
    {
        std::optional<double> worst;
        for (const auto& [name, time] : m_seconds) {
            if (name.compare(0, prefix.size(), prefix) == 0 && time > 0.0 && (!worst || time > *worst))
                worst = time;
        }
        return worst;
    }

    // "ratio NAME X" with X the peer's time over ours; nothing when either did not run.
    void printComparison(const char* name, const std::string& ours, const std::string& peer) const
    {
        const auto o = seconds(ours), p = seconds(peer);
        if (o && p)
            printRatio(name, *p / *o);
    }

    // "ratio NAME X" with X the budget over our time per iteration; nothing when it did not run.
    void printBudget(const char* name, const std::optional<double>& ours, double budgetSeconds,
                     int precision = 3) const
    {
        if (ours && *ours > 0.0)
            printRatio(name, budgetSeconds / *ours, precision);
    }

    static void printRatio(const char* name, double value, int precision = 3)
    {
        std::printf("ratio %s %.*f\n", name, precision, value);
    }

private:
    Clock m_clock;
    std::map<std::string, double> m_seconds;
    std::set<std::string> m_medians;
};

// The processor as the system names it, with its family and model numbers: hosts of one brand name differ.
inline std::string processorName()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line, name = "unknown processor", family, model;
    // The first processor's block only: it ends at the first empty line.
    while (std::getline(info, line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon + 2 > line.size())
            continue;
        const std::string key = line.substr(0, line.find_first_of("\t:")), value = line.substr(colon + 2);
        if (key == "model name")
            name = value;
        else if (key == "cpu family")
            family = value;
        else if (key == "model")
            model = value;
    }
    if (!family.empty())
        name += " (family " + family + ", model " + model + ")";
    return name;
}

// The instruction set the compiler was allowed to assume for code outside the run-time dispatch.
inline const char* compiledLevel()
{
#if defined(__AVX512F__)
    return "avx512 (compiled)";
#elif defined(__AVX2__)
    return "avx2 (compiled)";
#elif defined(__SSSE3__)
    return "ssse3 (compiled)";
#elif defined(__SSE2__)
    return "sse2 (compiled)";
#else
    return "scalar (compiled)";
#endif
}

// The vector levels the engine's own loops take here (the blit rows, the mixer's loops) and the compiler's.
inline std::string engineLevels()
{
    const char* const mixer[] = { "scalar", "sse2", "avx2", "avx512" };
    const char* const blit[] = { "sse2", "ssse3", "avx2" };
    return std::string("blit rows ") + blit[int(engine::activeBlitLevel())]
        + ", mixer loops " + mixer[int(os::kernels::activeIsa())] + ", " + compiledLevel();
}

// The first lines of every benchmark program: which processor ran it and which vector level its code used,
// so figures from different hosts are never compared unknowingly.
inline void printHost(const std::string& level)
{
    std::printf("processor: %s\nlevel: %s\n", processorName().c_str(), level.c_str());
    std::fflush(stdout);
}

// Runs the benchmarks the command line selects through the reporter.
inline void runBenchmarks(int& argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
