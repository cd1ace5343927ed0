/*
 * Ties the event loops to one writer thread. Startup reads every configured game and mode into
 * ready-made replies, binds the sockets and creates the loops, then starts the writer. Loops hand
 * submissions over through a mutex-guarded queue; the writer stores them in batches, rebuilds the
 * tables that changed and posts a finished reply back to the loop each job came from. Before and
 * after a batch, and about once a second when idle, the writer checks the database file and closes
 * or reopens it as needed. Once started, the database belongs to the writer until that thread is
 * joined.
 */
#include "ScoreService.h"

#include <netdb.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "ServiceLog.h"
#include "ServiceLoop.h"

namespace scoreserver {

namespace {

// The most submissions stored in one batch. With 150 waiting, the writer takes 64, 64 and then 22,
// so no reply waits on a batch of unbounded size.
constexpr size_t kBatchLimit = 64;
constexpr size_t kRefusalLinesPerPeer = 5;
constexpr auto kReportInterval = std::chrono::seconds(60);
// The sweep is looked at only when a batch arrives, so an idle service can go longer than this
// between sweeps.
constexpr auto kTokenSweepInterval = std::chrono::hours(1);
constexpr int64_t kTokenLimit = 1000000;
// How often an idle writer looks whether the database file is still the one its path names.
constexpr auto kDatabaseLookInterval = std::chrono::seconds(1);
// The database, its journal, its index, its lock file and its own lock, and while it is rewritten the new
// file with its journal (then its lock); the log and the new one while it is reopened; stdin, stdout and
// stderr; and what start opens and closes again (the key file, the queue length, the resolver's files).
constexpr size_t kDatabaseDescriptors = 7;
constexpr size_t kLogDescriptors = 2;
constexpr size_t kStandardDescriptors = 3;
constexpr size_t kStartDescriptors = 8;

// The longest queue of connections the kernel keeps for a listening socket.
int listenBacklog()
{
    std::ifstream limit("/proc/sys/net/core/somaxconn");
    int value = 0;
    // An unreadable file or a value that is not positive falls back to the constant the system
    // headers give.
    return limit >> value && value > 0 ? value : SOMAXCONN;
}

// The kernel grows a process's table of descriptors as they are opened, and in a process of several threads
// each growth waits until every core has passed a quiescent point, every loop's accept waiting with it. Made
// as large as the connections need at start, before the loops' threads, the table never grows under a crowd.
void growDescriptorTable(rlim_t needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // F_DUPFD_CLOEXEC refuses a starting number at or above the soft limit, so the target is cut
    // to that limit first.
    const rlim_t top = limit.rlim_cur == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_cur);
    const int some = ::eventfd(0, EFD_CLOEXEC);
    if (some < 0)
        return;
    // Duplicating onto a high number makes the kernel size the table to hold it: with top at 1000
    // the lowest number asked for is 999. The table keeps its size after both descriptors are
    // closed. A failure here is ignored, since it costs only speed.
    const int last = ::fcntl(some, F_DUPFD_CLOEXEC, int(top) - 1);
    if (last >= 0)
        ::close(last);
    ::close(some);
}

// "host:port", "[v6]:port" or ":port" (every address) into its parts; false when it is none of them.
bool splitListen(const std::string& text, std::string& host, std::string& port)
{
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        // A closing bracket must be followed by a colon: in "[::1]:8642" the bracket is at 4 and
        // the colon at 5, so the host is "::1" and the port starts at 6.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        // A second colon means an IPv6 address without brackets, where the port could not be told
        // from the address.
        if (colon == std::string::npos || text.find(':') != colon)
            return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // Length and digits are checked before the conversion, so std::stol sees one to five digits
    // and cannot throw. Port 0 passes and lets the system choose one.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(port) > 65535)
        return false;
    return true;
}

// What an operator can do about a damaged database file.
std::string damageAdvice(const std::string& path)
{
    return "; restore a backup with the service stopped, as the operator's guide says (removing " + path +
           "-wal and " + path + "-shm beside it), or move the file away to start with an empty one";
}

void logNotices(ScoreDatabase& database, ServiceLog& log)
{
    for (const std::string& notice : database.takeNotices())
        log.line(notice);
}

// The text must end in a colon and the port: listen compares these texts and reads the bound port
// back from what follows the last colon.
std::string shownAddress(const sockaddr* address)
{
    std::string shown;
    PeerLimits::peerOf(address, shown);
    return shown;
}

} // namespace

