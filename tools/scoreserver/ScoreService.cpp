#include "ScoreService.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "ServiceLog.h"

namespace scoreserver {

namespace {

constexpr uint64_t kListenerTag = uint64_t(1) << 62;
constexpr uint64_t kWakeTag = uint64_t(1) << 63;
constexpr size_t kBatchLimit = 64;
constexpr auto kSweepInterval = std::chrono::milliseconds(25);
constexpr auto kDrainLimit = std::chrono::seconds(1);
constexpr auto kStopLimit = std::chrono::seconds(2);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// "host:port", "[v6]:port" or ":port" (every address) into its parts; false when it is none of them.
bool splitListen(const std::string& text, std::string& host, std::string& port)
{
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon)
            return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(port) > 65535)
        return false;
    return true;
}

std::string shownAddress(const sockaddr* address)
{
    std::string shown;
    PeerLimits::peerOf(address, shown);
    return shown;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string describe(const ScoreRequest& request)
{
    std::string what = kindName(request.kind);
    const Submission& s = request.submission;
    if (!s.game.empty() || !s.mode.empty())
        what += " " + s.game + "/" + s.mode;
    if (request.kind == RequestKind::Submit && !s.name.empty())
        what += " \"" + s.name + "\"" + (s.points > 0 ? " " + std::to_string(s.points) : "") +
                (s.level != 0 ? " level " + std::to_string(s.level) : "");
    return what;
}

} // namespace

ScoreService::ScoreService(const ServiceConfig& config, ServiceLog& log)
    : m_config(config)
    , m_log(log)
    , m_database(kTableRows)
    , m_peers(config.peerConnections, config.peerSubmitsPerMinute, config.peerSubmitBurst)
{
}

ScoreService::~ScoreService()
{
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_writerStop = true;
    }
    m_jobsReady.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    for (auto& [fd, connection] : m_connections)
        ::close(fd);
    for (const int fd : m_listeners)
        ::close(fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool ScoreService::refreshTable(const std::string& game, const std::string& mode, std::string& error)
{
    std::vector<ScoreRow> rows;
    if (!m_database.table(game, mode, rows, error))
        return false;
    auto table = std::make_shared<Table>();
    table->entries = tableEntries(rows);
    table->fetchReply = tableReply(table->entries, 0);
    table->rows = rows.size();
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    m_tables[{game, mode}] = std::move(table);
    return true;
}

std::shared_ptr<const ScoreService::Table> ScoreService::findTable(const std::string& game, const std::string& mode)
{
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    const auto it = m_tables.find({game, mode});
    return it == m_tables.end() ? nullptr : it->second;
}

bool ScoreService::listen(std::string& error)
{
    std::string host;
    std::string port;
    if (!splitListen(m_config.listen, host, port)) {
        error = "cannot listen on " + m_config.listen +
                ": give HOST:PORT, [IPV6]:PORT or :PORT with a port from 0 to 65535";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0) {
        error = "cannot listen on " + m_config.listen + ": cannot resolve \"" + host + "\": " + ::gai_strerror(resolved);
        return false;
    }
    std::set<std::string> seen;
    std::string lastFailure;
    for (addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage where{};
        std::memcpy(&where, a->ai_addr, a->ai_addrlen);
        if (m_port != 0) {
            if (where.ss_family == AF_INET)
                reinterpret_cast<sockaddr_in*>(&where)->sin_port = htons(m_port);
            else
                reinterpret_cast<sockaddr_in6*>(&where)->sin6_port = htons(m_port);
        }
        if (!seen.insert(shownAddress(reinterpret_cast<sockaddr*>(&where))).second)
            continue;
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd >= 0) {
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (a->ai_family == AF_INET6)
                ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        }
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&where), a->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
            lastFailure = shownAddress(reinterpret_cast<sockaddr*>(&where)) + ": " + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        socklen_t length = sizeof where;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
        const std::string shown = shownAddress(reinterpret_cast<sockaddr*>(&where));
        m_port = uint16_t(std::stoi(shown.substr(shown.rfind(':') + 1)));
        m_listeners.push_back(fd);
        m_addresses.push_back(shown);
    }
    ::freeaddrinfo(found);
    if (m_listeners.empty()) {
        error = "cannot listen on " + m_config.listen + ": " + lastFailure;
        return false;
    }
    if (!lastFailure.empty())
        m_log.line("not listening on " + lastFailure);
    return true;
}

