#include "ServiceLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ScoreService.h"
#include "ServiceLog.h"

namespace scoreserver {

namespace {

constexpr uint64_t kListenerTag = uint64_t(1) << 62;
constexpr uint64_t kWakeTag = uint64_t(1) << 63;
constexpr auto kSweepInterval = std::chrono::milliseconds(25);
constexpr auto kDrainLimit = std::chrono::seconds(1);
constexpr auto kStopLimit = std::chrono::seconds(2);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Past three quarters of the connections, a request head has at most this long.
constexpr auto kPressedHeadTime = std::chrono::seconds(2);

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string describe(const ScoreRequest& request)
{
    // Built by appends: GCC 12 misreads the same joins written with + as overlapping copies.
    std::string what = kindName(request.kind);
    const Submission& s = request.submission;
    if (!s.game.empty() || !s.mode.empty()) {
        what += ' ';
        what += s.game;
        what += '/';
        what += s.mode;
    }
    if (request.kind == RequestKind::Submit && !s.name.empty()) {
        what += " \"";
        what += s.name;
        what += '"';
        if (s.points > 0) {
            what += ' ';
            what += std::to_string(s.points);
        }
        if (s.level != 0) {
            what += " level ";
            what += std::to_string(s.level);
        }
    }
    return what;
}

} // namespace

ServiceLoop::ServiceLoop(ScoreService& service, bool first) : m_service(service), m_first(first) {}

ServiceLoop::~ServiceLoop()
{
    for (auto& [fd, connection] : m_connections) {
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        m_service.m_peers.closeConnection(connection.peer);
    }
    for (const Newcomer& newcomer : m_handed) {
        ::close(newcomer.fd);
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        m_service.m_peers.closeConnection(newcomer.peer);
    }
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool ServiceLoop::open(std::string& error)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0) {
        error = std::string("cannot set up an event loop: ") + std::strerror(errno);
        return false;
    }
    epoll_event wake{EPOLLIN, {}};
    wake.data.u64 = kWakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);
    watchListeners();
    return true;
}

// Every loop watches every listening socket; the kernel wakes one of them for a new connection.
void ServiceLoop::watchListeners()
{
    for (size_t i = 0; i < m_service.m_listeners.size(); ++i) {
        epoll_event listening{EPOLLIN | EPOLLEXCLUSIVE, {}};
        listening.data.u64 = kListenerTag | i;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_service.m_listeners[i], &listening);
    }
}

void ServiceLoop::pauseListeners(bool forRoom)
{
    if (!m_listenersPaused) {
        for (const int l : m_service.m_listeners)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, l, nullptr);
        m_listenersPaused = true;
    }
    m_listenersPausedUntil = Clock::now() + kAcceptPause;
    if (forRoom && !m_pausedForRoom) {
        m_pausedForRoom = true;
        ++m_service.m_loopsPausedForRoom;
    }
}

void ServiceLoop::resumeListeners()
{
    watchListeners();
    m_listenersPaused = false;
    if (m_pausedForRoom) {
        m_pausedForRoom = false;
        --m_service.m_loopsPausedForRoom;
    }
}

void ServiceLoop::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ServiceLoop::post(Answer answer)
{
    {
        std::lock_guard<std::mutex> lock(m_answersMutex);
        m_answers.push_back(std::move(answer));
    }
    wake();
}

bool ServiceLoop::keepIdleForNewcomer()
{
    if (m_idle.load() <= m_keptIdle.load())
        return false;
    ++m_keptIdle;
    return true;
}

void ServiceLoop::watch(Connection& c, uint32_t events)
{
    if (c.watched == events)
        return;
    epoll_event event{events, {}};
    event.data.u64 = uint64_t(c.fd);
    ::epoll_ctl(m_epoll, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
    c.watched = events;
}

// A connection whose submission is being stored is not watched at all: a client that resets it would
// otherwise be reported over and over until the reply is ready.
void ServiceLoop::unwatch(Connection& c)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watched = 0;
}

