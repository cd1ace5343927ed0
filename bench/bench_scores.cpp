// The score service in this process on 127.0.0.1, against a loaded database (full tables in both modes and
// twenty thousand tokens seen): fetches and submissions per second from one client and from several, and a
// mixed load of 50 clients with 200 requests each (every tenth a submission) under which a fetch's 99th
// percentile is measured. "ratio scores_fetch_p99_vs_frame" is a frame (33 ms) over that percentile.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RatioReporter.h"
#include "ScoreDatabase.h"
#include "ScoreRequest.h"
#include "ScoreService.h"
#include "ServiceConfig.h"
#include "ServiceLog.h"
#include "engine/platform/HttpQuery.h"
#include "game/app/ScoreToken.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "bench-key";

class RunningService {
public:
    RunningService()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-scores-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
        m_config.databasePath = m_folder + "/scores.db";
        m_config.logPath = m_folder + "/service.log";
        m_config.listen = "127.0.0.1:0";
        m_config.tokenKey = kKey;
        m_config.maxConnections = 1024;
        m_config.peerConnections = 1024;
        m_config.peerSubmitsPerMinute = 1e9;
        m_config.peerSubmitBurst = 1000000;
        load();
        std::string error;
        m_log.open(m_config.logPath, error);
        m_service = std::make_unique<scoreserver::ScoreService>(m_config, m_log);
        if (!m_service->start(error)) {
            std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
            std::exit(1);
        }
        m_loop = std::thread([this] { m_service->run(); });
    }
    ~RunningService()
    {
        m_service->stop();
        m_loop.join();
        m_service.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    int port() const { return m_service->port(); }

private:
    // Full tables and many tokens, as a service that has run for a while holds.
    void load()
    {
        scoreserver::ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        if (!database.open(m_config.databasePath, error)) {
            std::fprintf(stderr, "bench_scores: %s\n", error.c_str());
            std::exit(1);
        }
        std::vector<scoreserver::Submission> batch;
        for (int i = 0; i < 20000; ++i) {
            const std::string mode = i % 2 ? "R" : "S";
            batch.push_back({"WZLD", mode, "Player " + std::to_string(i), "load-" + std::to_string(i),
                             1000 + (i * 7919) % 500000, 1 + i % 30});
        }
        database.submit(batch);
    }

    std::string m_folder;
    scoreserver::ServiceConfig m_config;
    scoreserver::ServiceLog m_log;
    std::unique_ptr<scoreserver::ScoreService> m_service;
    std::thread m_loop;
};

RunningService& service()
{
    static RunningService running;
    return running;
}

// One request on its own connection; the status of the reply (0 when there was none within 10 s).
int request(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
        char buffer[32 * 1024];
        std::string head;
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            if (head.size() < 12)
                head.append(buffer, size_t(std::min<ssize_t>(n, 12)));
        }
        if (head.rfind("HTTP/1.1 ", 0) == 0)
            status = std::atoi(head.c_str() + 9);
    }
    ::close(fd);
    return status;
}

const std::string kFetch = "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: bench\r\n\r\n";

std::atomic<int64_t> g_submission{0};

std::string nextSubmission()
{
    const int64_t n = g_submission.fetch_add(1);
    const std::string name = "Bench " + std::to_string(n);
    const int32_t points = int32_t(1000 + (n * 104729) % 600000);
    const int32_t level = int32_t(1 + n % 30);
    return "GET /addglobalhs.jsp?game=WZLD&mode=" + std::string(n % 2 ? "R" : "S") +
           "&name=" + engine::percentEncode(name) +
           "&score=" + game::makeScoreToken(kKey, int32_t(n % 1000), "WZLD", name, level, points) +
           "&s=" + std::to_string(points) + " HTTP/1.1\r\nHost: bench\r\n\r\n";
}

void BM_Fetch(benchmark::State& state)
{
    const int port = service().port();
    int64_t failed = 0;
    for (auto _ : state)
        failed += request(port, kFetch) == 200 ? 0 : 1;
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_Fetch)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8);

void BM_Submit(benchmark::State& state)
{
    const int port = service().port();
    int64_t failed = 0;
    for (auto _ : state) {
        const std::string bytes = nextSubmission();
        failed += request(port, bytes) == 200 ? 0 : 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_Submit)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8);

double g_fetchP99 = 0.0;

// 50 clients at once, 200 requests each, every tenth a submission; the fetches' latencies.
void BM_MixedLoad50Clients(benchmark::State& state)
{
    const int port = service().port();
    constexpr int kClients = 50;
    constexpr int kRequests = 200;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kClients);
        std::atomic<int64_t> failed{0};
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                for (int r = 0; r < kRequests; ++r) {
                    const bool submit = (r + c) % 10 == 0;
                    const std::string bytes = submit ? nextSubmission() : kFetch;
                    const auto sent = Clock::now();
                    if (request(port, bytes) != 200)
                        failed.fetch_add(1);
                    if (!submit)
                        latencies[c].push_back(std::chrono::duration<double>(Clock::now() - sent).count());
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::vector<double> all;
        for (const auto& l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        g_fetchP99 = all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
        state.counters["fetch_p50_ms"] = all.empty() ? 0.0 : all[all.size() / 2] * 1000.0;
        state.counters["fetch_p99_ms"] = g_fetchP99 * 1000.0;
        state.counters["fetch_max_ms"] = all.empty() ? 0.0 : all.back() * 1000.0;
        state.counters["failed"] = double(failed.load());
        state.counters["requests_per_s"] =
            benchmark::Counter(double(kClients * kRequests), benchmark::Counter::kIsIterationInvariantRate);
    }
}
BENCHMARK(BM_MixedLoad50Clients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    if (g_fetchP99 > 0.0)
        bench::RatioReporter::printRatio("scores_fetch_p99_vs_frame", 0.033 / g_fetchP99);
    return 0;
}
