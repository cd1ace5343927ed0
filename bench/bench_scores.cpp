// The score service in this process on 127.0.0.1, against a loaded database (full tables in both modes and
// twenty thousand tokens seen): fetches and submissions per second from one client and from several, on a new
// connection per request (kept:0) and on a connection kept open (kept:1), and mixed loads (every tenth
// request a submission) under which a fetch's 99th percentile is measured.
//
// Two client threads drive the mixed loads' clients over epoll, half each, so that what is measured is the
// service and not hundreds of client threads competing with it for the cores.
// - BM_MixedLoad50Clients: 50 clients with 200 requests each, closed loop: each sends its next request as
//   soon as its previous reply is complete, and a fetch's time runs from its connect (new connection) or
//   its first byte sent (kept connection) to the last byte of its reply. So the row measures the service
//   flat out, and its percentile holds the time a request waits behind the other clients' requests.
//   - kept:1: each client keeps its connection open between requests, as a client fetching several tables
//     does, and opens a new one when the service closes it (after its requests per connection). "ratio
//     scores_fetch_p99_vs_frame" is a frame (33 ms) over that percentile.
//   - kept:0: each request on a new connection that asks to be closed, a client that keeps nothing; "ratio
//     scores_fetch_p99_vs_frame_new_connection".
// - BM_MixedLoad500Clients/kept:0: 500 clients on new connections, 20 requests each, paced (open loop), as
//   game clients are: each sends on its own schedule, one request every 125 ms, 4000 requests/s in all,
//   whatever the replies do; a request whose client still waits for its previous reply goes as soon as
//   that reply is complete. A fetch's time runs from its scheduled moment to the last byte of its reply, so
//   a stall (a connect the kernel dropped and retried a second later, a loop that kept connections
//   waiting, a client thread that could not send in time) counts in full for every request it held up.
//   "ratio scores_fetch_p99_vs_frame_500_clients" is a frame over its percentile. offered_per_s is the
//   schedule's rate, send_late_max_ms the longest a request went after its moment, open_max the most
//   requests open at once.
// - BM_MixedLoad50ClientsPaced/kept:0: the same load from 50 clients: as many requests (200 each), on new
//   connections, paced to the same 4000 requests/s (one every 12.5 ms each). "ratio
//   scores_fetch_p99_500_vs_50_clients_paced" is its percentile over the 500's: what ten times the clients
//   cost at a like load (above 1: the crowd's fetches are no slower).
// Each mixed row counts the connections the kernel dropped for a full listen queue meanwhile
// (listen_overflows).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RatioReporter.h"
#include "ScratchFolder.h"
#include "ScoreDatabase.h"
#include "ScoreRequest.h"
#include "ScoreService.h"
#include "ServiceConfig.h"
#include "ServiceLog.h"
#include "engine/platform/HttpQuery.h"
#include "game/app/scores/ScoreToken.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "bench-key";