void ServiceLoop::refuseConnection(int fd, const char* reason)
{
    const std::string bytes = refusalReply({503, reason});
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

void ServiceLoop::acceptFrom(int listener)
{
    const ServiceConfig& config = m_service.m_config;
    for (;;) {
        // Past the connections and the few it is making room for, newcomers wait in the kernel's queue, where
        // they hold no descriptor of the service's, until a connection is closed: so the descriptors held
        // never pass what the service computed at start.
        if (ScoreService::openConnections(m_service.m_connectionCounts.load()) >=
            config.maxConnections + ScoreService::kRoomMaking) {
            pauseListeners(true);
            return;
        }
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop taking new connections for a moment instead of spinning on them.
                ++m_service.m_acceptFailures;
                pauseListeners(false);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_service.m_log.line(std::string("accept failed: ") + std::strerror(errno));
            }
            return;
        }
        // The peer's share first: a connection its peer may not hold neither counts against the whole
        // service, not even for a moment in another loop, nor closes an idle one to make room.
        std::string shown;
        const std::string peer = PeerLimits::peerOf(reinterpret_cast<sockaddr*>(&from), shown);
        bool admitted = false;
        {
            std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
            admitted = m_service.m_peers.openConnection(peer);
        }
        if (!admitted) {
            refuseConnection(fd, "too many connections from your address");
            ++m_service.m_refusedPeer;
            continue;
        }
        Newcomer newcomer{fd, peer, shown};
        const uint64_t counts = m_service.m_connectionCounts.fetch_add(ScoreService::kOneOpen);
        if (ScoreService::countedConnections(counts) >= config.maxConnections && !makeRoom(peer)) {
            ServiceLoop* other = m_service.loopKeepingIdleFor(this);
            newcomer.keptIdle = other != nullptr;
            if (!other)
                other = m_service.fullestLoopBut(this);
            if (other)
                other->hand(std::move(newcomer));
            else
                refuseAdmitted(newcomer);
            continue;
        }
        Connection& c = admit(std::move(newcomer));
        if (m_service.m_stopping.load())
            refuseStopping(c);
    }
}

ServiceLoop::Connection& ServiceLoop::admit(Newcomer newcomer)
{
    Connection& c = m_connections[newcomer.fd];
    ++m_held;
    c.id = ++m_nextId;
    c.fd = newcomer.fd;
    c.peer = std::move(newcomer.peer);
    c.shown = std::move(newcomer.shown);
    c.ready = Clock::now();
    c.started = c.ready;
    c.deadline = c.ready + std::chrono::milliseconds(m_service.m_config.requestTimeoutMilliseconds);
    watch(c, EPOLLIN);
    return c;
}

// A connection counted for its peer and the service that finds no room.
void ServiceLoop::refuseAdmitted(const Newcomer& newcomer)
{
    m_service.connectionClosed(false);
    {
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        m_service.m_peers.closeConnection(newcomer.peer);
    }
    refuseConnection(newcomer.fd, "the service is busy");
    ++m_service.m_refusedFull;
}

void ServiceLoop::hand(Newcomer newcomer)
{
    {
        std::lock_guard<std::mutex> lock(m_answersMutex);
        m_handed.push_back(std::move(newcomer));
    }
    wake();
}

// A full service closes an idle kept connection rather than refuse a new one: a client holding connections
// open between requests must not lock others out. Else it closes a slow request head: many slow heads from
// a few peers must not lock others out either. A loop that has neither hands the newcomer to one with an idle
// connection, else to the one holding most connections, which makes room in the same way and then takes it,
// or refuses it. A connection is taken only once another is closed, so that the service never holds more
// than its connections and those it is handing on.
bool ServiceLoop::makeRoom(const std::string& newcomer)
{
    if (m_idle.load() > m_keptIdle.load()) {
        evictIdle(1);
        return true;
    }
    return evictSlowHead(newcomer);
}