bool ScoreService::start(std::string& error)
{
    if (!m_database.open(m_config.databasePath, error)) {
        error = "cannot open the database " + m_config.databasePath + ": " + error;
        return false;
    }
    for (const std::string& game : m_config.games) {
        for (const ModeRule& mode : m_config.modes) {
            if (!refreshTable(game, mode.name, error)) {
                error = "cannot read the table " + game + "/" + mode.name + ": " + error;
                return false;
            }
        }
    }
    if (!listen(error))
        return false;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0) {
        error = std::string("cannot set up the event loop: ") + std::strerror(errno);
        return false;
    }
    epoll_event wake{EPOLLIN, {}};
    wake.data.u64 = kWakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        epoll_event listening{EPOLLIN, {}};
        listening.data.u64 = kListenerTag | i;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listeners[i], &listening);
    }
    std::string listening;
    for (const std::string& address : m_addresses)
        listening += " " + address;
    std::string modes;
    for (const ModeRule& mode : m_config.modes)
        modes += " " + mode.name + ":1-" + std::to_string(mode.lastLevel);
    m_log.line("listening on" + listening + "; database " + m_config.databasePath + ": " + m_database.openingNote() +
               "; modes" + modes + "; token key: " + m_config.tokenKeySource);
    m_writer = std::thread([this] { writerLoop(); });
    return true;
}

void ScoreService::stop()
{
    m_stopping.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ScoreService::reopenLog()
{
    m_reopenLog.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ScoreService::watch(Connection& c, uint32_t events)
{
    epoll_event event{events, {}};
    event.data.u64 = uint64_t(c.fd);
    ::epoll_ctl(m_epoll, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
    c.watched = true;
}

// A connection whose submission is being stored is not watched at all: a client that resets it would
// otherwise be reported over and over until the reply is ready.
void ScoreService::unwatch(Connection& c)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watched = false;
}

void ScoreService::refuseConnection(int fd, const char* reason, uint64_t& counter)
{
    const std::string bytes = refusalReply({503, reason});
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    ++counter;
}

void ScoreService::acceptFrom(int listener)
{
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop taking new connections for a moment instead of spinning on them.
                ++m_acceptFailures;
                for (const int l : m_listeners)
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, l, nullptr);
                m_listenersPaused = true;
                m_listenersPausedUntil = Clock::now() + kAcceptPause;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_log.line(std::string("accept failed: ") + std::strerror(errno));
            }
            return;
        }
        if (m_stopping.load()) {
            refuseConnection(fd, "the service is stopping", m_refusedFull);
            continue;
        }
        std::string shown;
        const std::string peer = PeerLimits::peerOf(reinterpret_cast<sockaddr*>(&from), shown);
        if (m_connections.size() >= m_config.maxConnections) {
            refuseConnection(fd, "the service is busy", m_refusedFull);
            continue;
        }
        if (!m_peers.openConnection(peer)) {
            refuseConnection(fd, "too many connections from your address", m_refusedPeer);
            continue;
        }
        Connection& c = m_connections[fd];
        c.id = ++m_nextId;
        c.fd = fd;
        c.peer = peer;
        c.shown = shown;
        c.accepted = Clock::now();
        c.deadline = c.accepted + std::chrono::milliseconds(m_config.requestTimeoutMilliseconds);
        watch(c, EPOLLIN);
    }
}

void ScoreService::close(Connection& c)
{
    ::close(c.fd);
    m_peers.closeConnection(c.peer);
    m_connections.erase(c.fd);
}

void ScoreService::reply(Connection& c, int status, const std::string& bytes, const std::string& result)
{
    char took[32];
    std::snprintf(took, sizeof took, " (%.2f ms)", millisecondsSince(c.accepted));
    m_log.line(c.shown + " " + c.what + " -> " + std::to_string(status) + " " + result + took);
    c.out = bytes;
    c.sent = 0;
    c.phase = Phase::Writing;
    c.deadline = Clock::now() + std::chrono::milliseconds(m_config.requestTimeoutMilliseconds);
    flush(c);
}