class RunningService {
public:
    RunningService()
    {
        m_config.databasePath = (m_folder.path() / "scores.db").string();
        m_config.logPath = (m_folder.path() / "service.log").string();
        m_config.listen = "127.0.0.1:0";
        m_config.tokenKey = kKey;
        m_config.maxConnections = 1024;
        m_config.peerConnections = 1024;
        m_config.peerSubmitsPerMinute = 1e9;
        m_config.peerSubmitBurst = 1000000;
        m_config.peerRequestsPerMinute = 1e9;
        m_config.peerRequestBurst = 1000000;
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

    bench::ScratchFolder m_folder { "bench-scores" };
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

// The status of a reply and whether it is complete, from the bytes that came so far.
struct ReplyReader {
    std::string head;
    size_t bodyLeft = 0;
    bool headDone = false;
    int status = 0;
    bool closes = true;

    // True once the whole reply (head and Content-Length bytes) has come.
    bool take(const char* bytes, size_t size)
    {
        if (!headDone) {
            head.append(bytes, size);
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                return false;
            headDone = true;
            if (head.rfind("HTTP/1.1 ", 0) == 0)
                status = std::atoi(head.c_str() + 9);
            const size_t length = head.find("Content-Length: ");
            const size_t body = head.size() - (end + 4);
            const size_t total = length < end ? size_t(std::atol(head.c_str() + length + 16)) : 0;
            closes = head.find("Connection: keep-alive") > end;
            bodyLeft = total > body ? total - body : 0;
            return bodyLeft == 0;
        }
        bodyLeft -= std::min(bodyLeft, size);
        return bodyLeft == 0;
    }
};

int connectTo(int port, bool blocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (blocking) {
        const timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on a blocking connection, opened first when fd is -1 and closed after a reply that closes it;
// the status of the reply (0 when there was none within 10 s).
int request(int port, const std::string& bytes, int& fd)
{
    if (fd < 0)
        fd = connectTo(port, true);
    ReplyReader reader;
    bool complete = false;
    if (fd >= 0 && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
        char buffer[32 * 1024];
        ssize_t n = 0;
        while (!complete && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            complete = reader.take(buffer, size_t(n));
    }
    if (fd >= 0 && (!complete || reader.closes)) {
        ::close(fd);
        fd = -1;
    }
    return complete ? reader.status : 0;
}

const std::string kFetch = "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: bench\r\n\r\n";
const std::string kFetchClosing = "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n";

std::atomic<int64_t> g_submission{0};

std::string nextSubmission(bool keep)
{
    const int64_t n = g_submission.fetch_add(1);
    const std::string name = "Bench " + std::to_string(n);
    const int32_t points = int32_t(1000 + (n * 104729) % 600000);
    const int32_t level = int32_t(1 + n % 30);
    return "GET /addglobalhs.jsp?game=WZLD&mode=" + std::string(n % 2 ? "R" : "S") +
           "&name=" + engine::percentEncode(name) +
           "&score=" + game::makeScoreToken(kKey, int32_t(n % 1000), "WZLD", name, level, points) +
           "&s=" + std::to_string(points) + " HTTP/1.1\r\nHost: bench\r\n" + (keep ? "" : "Connection: close\r\n") +
           "\r\n";
}

// Arguments: 1 to keep the connection between requests, 0 for a new one per request.
void BM_Fetch(benchmark::State& state)
{
    const int port = service().port();
    const bool keep = state.range(0) != 0;
    int fd = -1;
    int64_t failed = 0;
    for (auto _ : state)
        failed += request(port, keep ? kFetch : kFetchClosing, fd) == 200 ? 0 : 1;
    if (fd >= 0)
        ::close(fd);
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_Fetch)->ArgName("kept")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8);

void BM_Submit(benchmark::State& state)
{
    const int port = service().port();
    const bool keep = state.range(0) != 0;
    int fd = -1;
    int64_t failed = 0;
    for (auto _ : state) {
        const std::string bytes = nextSubmission(keep);
        failed += request(port, bytes, fd) == 200 ? 0 : 1;
    }
    if (fd >= 0)
        ::close(fd);
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_Submit)->ArgName("kept")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8);

// How the clients send. Closed loop (no period): each sends its next request as soon as its previous reply is
// complete, and a request's time runs from its connect or first byte sent. Paced (a period): of the clients
// all at once (every thread's), client n sends its request k at start + (n / clients + k) * period, or as
// soon as its previous reply is complete when that is later, and the time runs from the scheduled moment.
struct Pace {
    Clock::duration period{};
    int clients = 0;
    Clock::time_point start;
};

// Clients on one thread, driven over epoll.
class ClientLoad {
public:
    // Clients numbered from first; every tenth request of each is a submission, the clients taking turns.
    ClientLoad(int port, int first, int clients, int requests, bool keep, Pace pace = {})
        : m_port(port), m_first(first), m_requests(requests), m_keep(keep), m_pace(pace),
          m_running(size_t(clients)), m_clients(size_t(clients))
    {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    }
    ~ClientLoad() { ::close(m_epoll); }

    // Gives up 10 s after the last progress (paced: after the last scheduled request, too).
    void run()
    {
        const bool paced = m_pace.period > Clock::duration::zero();
        if (!paced) {
            for (size_t i = 0; i < m_clients.size(); ++i)
                begin(i);
        }
        epoll_event events[64];
        auto progressed = Clock::now();
        while (m_running > 0 && Clock::now() - progressed < std::chrono::seconds(10)) {
            timespec wait{1, 0};
            if (paced && m_dueRequest < m_requests) {
                startDue();
                const auto due = scheduled(m_dueClient, m_dueRequest);
                const auto left = std::max(Clock::duration::zero(), due - Clock::now());
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
                wait = {std::min<time_t>(seconds.count(), 1),
                        long(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
                progressed = Clock::now();
            }
            const int n = ::epoll_pwait2(m_epoll, events, 64, &wait, nullptr);
            for (int e = 0; e < n; ++e) {
                onEvent(size_t(events[e].data.u64), events[e].events);
                progressed = Clock::now();
            }
        }
        for (Client& c : m_clients) {
            if (c.fd >= 0)
                ::close(c.fd);
            failed += m_requests - c.done;
        }
    }

    std::vector<double> fetchSeconds;
    int64_t failed = 0;
    // Paced: the longest a request was sent after its scheduled moment, and the most requests of all
    // threads open at once.
    double lateSeconds = 0.0;
    static inline std::atomic<int> open{0};
    static inline std::atomic<int> mostOpen{0};

private:
    struct Client {
        int fd = -1;
        int done = 0;
        bool active = false;
        bool submit = false;
        uint32_t watching = 0;
        std::string out;
        size_t sent = 0;
        ReplyReader reader;
        Clock::time_point began;
    };

    Clock::time_point scheduled(size_t i, int request) const
    {
        const double place = double(m_first + int(i)) / double(m_pace.clients) + double(request);
        return m_pace.start + std::chrono::duration_cast<Clock::duration>(m_pace.period * place);
    }

    // Sends the requests whose moment has come, in the order of their moments (a client's request k comes
    // before request k of the client after it), unless their client still waits for its previous reply.
    void startDue()
    {
        const auto now = Clock::now();
        while (m_dueRequest < m_requests && scheduled(m_dueClient, m_dueRequest) <= now) {
            const Client& c = m_clients[m_dueClient];
            if (!c.active && c.done == m_dueRequest)
                begin(m_dueClient);
            if (++m_dueClient == m_clients.size()) {
                m_dueClient = 0;
                ++m_dueRequest;
            }
        }
    }

    void begin(size_t i)
    {
        Client& c = m_clients[i];
        c.active = true;
        c.submit = (c.done + m_first + int(i)) % 10 == 0;
        c.out = c.submit ? nextSubmission(m_keep) : (m_keep ? kFetch : kFetchClosing);
        c.sent = 0;
        c.reader = ReplyReader();
        c.began = Clock::now();
        if (m_pace.period > Clock::duration::zero()) {
            const auto due = scheduled(i, c.done);
            lateSeconds = std::max(lateSeconds, std::chrono::duration<double>(c.began - due).count());
            c.began = due;
            const int now = ++open;
            for (int most = mostOpen.load(); now > most && !mostOpen.compare_exchange_weak(most, now);) {
            }
        }
        if (c.fd < 0) {
            c.fd = connectTo(m_port, false);
            if (c.fd < 0) {
                fail(i);
                return;
            }
            c.watching = EPOLLOUT;
            epoll_event event{EPOLLOUT, {}};
            event.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &event);
            return;
        }
        send(i);
    }

    void send(size_t i)
    {
        Client& c = m_clients[i];
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(i, EPOLLOUT);
                return;
            } else {
                fail(i);
                return;
            }
        }
        watch(i, EPOLLIN);
    }

    void watch(size_t i, uint32_t events)
    {
        Client& c = m_clients[i];
        if (c.watching == events)
            return;
        c.watching = events;
        epoll_event event{events, {}};
        event.data.u64 = i;
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &event);
    }

    void onEvent(size_t i, uint32_t events)
    {
        Client& c = m_clients[i];
        if (c.fd < 0)
            return;
        if (c.sent < c.out.size()) {
            if (events & (EPOLLERR | EPOLLHUP)) {
                fail(i);
                return;
            }
            send(i);
            return;
        }
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                fail(i);
                return;
            }
            if (c.reader.take(buffer, size_t(n))) {
                finish(i);
                return;
            }
        }
    }

    void finish(size_t i)
    {
        Client& c = m_clients[i];
        if (!c.submit)
            fetchSeconds.push_back(std::chrono::duration<double>(Clock::now() - c.began).count());
        if (c.reader.status != 200)
            ++failed;
        if (c.reader.closes)
            drop(c);
        next(i);
    }

    void fail(size_t i)
    {
        ++failed;
        drop(m_clients[i]);
        next(i);
    }

    void drop(Client& c)
    {
        if (c.fd < 0)
            return;
        ::close(c.fd);
        c.fd = -1;
    }

    void next(size_t i)
    {
        Client& c = m_clients[i];
        c.active = false;
        const bool paced = m_pace.period > Clock::duration::zero();
        if (paced)
            --open;
        if (++c.done >= m_requests)
            --m_running;
        else if (!paced || scheduled(i, c.done) <= Clock::now())
            begin(i);
    }

    int m_port;
    int m_first;
    int m_requests;
    bool m_keep;
    Pace m_pace;
    // Paced: the next scheduled request, client and number.
    size_t m_dueClient = 0;
    int m_dueRequest = 0;
    int m_epoll = -1;
    size_t m_running;
    std::vector<Client> m_clients;
};