ScoreService::ScoreService(const ServiceConfig& config, ServiceLog& log)
    : m_config(config)
    , m_log(log)
    , m_database(kTableRows)
    , m_peers(config.peerConnections, config.peerSubmitsPerMinute, config.peerSubmitBurst,
              config.peerRequestsPerMinute, config.peerRequestBurst)
    , m_lastRefusalReport(Clock::now())
    , m_refusals(kRefusalLinesPerPeer, kReportInterval)
{
}

// The writer is joined first because it posts replies into the loops; the loops go next, and the
// listening sockets are closed last.
ScoreService::~ScoreService()
{
    stopWriter();
    m_loops.clear();
    for (const int fd : m_listeners)
        ::close(fd);
}

// Builds the whole table before taking the lock, so a fetch waits only for a pointer to be
// swapped. When the read fails the table served so far stays in place.
bool ScoreService::refreshTable(const std::string& game, const std::string& mode, std::string& error)
{
    std::vector<ScoreRow> rows;
    if (!m_database.table(game, mode, rows, error))
        return false;
    auto table = std::make_shared<Table>();
    table->entries = tableEntries(rows);
    table->fetchReply = tableReply(table->entries, 0, false);
    table->fetchReplyKept = tableReply(table->entries, 0, true);
    table->rows = rows.size();
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    m_tables[{game, mode}] = std::move(table);
    return true;
}

// The shared pointer keeps the table alive for the caller after the lock is released, even when
// the writer replaces it meanwhile. Null means that no table was read for this game and mode.
std::shared_ptr<const ScoreService::Table> ScoreService::findTable(const std::string& game, const std::string& mode)
{
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    const auto it = m_tables.find({game, mode});
    return it == m_tables.end() ? nullptr : it->second;
}

// Binds one socket for each address the host resolves to and succeeds when at least one of them
// listens. It must run before fitDescriptorLimit, which counts the listeners.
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
    // With a null host AI_PASSIVE yields the wildcard addresses, which is how ":8642" comes to
    // mean every address. AI_NUMERICSERV keeps the port from being looked up as a service name.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0) {
        error = "cannot listen on " + m_config.listen + ": cannot resolve \"" + host
            + "\": " + ::gai_strerror(resolved);
        return false;
    }
    std::set<std::string> seen;
    std::string lastFailure;
    const int backlog = listenBacklog();
    for (addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage where{};
        std::memcpy(&where, a->ai_addr, a->ai_addrlen);
        // When port 0 was asked for, the first socket bound settles the number and the later
        // addresses ask for the same one, so that the service has a single port to report.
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
            // Without this an IPv6 wildcard socket may also claim the IPv4 side of the port, and
            // binding the IPv4 wildcard address beside it would fail.
            if (a->ai_family == AF_INET6)
                ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        }
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&where), a->ai_addrlen) != 0 ||
            ::listen(fd, backlog) != 0) {
            lastFailure = shownAddress(reinterpret_cast<sockaddr*>(&where)) + ": " + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        // The address is read back from the socket because a bind to port 0 leaves the chosen
        // number known only to the kernel.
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
    // An address that failed beside one that works is logged and does not stop the start; the line
    // names the last such failure.
    if (!lastFailure.empty())
        m_log.line("not listening on " + lastFailure);
    return true;
}

// For example, 1000 connections, 2 loops and 2 listeners need 1000 + 64 + 6 + 2 + 7 + 2 + 3 + 8 =
// 1092 descriptors. A loop count below 1 is taken as 1, as start does when it creates the loops.
size_t ScoreService::descriptorsNeeded(const ServiceConfig& config, size_t listeners)
{
    return config.maxConnections + kRoomMaking + 3 * size_t(std::max(config.eventLoops, 1)) + listeners +
           kDatabaseDescriptors + kLogDescriptors + kStandardDescriptors + kStartDescriptors;
}

void ScoreService::connectionClosed(bool draining)
{
    // One atomic subtraction removes both marks of a draining connection. It comes before the
    // wake, so that a woken loop finds the lower count; every loop is woken because only the
    // number of paused ones is known here.
    m_connectionCounts -= draining ? kOneOpen + kOneDraining : kOneOpen;
    if (m_loopsPausedForRoom.load() > 0) {
        for (const auto& loop : m_loops)
            loop->wake();
    }
}

size_t ScoreService::openConnections(uint64_t counts)
{
    // The mask keeps the low 32 bits: three open connections, one of them draining, are stored as
    // 2^32 + 3 and read here as 3.
    return size_t(counts & (kOneDraining - 1));
}