// Of the request heads of peers holding more connections than the newcomer's peer now does, the one that
// has waited longest is closed: peers holding as many as each other never push each other out.
bool ServiceLoop::evictSlowHead(const std::string& newcomer)
{
    int victim = -1;
    {
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        const PeerLimits& peers = m_service.m_peers;
        size_t victimHeld = peers.connectionsOf(newcomer);
        Clock::time_point victimStarted;
        for (const auto& [fd, c] : m_connections) {
            if (c.phase != Phase::Reading)
                continue;
            const size_t held = peers.connectionsOf(c.peer);
            if (held > victimHeld || (victim >= 0 && held == victimHeld && c.started < victimStarted)) {
                victim = fd;
                victimHeld = held;
                victimStarted = c.started;
            }
        }
    }
    if (victim < 0)
        return false;
    const std::string bytes = refusalReply({503, "the service is busy"});
    [[maybe_unused]] const ssize_t sent = ::send(victim, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(m_connections.at(victim));
    ++m_service.m_evictedHeads;
    return true;
}

// The idle connections that have waited longest go first.
void ServiceLoop::evictIdle(size_t count)
{
    std::vector<std::pair<Clock::time_point, int>> idle;
    for (const auto& [fd, c] : m_connections) {
        if (c.phase == Phase::Idle)
            idle.emplace_back(c.ready, fd);
    }
    count = std::min(count, idle.size());
    std::partial_sort(idle.begin(), idle.begin() + ptrdiff_t(count), idle.end());
    for (size_t i = 0; i < count; ++i)
        close(m_connections.at(idle[i].second));
}

void ServiceLoop::close(Connection& c)
{
    if (c.phase == Phase::Idle)
        --m_idle;
    ::close(c.fd);
    {
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        m_service.m_peers.closeConnection(c.peer);
    }
    if (c.draining && m_service.m_whenDrainingCloses)
        m_service.m_whenDrainingCloses();
    m_service.connectionClosed(c.draining);
    --m_held;
    m_connections.erase(c.fd);
}

void ServiceLoop::countDraining(Connection& c, bool draining)
{
    if (draining)
        m_service.m_connectionCounts += ScoreService::kOneDraining;
    else
        m_service.m_connectionCounts -= ScoreService::kOneDraining;
    c.draining = draining;
}

void ServiceLoop::reply(Connection& c, int status, std::string bytes, const std::string& result)
{
    reply(c, status, std::make_shared<const std::string>(std::move(bytes)), result);
}

void ServiceLoop::reply(Connection& c, int status, std::shared_ptr<const std::string> bytes, const std::string& result)
{
    if (c.head) {
        bytes = std::make_shared<const std::string>(withoutBody(*bytes));
        c.head = false;
    }
    c.refusedInARow = status == 200 ? 0 : c.refusedInARow + 1;
    if (status == 200 || m_service.m_refusals.take(c.peer, status)) {
        char took[32];
        std::snprintf(took, sizeof took, " (%.2f ms)", millisecondsSince(c.started));
        m_service.m_log.line(c.shown + " " + c.what + " -> " + std::to_string(status) + " " + result + took);
    }
    c.out = std::move(bytes);
    c.sent = 0;
    c.phase = Phase::Writing;
    c.deadline = Clock::now() + std::chrono::milliseconds(m_service.m_config.requestTimeoutMilliseconds);
    flush(c);
}

void ServiceLoop::flush(Connection& c)
{
    const std::string& out = *c.out;
    // The end of a last reply can reach its client, who may connect again at once, before send returns: the
    // connection counts as draining from before the send that may end the reply, or the newcomer, taken in
    // another loop meanwhile, would close a kept connection below the limit.
    const bool last = !c.keep || m_service.m_stopping.load();
    if (last)
        countDraining(c, true);
    while (c.sent < out.size()) {
        const ssize_t n = sendSome(c);
        if (n > 0) {
            c.sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Its client has not taken the whole reply, so it is not connecting again yet: it is held.
            if (last)
                countDraining(c, false);
            watch(c, EPOLLOUT);
            return;
        }
        if (m_service.m_refusals.take(c.peer, 0))
            m_service.m_log.line(c.shown + " " + c.what + ": the reply was not delivered: " + std::strerror(errno));
        close(c);
        return;
    }
    c.out.reset();
    if (!last && !m_service.m_stopping.load()) {
        becomeIdle(c);
        return;
    }
    if (m_service.m_afterLastReply)
        m_service.m_afterLastReply();
    // Half-close and read what the client still sends, so that closing does not reset the reply away.
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::Draining;
    if (!c.draining)
        countDraining(c, true);
    c.deadline = std::min(c.deadline, Clock::now() + kDrainLimit);
    watch(c, EPOLLIN);
}

ssize_t ServiceLoop::sendSome(Connection& c)
{
    if (m_service.m_sendWaits && m_service.m_sendWaits()) {
        errno = EAGAIN;
        return -1;
    }
    return ::send(c.fd, c.out->data() + c.sent, c.out->size() - c.sent, MSG_NOSIGNAL);
}

// Bytes of the next request that came with the previous one start its head at once.
void ServiceLoop::becomeIdle(Connection& c)
{
    const ServiceConfig& config = m_service.m_config;
    ++c.answered;
    c.what.clear();
    c.head = false;
    c.ready = Clock::now();
    if (c.in.empty()) {
        c.phase = Phase::Idle;
        ++m_idle;
        c.deadline = c.ready + std::chrono::milliseconds(config.idleTimeoutMilliseconds);
    } else {
        c.phase = Phase::Reading;
        c.started = c.ready;
        c.deadline = c.ready + std::chrono::milliseconds(config.requestTimeoutMilliseconds);
    }
    watch(c, EPOLLIN);
}

void ServiceLoop::drain(Connection& c)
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

// Answers the requests a reading connection holds, one after the other, until it waits for bytes, for the
// writer or for the client to take a reply, or is closed.
void ServiceLoop::serve(int fd)
{
    for (;;) {
        const auto it = m_connections.find(fd);
        if (it == m_connections.end())
            return;
        Connection& c = it->second;
        if (c.phase != Phase::Reading && c.phase != Phase::Idle)
            return;
        if (!takeHead(c) && !receive(c))
            return;
    }
}

// True when a complete head (or too many bytes for one) was taken and answered or handed on.
bool ServiceLoop::takeHead(Connection& c)
{
    if (c.in.empty())
        return false;
    const size_t end = c.in.find("\r\n\r\n");
    const size_t headBytes = std::min(end == std::string::npos ? c.in.size() : end + 4, kMaxHeadBytes);
    if (holdsBareLineBreak(std::string_view(c.in).substr(0, headBytes))) {
        c.what = "other";
        c.keep = false;
        reply(c, 400, refusalReply({400, "a line of the request head ends without CR LF"}),
              "a line of the request head ends without CR LF");
        return true;
    }
    if (end != std::string::npos && end + 4 <= kMaxHeadBytes) {
        const std::string head = c.in.substr(0, end + 4);
        c.in.erase(0, end + 4);
        dispatch(c, head);
        return true;
    }
    if (c.in.size() >= kMaxHeadBytes) {
        c.what = "other";
        c.keep = false;
        reply(c, 431, refusalReply({431, "request head too large"}), "request head too large");
        return true;
    }
    return false;
}

// True when bytes came; false when none are there yet or the connection was closed.
bool ServiceLoop::receive(Connection& c)
{
    char buffer[4096];
    ssize_t n = 0;
    do {
        n = ::recv(c.fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (n <= 0) {
        close(c);
        return false;
    }
    if (c.phase == Phase::Idle) {
        --m_idle;
        c.phase = Phase::Reading;
        c.started = Clock::now();
        c.deadline = c.started + std::chrono::milliseconds(m_service.m_config.requestTimeoutMilliseconds);
    }
    c.in.append(buffer, size_t(n));
    return true;
}

void ServiceLoop::dispatch(Connection& c, std::string_view head)
{
    ScoreRequest request;
    Refusal refusal;
    bool parsed = parseRequest(head, m_service.m_config, request, refusal);
    c.what = describe(request);
    c.head = request.head;
    const ServiceConfig& config = m_service.m_config;
    c.keep = request.keepAlive && c.answered + 1 < config.requestsPerConnection && !m_service.m_stopping.load();
    double wait = 0.0;
    bool requestAllowed = false;
    bool submitAllowed = true;
    {
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        requestAllowed = m_service.m_peers.takeRequest(c.peer, Clock::now(), wait);
        if (requestAllowed && request.kind == RequestKind::Submit)
            submitAllowed = m_service.m_peers.takeSubmit(c.peer, Clock::now(), wait);
    }
    if (!requestAllowed) {
        parsed = false;
        c.keep = false;
        refusal = {429, "too many requests from your address; the next one in " + std::to_string(int(wait) + 1) +
                            " s"};
    } else if (!submitAllowed) {
        parsed = false;
        refusal = {429, "too many submissions from your address; the next one in " +
                            std::to_string(int(wait) + 1) + " s"};
    }
    if (!parsed) {
        // A connection that is refused over and over is not kept for more of the same.
        if (c.refusedInARow + 1 >= config.refusalsPerConnection)
            c.keep = false;
        reply(c, refusal.status, refusalReply(refusal, c.keep), refusal.reason);
        return;
    }
    if (request.kind == RequestKind::Fetch) {
        const auto table = m_service.findTable(request.submission.game, request.submission.mode);
        if (!table) {
            reply(c, 500, refusalReply({500, "the table is not available"}, c.keep), "the table is not available");
            return;
        }
        const std::string& bytes = c.keep ? table->fetchReplyKept : table->fetchReply;
        reply(c, 200, std::shared_ptr<const std::string>(table, &bytes), std::to_string(table->rows) + " rows");
        return;
    }
    c.phase = Phase::Processing;
    unwatch(c);
    m_service.queue({this, c.id, c.fd, c.keep, std::move(request.submission)});
}

void ServiceLoop::onEvent(int fd, uint32_t events)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    Connection& c = it->second;
    switch (c.phase) {
    case Phase::Reading:
    case Phase::Idle: serve(fd); break;
    case Phase::Writing:
        if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
            flush(c);
            serve(fd);
        }
        break;
    case Phase::Draining: drain(c); break;
    case Phase::Processing: break;
    }
}

void ServiceLoop::takeAnswers()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    std::vector<Newcomer> handed;
    {
        std::lock_guard<std::mutex> lock(m_answersMutex);
        handed.swap(m_handed);
    }
    for (Newcomer& n : handed) {
        if (n.keptIdle)
            --m_keptIdle;
        const bool stopping = m_service.m_stopping.load();
        if (!stopping && !makeRoom(n.peer)) {
            refuseAdmitted(n);
            continue;
        }
        Connection& c = admit(std::move(n));
        if (stopping)
            refuseStopping(c);
    }
    std::vector<Answer> answers;
    {
        std::lock_guard<std::mutex> lock(m_answersMutex);
        answers.swap(m_answers);
    }
    for (Answer& a : answers) {
        const auto it = m_connections.find(a.fd);
        if (it != m_connections.end() && it->second.id == a.connection) {
            reply(it->second, a.status, std::move(a.reply), a.result);
            serve(a.fd);
        }
    }
}