double g_fetchP99[2] = {0.0, 0.0};
double g_fetchP99Crowd = 0.0;
double g_fetchP99Paced = 0.0;

// The client threads the clients share, each driving its part of them over epoll.
constexpr int kClientThreads = 2;

// The kernel's count of connections dropped because a listening socket's queue was full.
int64_t listenOverflows()
{
    std::ifstream netstat("/proc/net/netstat");
    std::string names;
    std::string values;
    while (std::getline(netstat, names) && std::getline(netstat, values)) {
        if (names.rfind("TcpExt:", 0) != 0)
            continue;
        std::istringstream name(names);
        std::istringstream value(values);
        std::string n;
        std::string v;
        while (name >> n && value >> v) {
            if (n == "ListenOverflows")
                return std::atoll(v.c_str());
        }
    }
    return 0;
}

// The clients at once, each with its requests, every tenth a submission; the fetches' 99th percentile.
// Paced when period is above zero: each client sends one request per period on its own schedule.
double mixedLoad(benchmark::State& state, int clients, int requests, bool keep, Clock::duration period = {})
{
    const int port = service().port();
    double p99 = 0.0;
    for (auto _ : state) {
        const int64_t overflowsBefore = listenOverflows();
        // The schedule starts a moment after the threads are made, so that none begins behind it.
        const Pace pace{period, clients, Clock::now() + std::chrono::milliseconds(20)};
        ClientLoad::open = 0;
        ClientLoad::mostOpen = 0;
        std::vector<std::unique_ptr<ClientLoad>> loads;
        for (int t = 0; t < kClientThreads; ++t) {
            const int first = clients * t / kClientThreads;
            loads.push_back(std::make_unique<ClientLoad>(port, first, clients * (t + 1) / kClientThreads - first,
                                                         requests, keep, pace));
        }
        const auto start = period > Clock::duration::zero() ? pace.start : Clock::now();
        std::vector<std::thread> threads;
        for (const auto& load : loads)
            threads.emplace_back([&load] { load->run(); });
        for (std::thread& thread : threads)
            thread.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::vector<double> all;
        int64_t failed = 0;
        double late = 0.0;
        for (const auto& load : loads) {
            all.insert(all.end(), load->fetchSeconds.begin(), load->fetchSeconds.end());
            failed += load->failed;
            late = std::max(late, load->lateSeconds);
        }
        std::sort(all.begin(), all.end());
        p99 = all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
        state.counters["fetch_p50_ms"] = all.empty() ? 0.0 : all[all.size() / 2] * 1000.0;
        state.counters["fetch_p99_ms"] = p99 * 1000.0;
        state.counters["fetch_max_ms"] = all.empty() ? 0.0 : all.back() * 1000.0;
        state.counters["failed"] = double(failed);
        state.counters["listen_overflows"] = double(listenOverflows() - overflowsBefore);
        state.counters["requests_per_s"] =
            benchmark::Counter(double(clients * requests), benchmark::Counter::kIsIterationInvariantRate);
        if (period > Clock::duration::zero()) {
            state.counters["offered_per_s"] = double(clients) / std::chrono::duration<double>(period).count();
            state.counters["send_late_max_ms"] = late * 1000.0;
            state.counters["open_max"] = double(ClientLoad::mostOpen.load());
        }
    }
    return p99;
}