size_t ScoreService::countedConnections(uint64_t counts)
{
    // Draining connections are counted in both halves, so the difference cannot go below zero
    // while that holds: 2^32 + 3 gives 3 - 1 = 2.
    return openConnections(counts) - size_t(counts / kOneDraining);
}

// Every connection holds a descriptor: the soft limit is raised to what the service holds at most, or the
// start is refused while the operator can still see why; then the table is made that large.
bool ScoreService::fitDescriptorLimit(std::string& error)
{
    const rlim_t needed = rlim_t(descriptorsNeeded(m_config, m_listeners.size()));
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) {
        growDescriptorTable(needed);
        return true;
    }
    // Checked before setrlimit so that the message can name the hard limit, which an ordinary
    // process cannot raise.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) {
        error = "--max-connections " + std::to_string(m_config.maxConnections) + " needs " + std::to_string(needed) +
                " file descriptors, but at most " + std::to_string(limit.rlim_max) +
                " are allowed (raise the hard limit, e.g. LimitNOFILE= or ulimit -Hn, or lower --max-connections)";
        return false;
    }
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = needed;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        error = std::string("cannot raise the file descriptor limit to ") + std::to_string(needed) + ": " +
                std::strerror(errno);
        return false;
    }
    m_log.line("raised the file descriptor limit from " + std::to_string(before) + " to " + std::to_string(needed) +
               " for --max-connections " + std::to_string(m_config.maxConnections));
    growDescriptorTable(needed);
    return true;
}

// The steps depend on their order: the lock is held before the file is opened, the tables are read
// before a socket accepts connections, and the descriptors are counted once the listeners exist.
// On failure what was already taken is left for the destructor to release.
bool ScoreService::start(std::string& error)
{
    for (const std::string& warning : m_config.warnings)
        m_log.line("warning: " + warning);
    const std::string& path = m_config.databasePath;
    if (!m_databaseLock.take(path, error))
        return false;
    if (!m_database.open(path, error)) {
        error = "cannot open the database " + path + ": " + error +
                (m_database.damaged() ? damageAdvice(path) : "");
        return false;
    }
    for (const std::string& game : m_config.games) {
        for (const ModeRule& mode : m_config.modes) {
            if (!refreshTable(game, mode.name, error)) {
                error = "cannot read the table " + game + "/" + mode.name + " of the database " + path + ": " +
                        error + (m_database.damaged() ? damageAdvice(path) : "");
                return false;
            }
        }
    }
    // The sweep leaves damage it comes upon to its caller, which is why the damage check follows
    // it.
    forgetOldTokens();
    if (m_database.damaged()) {
        error = "the database " + path + " is damaged: " + m_database.damage() + damageAdvice(path);
        return false;
    }
    if (!listen(error) || !fitDescriptorLimit(error))
        return false;
    for (int32_t i = 0; i < std::max(m_config.eventLoops, 1); ++i) {
        m_loops.push_back(std::make_unique<ServiceLoop>(*this, i == 0));
        if (!m_loops.back()->open(error))
            return false;
    }
    std::string listening;
    for (const std::string& address : m_addresses)
        listening += " " + address;
    std::string modes;
    for (const ModeRule& mode : m_config.modes)
        modes += " " + mode.name + ":1-" + std::to_string(mode.lastLevel);
    m_log.line("listening on" + listening + "; database " + m_config.databasePath + ": " +
               m_database.openingNote() + "; modes" + modes + "; token key: " + m_config.tokenKeySource +
               "; tokens kept " + std::to_string(m_config.tokenRetentionDays) + " days");
    // Started last: up to here this thread uses the database without a lock, and the writer takes
    // it over from now on.
    m_writer = std::thread([this] { writerLoop(); });
    return true;
}

void ScoreService::stop()
{
    // The flag is set before the wake, so that a woken loop sees it. No lock is taken, as a signal
    // handler could interrupt the thread that holds it.
    m_stopping.store(true);
    for (const auto& loop : m_loops)
        loop->wake();
}

void ScoreService::reopenLog()
{
    m_reopenLog.store(true);
    // A signal may come before start has created a loop; the flag is then left set without a wake.
    if (!m_loops.empty())
        m_loops.front()->wake();
}

void ScoreService::queue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_jobs.push_back(std::move(job));
    }
    // Notified after the mutex is released, so that the writer does not wake only to wait for it.
    m_jobsReady.notify_one();
}