// Past three quarters of the connections, request heads have a shorter time, so that slow ones give their
// place up sooner.
void ServiceLoop::sweep(Clock::time_point now)
{
    const ServiceConfig& config = m_service.m_config;
    const auto headTime = std::chrono::milliseconds(config.requestTimeoutMilliseconds);
    const bool pressed = ScoreService::countedConnections(m_service.m_connectionCounts.load()) * 4 >=
                             config.maxConnections * 3 &&
                         headTime > kPressedHeadTime;
    std::vector<int> expired;
    for (const auto& [fd, c] : m_connections) {
        const bool headOver = pressed && c.phase == Phase::Reading && now >= c.started + kPressedHeadTime;
        if (c.phase != Phase::Processing && (now >= c.deadline || headOver))
            expired.push_back(fd);
    }
    const auto shown = [](Clock::duration time) {
        return std::to_string(std::chrono::duration<double>(time).count()).substr(0, 5);
    };
    for (const int fd : expired) {
        Connection& c = m_connections.at(fd);
        if (c.phase == Phase::Reading) {
            const std::string bytes = refusalReply({408, "the request did not arrive in time"});
            [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (m_service.m_refusals.take(c.peer, 408))
                m_service.m_log.line(c.shown + " ? -> 408 no complete request within " +
                                     shown(now < c.deadline ? kPressedHeadTime : headTime) + " s of " +
                                     (c.answered ? "its first byte" : "accept") + " (" + std::to_string(c.in.size()) +
                                     " bytes)");
        } else if (c.phase == Phase::Writing && m_service.m_refusals.take(c.peer, 0)) {
            m_service.m_log.line(c.shown + " " + c.what + ": the reply was not read within " + shown(headTime) + " s");
        }
        close(c);
    }
    const bool pauseOver = m_listenersPaused && !m_pausedForRoom && now >= m_listenersPausedUntil;
    if (pauseOver && !m_service.m_stopping.load())
        resumeListeners();
    if (!m_first)
        return;
    if (now - m_lastPeerSweep > std::chrono::seconds(10)) {
        std::lock_guard<std::mutex> lock(m_service.m_peersMutex);
        m_service.m_peers.sweep(now);
        m_lastPeerSweep = now;
    }
    m_service.reportRefusals(now);
}

void ServiceLoop::answerStopping(Connection& c)
{
    if (c.phase == Phase::Idle)
        --m_idle;
    c.phase = Phase::Reading;
    c.what = "other";
    c.keep = false;
    c.head = false;
    reply(c, 503, refusalReply({503, "the service is stopping"}), "the service is stopping");
}

void ServiceLoop::refuseStopping(Connection& c)
{
    ++m_service.m_refusedFull;
    answerStopping(c);
}

// Idle kept connections are closed, as a client expects of them at any time; a request head that is still
// coming is answered 503, so that its client hears why rather than a reset. The listening sockets stay
// watched until the loop ends, and what comes meanwhile is answered the same way.
void ServiceLoop::beginStopping()
{
    std::vector<int> idle;
    std::vector<int> reading;
    for (const auto& [fd, c] : m_connections) {
        if (c.phase == Phase::Idle)
            idle.push_back(fd);
        else if (c.phase == Phase::Reading)
            reading.push_back(fd);
    }
    for (const int fd : idle)
        close(m_connections.at(fd));
    for (const int fd : reading)
        answerStopping(m_connections.at(fd));
    const auto held = std::count_if(m_connections.begin(), m_connections.end(), [](const auto& entry) {
        return entry.second.phase == Phase::Processing || entry.second.phase == Phase::Writing;
    });
    if (held > 0)
        m_service.m_log.line("stopping: answering " + std::to_string(held) + " requests still held");
}

void ServiceLoop::run()
{
    const ServiceConfig& config = m_service.m_config;
    Clock::time_point lastSweep = Clock::now();
    Clock::time_point stopBy{};
    bool stopping = false;
    epoll_event events[64];
    for (;;) {
        const int n = ::epoll_wait(m_epoll, events, 64, int(kSweepInterval.count()));
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag)
                takeAnswers();
            else if (tag & kListenerTag)
                acceptFrom(m_service.m_listeners[tag & ~kListenerTag]);
            else
                onEvent(int(tag), events[i].events);
        }
        if (m_first && m_service.m_reopenLog.exchange(false))
            m_service.m_log.reopen();
        if (m_pausedForRoom &&
            ScoreService::openConnections(m_service.m_connectionCounts.load()) <
                config.maxConnections + ScoreService::kRoomMaking &&
            !m_service.m_stopping.load())
            resumeListeners();
        const Clock::time_point now = Clock::now();
        if (now - lastSweep >= kSweepInterval) {
            sweep(now);
            lastSweep = now;
        }
        if (m_service.m_stopping.load() && !stopping) {
            stopping = true;
            stopBy = now + kStopLimit;
            beginStopping();
        }
        if (stopping && (m_connections.empty() || now >= stopBy))
            return;
    }
}

} // namespace scoreserver