// 50 clients at once, 200 requests each. Argument: 1 to keep each client's connection open between
// requests, 0 for a new one per request.
void BM_MixedLoad50Clients(benchmark::State& state)
{
    const bool keep = state.range(0) != 0;
    g_fetchP99[keep ? 1 : 0] = mixedLoad(state, 50, 200, keep);
}
BENCHMARK(BM_MixedLoad50Clients)
    ->ArgName("kept")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 500 clients on new connections, 20 requests each (as many requests as the 50 clients make, and no more
// connections than loopback has ports to spare), paced: one request every 125 ms each, their schedules
// spread evenly over the first 125 ms, 4000 requests/s in all. That is about half of what the 50-client row
// on new connections moves on the busy development machine (7-16k/s), so the service has room for them,
// and the percentile shows stalls rather than a queue of clients.
void BM_MixedLoad500Clients(benchmark::State& state)
{
    g_fetchP99Crowd = mixedLoad(state, 500, 20, false, std::chrono::milliseconds(125));
}
BENCHMARK(BM_MixedLoad500Clients)
    ->ArgName("kept")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The 500 clients' load from 50: the same requests on new connections at the same rate, one every 12.5 ms
// each.
void BM_MixedLoad50ClientsPaced(benchmark::State& state)
{
    g_fetchP99Paced = mixedLoad(state, 50, 200, false, std::chrono::microseconds(12500));
}
BENCHMARK(BM_MixedLoad50ClientsPaced)
    ->ArgName("kept")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(std::string("scalar service, ") + bench::compiledLevel());
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    if (g_fetchP99[1] > 0.0)
        bench::RatioReporter::printRatio("scores_fetch_p99_vs_frame", 0.033 / g_fetchP99[1]);
    if (g_fetchP99[0] > 0.0)
        bench::RatioReporter::printRatio("scores_fetch_p99_vs_frame_new_connection", 0.033 / g_fetchP99[0]);
    if (g_fetchP99Crowd > 0.0)
        bench::RatioReporter::printRatio("scores_fetch_p99_vs_frame_500_clients", 0.033 / g_fetchP99Crowd);
    // The 50 paced clients' percentile over the 500's at the same rate: above 1 the crowd is served as fast.
    if (g_fetchP99Crowd > 0.0 && g_fetchP99Paced > 0.0)
        bench::RatioReporter::printRatio("scores_fetch_p99_500_vs_50_clients_paced", g_fetchP99Paced / g_fetchP99Crowd);
    return 0;
}