// Asking a loop may make it set a connection aside, so the search ends at the first that agrees
// instead of asking the rest.
ServiceLoop* ScoreService::loopKeepingIdleFor(const ServiceLoop* asking)
{
    for (const auto& loop : m_loops) {
        if (loop.get() != asking && loop->keepIdleForNewcomer())
            return loop.get();
    }
    return nullptr;
}

// Loops holding nothing are passed over, and on a tie the earlier loop stays chosen.
ServiceLoop* ScoreService::fullestLoopBut(const ServiceLoop* asking)
{
    ServiceLoop* fullest = nullptr;
    for (const auto& loop : m_loops) {
        if (loop.get() != asking && loop->held() > 0 && (!fullest || loop->held() > fullest->held()))
            fullest = loop.get();
    }
    return fullest;
}

// Refused connections and requests are counted and reported once a minute, so that a flood does not flood
// the log.
void ScoreService::reportRefusals(Clock::time_point now, bool final)
{
    // The per-peer summaries are asked for on every call, as the digest is given its own interval;
    // the totals below wait for the interval kept here.
    for (const std::string& line : m_refusals.summaries(now, final))
        m_log.line(line);
    if (!final && now - m_lastRefusalReport < kReportInterval)
        return;
    m_lastRefusalReport = now;
    // Reading and zeroing in one step loses no refusal that another loop counts meanwhile; it goes
    // into the next report. A count of zero writes no line.
    if (const uint64_t full = m_refusedFull.exchange(0))
        m_log.line("refused " + std::to_string(full) + " connections with 503: the service held " +
                   std::to_string(m_config.maxConnections) + " connections or was stopping");
    if (const uint64_t peer = m_refusedPeer.exchange(0))
        m_log.line("refused " + std::to_string(peer) + " connections with 503: their peer held " +
                   std::to_string(m_config.peerConnections) + " connections");
    if (const uint64_t evicted = m_evictedHeads.exchange(0))
        m_log.line("closed " + std::to_string(evicted) +
                   " unfinished request heads of peers holding more connections, to make room");
    if (const uint64_t failures = m_acceptFailures.exchange(0))
        m_log.line("could not accept " + std::to_string(failures) + " times: out of file descriptors");
}

// Runs in the writer, at start and then hourly after a batch.
void ScoreService::forgetOldTokens()
{
    // Noted before the attempt, so that a failing sweep is tried again after an hour and not with
    // every batch. The interval uses the steady clock, which clock changes do not move, while the
    // age of tokens needs calendar time.
    m_tokensForgotten = std::chrono::steady_clock::now();
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    int64_t forgotten = 0;
    std::string error;
    // The product is made in 64 bits: 30 days are 2592000 seconds, but from 24856 days on it would
    // pass 2^31 - 1.
    const int64_t seenBefore = now - int64_t(m_config.tokenRetentionDays) * 86400;
    const bool forgot = m_database.forgetTokens(seenBefore, kTokenLimit, forgotten, error);
    // A damaged file is reported by the caller's look at it.
    if (!forgot && !m_database.damaged())
        m_log.line("cannot forget old tokens: " + error);
    else if (forgot && forgotten > 0)
        m_log.line("forgot " + std::to_string(forgotten) + " tokens seen over " +
                   std::to_string(m_config.tokenRetentionDays) + " days ago or past the newest " +
                   std::to_string(kTokenLimit));
}

std::string ScoreService::movedLine(const std::string& change) const
{
    return "error: the database " + m_config.databasePath + " " + change +
           " while the service ran; submissions are refused with 503 until the file its path names is open";
}

std::string ScoreService::lostLine(const char* what, const std::string& path, const std::string& change) const
{
    return std::string("error: the ") + what + " " + path + " " + change +
           " while the service ran; submissions are refused with 503 until the journal the service holds is "
           "written into the database and the database is opened again";
}

// Called again at each look until the journal is emptied. The notice is logged on the first call
// only, and a failure only when its reason differs from the last, so retrying every second does
// not fill the log.
bool ScoreService::releaseDatabase(const std::string& noticed)
{
    if (!m_releasing)
        m_log.line(noticed);
    m_releasing = true;
    std::string error;
    const bool released = m_database.checkpointAndClose(error);
    logNotices(m_database, m_log);
    if (!released) {
        if (error != m_releaseFailure)
            m_log.line("error: cannot empty the journal of the database " + m_config.databasePath +
                       " yet: " + error + "; trying again");
        m_releaseFailure = error;
        return false;
    }
    m_releasing = false;
    m_releaseFailure.clear();
    return true;
}