void ScoreService::flush(Connection& c)
{
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(c, EPOLLOUT);
            return;
        }
        m_log.line(c.shown + " " + c.what + ": the reply was not delivered: " + std::strerror(errno));
        close(c);
        return;
    }
    // Half-close and read what the client still sends, so that closing does not reset the reply away.
    ::shutdown(c.fd, SHUT_WR);
    c.out.clear();
    c.phase = Phase::Draining;
    c.deadline = std::min(c.deadline, Clock::now() + kDrainLimit);
    watch(c, EPOLLIN);
}

void ScoreService::drain(Connection& c)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        close(c);
        return;
    }
}

void ScoreService::readHead(Connection& c)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            close(c);
            return;
        }
        const size_t from = c.in.size() < 3 ? 0 : c.in.size() - 3;
        c.in.append(buffer, size_t(n));
        const size_t end = c.in.find("\r\n\r\n", from);
        if (end != std::string::npos && end + 4 <= kMaxHeadBytes) {
            c.in.resize(end + 4);
            dispatch(c);
            return;
        }
        if (c.in.size() >= kMaxHeadBytes) {
            c.what = "other";
            reply(c, 431, refusalReply({431, "request head too large"}), "request head too large");
            return;
        }
    }
}

void ScoreService::dispatch(Connection& c)
{
    ScoreRequest request;
    Refusal refusal;
    bool parsed = parseRequest(c.in, m_config, request, refusal);
    c.in.clear();
    c.what = describe(request);
    double wait = 0.0;
    if (request.kind == RequestKind::Submit && !m_peers.takeSubmit(c.peer, Clock::now(), wait)) {
        parsed = false;
        refusal = {429, "too many submissions from your address; the next one in " + std::to_string(int(wait) + 1) + " s"};
    }
    if (!parsed) {
        reply(c, refusal.status, refusalReply(refusal), refusal.reason);
        return;
    }
    if (request.kind == RequestKind::Fetch) {
        const std::shared_ptr<const Table> table = findTable(request.submission.game, request.submission.mode);
        if (!table) {
            reply(c, 500, refusalReply({500, "the table is not available"}), "the table is not available");
            return;
        }
        reply(c, 200, table->fetchReply, std::to_string(table->rows) + " rows");
        return;
    }
    c.phase = Phase::Processing;
    unwatch(c);
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_jobs.push_back({c.id, c.fd, std::move(request.submission)});
    }
    m_jobsReady.notify_one();
}

void ScoreService::onEvent(int fd, uint32_t events)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    Connection& c = it->second;
    switch (c.phase) {
    case Phase::Reading: readHead(c); break;
    case Phase::Writing:
        if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))
            flush(c);
        break;
    case Phase::Draining: drain(c); break;
    case Phase::Processing: break;
    }
}

void ScoreService::takeFinished()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        done.swap(m_done);
    }
    for (Done& d : done) {
        const auto it = m_connections.find(d.fd);
        if (it == m_connections.end() || it->second.id != d.id)
            continue;
        reply(it->second, d.status, d.reply, d.result);
    }
}

void ScoreService::sweep(Clock::time_point now)
{
    std::vector<int> expired;
    for (const auto& [fd, c] : m_connections) {
        if (c.phase != Phase::Processing && now >= c.deadline)
            expired.push_back(fd);
    }
    const std::string seconds = std::to_string(m_config.requestTimeoutMilliseconds / 1000.0).substr(0, 5);
    for (const int fd : expired) {
        Connection& c = m_connections.at(fd);
        if (c.phase == Phase::Reading) {
            const std::string bytes = refusalReply({408, "the request did not arrive in time"});
            [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            m_log.line(c.shown + " ? -> 408 no complete request within " + seconds + " s of accept (" +
                       std::to_string(c.in.size()) + " bytes)");
        } else if (c.phase == Phase::Writing) {
            m_log.line(c.shown + " " + c.what + ": the reply was not read within " + seconds + " s");
        }
        close(c);
    }
    if (now - m_lastPeerSweep > std::chrono::seconds(10)) {
        m_peers.sweep(now);
        m_lastPeerSweep = now;
    }
    if (m_listenersPaused && now >= m_listenersPausedUntil && !m_stopping.load()) {
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            epoll_event listening{EPOLLIN, {}};
            listening.data.u64 = kListenerTag | i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listeners[i], &listening);
        }
        m_listenersPaused = false;
    }
    reportRefusals(now);
}