// Tried again at each look while the store is closed. Success needs the file open and every
// configured table read again, since the new file may hold other scores.
bool ScoreService::reopenDatabase()
{
    const std::string& path = m_config.databasePath;
    std::string error;
    FileMark named;
    if (!FileMark::of(path, named)) {
        error = std::string("no file is there: ") + std::strerror(errno);
    } else if (named == m_refusedFile) {
        // The same file was already found damaged and reported, so it is not opened and checked
        // again every second.
        return false;
    } else {
        const bool reopened = m_database.reopen(error);
        logNotices(m_database, m_log);
        for (const std::string& game : m_config.games) {
            for (const ModeRule& mode : m_config.modes) {
                // The first failure fills error, which keeps the remaining tables from being read
                // and the cause from being overwritten.
                if (reopened && error.empty() && !refreshTable(game, mode.name, error))
                    error = "cannot read the table " + game + "/" + mode.name + ": " + error;
            }
        }
        if (reopened && error.empty()) {
            m_reopenFailure.clear();
            m_refusedFile = {};
            m_damageReported = false;
            m_log.line("reopened the database " + path + ": " + m_database.openingNote() +
                       "; submissions are taken again");
            return true;
        }
        // Closed even when only a table read failed, so that databaseReady finds no open store and
        // comes back here at the next look.
        m_database.close();
    }
    if (m_database.damaged()) {
        m_refusedFile = named;
        error += damageAdvice(path);
    }
    if (error != m_reopenFailure)
        m_log.line("error: cannot open the database " + path + " again: " + error +
                   "; submissions are refused with 503");
    m_reopenFailure = error;
    return false;
}

void ScoreService::reportDamage(const std::string& change)
{
    // The flag is cleared by a successful reopen, so damage found later in another file is
    // reported again.
    if (m_damageReported)
        return;
    m_damageReported = true;
    const std::string& path = m_config.databasePath;
    m_log.line("error: the database " + path + " " + change +
               "; submissions are refused with 503 until another file is put at its path or the service is "
               "restarted on a sound one" + damageAdvice(path));
}

// True means that submissions may be stored now. A damaged file is left as it is and refused; in
// the other cases the journal is written out and the store closed before the path is opened again.
// If that fails, the next look starts over.
bool ScoreService::settleDatabase(ScoreDatabase::FileState state, const std::string& change)
{
    switch (state) {
    case ScoreDatabase::FileState::InPlace: return true;
    case ScoreDatabase::FileState::Damaged: reportDamage(change); return false;
    case ScoreDatabase::FileState::Moved:
        if (!releaseDatabase(movedLine(change)))
            return false;
        break;
    case ScoreDatabase::FileState::JournalLost:
        if (!releaseDatabase(lostLine("journal", m_database.journalPath(), change)))
            return false;
        break;
    case ScoreDatabase::FileState::IndexLost:
        if (!releaseDatabase(lostLine("index", m_database.indexPath(), change)))
            return false;
        break;
    }
    return reopenDatabase();
}

bool ScoreService::databaseReady()
{
    if (!m_database.isOpen())
        return reopenDatabase();
    std::string change;
    const ScoreDatabase::FileState state = m_database.fileState(change);
    return settleDatabase(state, change);
}

// A batch in the journal held stands once that is written into the file the path names; one stored into a
// moved file does not.
bool ScoreService::batchStands()
{
    std::string change;
    const ScoreDatabase::FileState state = m_database.fileState(change);
    // The file is settled even when it was moved, so that the next batch can find the new one
    // open. The state is the one seen before settling: a successful reopen does not make a batch
    // stored in the old file count.
    return settleDatabase(state, change) && state != ScoreDatabase::FileState::Moved;
}

// The first loop runs in the calling thread and the others in threads of their own, so this
// returns only after all of them have ended.
bool ScoreService::run()
{
    std::vector<std::thread> others;
    for (size_t i = 1; i < m_loops.size(); ++i)
        others.emplace_back([loop = m_loops[i].get()] { loop->run(); });
    m_loops.front()->run();
    for (std::thread& other : others)
        other.join();
    // The loops have ended and queue nothing more, so the writer can empty the queue and stop.
    // After the join this thread may use the database itself.
    stopWriter();
    reportRefusals(Clock::now(), true);
    // A last attempt to write the held journal into the file, as no later look will come.
    if (m_database.holdsLostJournal() && !databaseReady()) {
        m_log.line("error: stopped with the journal the service holds not written into the database " +
                   m_config.databasePath + " (" + m_releaseFailure +
                   "): the scores stored since its last checkpoint are lost; the file is left as that checkpoint "
                   "wrote it");
        return false;
    }
    m_log.line("stopped");
    return true;
}

void ScoreService::stopWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        // Set under the mutex the writer waits with, so that the change cannot fall between its
        // check of the condition and its sleep and go unnoticed. A second call, from the
        // destructor after run, finds nothing to join.
        m_writerStop = true;
    }
    m_jobsReady.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void ScoreService::writerLoop()
{
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock<std::mutex> lock(m_jobsMutex);
            // Wakes for a job, for the stop or after a second without either; the last is what
            // makes an idle service notice a replaced file.
            m_jobsReady.wait_for(lock, kDatabaseLookInterval, [this] { return m_writerStop || !m_jobs.empty(); });
            // The stop is obeyed only with an empty queue, so every submission already queued is
            // handled first.
            if (m_jobs.empty() && m_writerStop)
                return;
            if (m_jobs.empty()) {
                // The look may read and write files; with the mutex held, loops queuing
                // submissions would wait for it.
                lock.unlock();
                databaseReady();
                continue;
            }
            while (!m_jobs.empty() && jobs.size() < kBatchLimit) {
                jobs.push_back(std::move(m_jobs.front()));
                m_jobs.pop_front();
            }
        }
        if (m_beforeStore)
            m_beforeStore();
        const bool ready = databaseReady();
        if (ready && std::chrono::steady_clock::now() - m_tokensForgotten >= kTokenSweepInterval)
            forgetOldTokens();
        std::vector<Submission> batch;
        batch.reserve(jobs.size());
        for (const Job& job : jobs)
            batch.push_back(job.submission);
        if (ready && m_beforeCommit)
            m_beforeCommit();
        const SubmitOutcome notInPlace{503, 0, "the scores cannot be stored now"};
        // Outcomes are matched by position: outcome i belongs to batch entry i and job i, also
        // when the whole batch is refused without being tried.
        std::vector<SubmitOutcome> outcomes =
            ready ? m_database.submit(batch) : std::vector<SubmitOutcome>(batch.size(), notInPlace);
        // Stored into a file that the path stopped naming meanwhile, or into one found damaged (by a
        // statement, or written by another program since the look before the batch), the batch is not
        // acknowledged.
        bool stands = ready && batchStands();
        // A set, so that ten scores for one table cause it to be read once. It stays empty when
        // the batch does not stand.
        std::set<std::pair<std::string, std::string>> changed;
        for (size_t i = 0; stands && i < jobs.size(); ++i) {
            if (outcomes[i].status == 200)
                changed.insert({batch[i].game, batch[i].mode});
            else if (outcomes[i].status == 500)
                m_log.line("store failed for " + batch[i].game + "/" + batch[i].mode + " \"" + batch[i].name +
                           "\": " + outcomes[i].reason);
        }
        // The tables are rebuilt before a reply is posted, so a player's reply, and a fetch sent
        // after it, shows the stored score.
        for (const auto& [game, mode] : changed) {
            std::string error;
            if (!refreshTable(game, mode, error) && !m_database.damaged())
                m_log.line("cannot read the table " + game + "/" + mode + " after storing: " + error);
        }
        // A table the refresh found damaged: the batch went into a damaged file.
        if (stands && m_database.damaged())
            stands = batchStands();
        // Every outcome is replaced, including those the store accepted, because clients must not
        // be told that a score is kept when its file no longer counts.
        if (ready && !stands)
            outcomes.assign(batch.size(), notInPlace);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const SubmitOutcome& o = outcomes[i];
            std::string bytes;
            std::string result = o.reason;
            if (o.status == 200) {
                const std::shared_ptr<const Table> table = findTable(batch[i].game, batch[i].mode);
                // The rank goes in as the row to highlight; with rank 0 the reply has no highlight
                // element and the log text names no rank.
                bytes = tableReply(table ? table->entries : std::string(), o.rank, jobs[i].keep);
                result += o.rank > 0 ? ", rank " + std::to_string(o.rank) : "";
            } else {
                bytes = refusalReply({o.status, o.reason}, jobs[i].keep);
            }
            // The connection's own number travels with the descriptor, since the system gives a
            // closed descriptor's number to a later connection.
            jobs[i].loop->post({jobs[i].connection, jobs[i].fd, o.status, std::move(bytes), std::move(result)});
        }
    }
}

} // namespace scoreserver