// Refused connections are counted and reported once a second, so that a flood does not flood the log.
void ScoreService::reportRefusals(Clock::time_point now)
{
    if (now - m_lastRefusalReport < std::chrono::seconds(1))
        return;
    m_lastRefusalReport = now;
    if (m_refusedFull)
        m_log.line("refused " + std::to_string(m_refusedFull) + " connections with 503: the service held " +
                   std::to_string(m_config.maxConnections) + " connections or was stopping");
    if (m_refusedPeer)
        m_log.line("refused " + std::to_string(m_refusedPeer) + " connections with 503: their peer held " +
                   std::to_string(m_config.peerConnections) + " connections");
    if (m_acceptFailures)
        m_log.line("could not accept " + std::to_string(m_acceptFailures) + " times: out of file descriptors");
    m_refusedFull = m_refusedPeer = m_acceptFailures = 0;
}

void ScoreService::run()
{
    Clock::time_point lastSweep = Clock::now();
    Clock::time_point stopBy{};
    bool stopping = false;
    epoll_event events[64];
    for (;;) {
        const int n = ::epoll_wait(m_epoll, events, 64, int(kSweepInterval.count()));
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag)
                takeFinished();
            else if (tag & kListenerTag)
                acceptFrom(m_listeners[tag & ~kListenerTag]);
            else
                onEvent(int(tag), events[i].events);
        }
        if (m_reopenLog.exchange(false))
            m_log.reopen();
        const Clock::time_point now = Clock::now();
        if (now - lastSweep >= kSweepInterval) {
            sweep(now);
            lastSweep = now;
        }
        if (m_stopping.load() && !stopping) {
            stopping = true;
            stopBy = now + kStopLimit;
            for (const int l : m_listeners)
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, l, nullptr);
            std::vector<int> reading;
            for (const auto& [fd, c] : m_connections) {
                if (c.phase == Phase::Reading)
                    reading.push_back(fd);
            }
            for (const int fd : reading)
                close(m_connections.at(fd));
            m_log.line("stopping: answering " + std::to_string(m_connections.size()) + " requests still held");
        }
        if (stopping && (m_connections.empty() || now >= stopBy))
            break;
    }
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_writerStop = true;
    }
    m_jobsReady.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    reportRefusals(Clock::now() + std::chrono::seconds(1));
    m_log.line("stopped");
}

void ScoreService::writerLoop()
{
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock<std::mutex> lock(m_jobsMutex);
            m_jobsReady.wait(lock, [this] { return m_writerStop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            while (!m_jobs.empty() && jobs.size() < kBatchLimit) {
                jobs.push_back(std::move(m_jobs.front()));
                m_jobs.pop_front();
            }
        }
        if (m_beforeStore)
            m_beforeStore();
        std::vector<Submission> batch;
        batch.reserve(jobs.size());
        for (const Job& job : jobs)
            batch.push_back(job.submission);
        const std::vector<SubmitOutcome> outcomes = m_database.submit(batch);
        std::set<std::pair<std::string, std::string>> changed;
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (outcomes[i].status == 200)
                changed.insert({batch[i].game, batch[i].mode});
            else if (outcomes[i].status == 500)
                m_log.line("store failed for " + batch[i].game + "/" + batch[i].mode + " \"" + batch[i].name +
                           "\": " + outcomes[i].reason);
        }
        for (const auto& [game, mode] : changed) {
            std::string error;
            if (!refreshTable(game, mode, error))
                m_log.line("cannot read the table " + game + "/" + mode + " after storing: " + error);
        }
        std::vector<Done> done;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const SubmitOutcome& o = outcomes[i];
            std::string bytes;
            std::string result = o.reason;
            if (o.status == 200) {
                const std::shared_ptr<const Table> table = findTable(batch[i].game, batch[i].mode);
                bytes = tableReply(table ? table->entries : std::string(), o.rank);
                result += o.rank > 0 ? ", rank " + std::to_string(o.rank) : "";
            } else {
                bytes = refusalReply({o.status, o.reason});
            }
            done.push_back({jobs[i].id, jobs[i].fd, o.status, std::move(bytes), std::move(result)});
        }
        {
            std::lock_guard<std::mutex> lock(m_jobsMutex);
            for (Done& d : done)
                m_done.push_back(std::move(d));
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

} // namespace scoreserver
