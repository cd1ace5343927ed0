#pragma once
// The score service: listening sockets shared by a few event loops (ServiceLoop), which read request heads
// and send replies, and one writer thread that stores submissions in batches. A submission is acknowledged
// only once it is in the file the database path names: when the path comes to name another file or none,
// submissions are refused (503) until the file the path names is open; a damaged file (found at start, by a
// statement, or written by another program) refuses them until another file is put at the path or the service
// is restarted on a sound one; when the journal beside the file is removed or replaced, submissions are
// refused until the journal held is emptied into the file and the file opened again. Fetches are answered from
// the tables as the last commit left them, so they never wait on a submission's sync. The limits keep any client from holding the service: a deadline from
// accept (or from its first byte on a kept connection) for the request head and another from a ready reply
// for reading it (the service's own time storing a submission counts for neither), a cap on connections in
// all and per peer, and a per-peer rate of submissions. A connection is kept open for further requests when
// the client asks for it, for a while and for a number of requests; when the service is full, idle kept
// connections are closed to make room, then the request heads a peer holding more connections than the
// newcomer's has waited on longest. One log line per answered request and per failure; past the first few of
// an interval, a peer's refusals are counted and summed up once a minute.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DatabaseLock.h"
#include "PeerLimits.h"
#include "RefusalDigest.h"
#include "ScoreDatabase.h"
#include "ScoreRequest.h"
#include "ServiceConfig.h"

namespace scoreserver {

class ServiceLog;
class ServiceLoop;

class ScoreService {
public:
    ScoreService(const ServiceConfig& config, ServiceLog& log);
    ~ScoreService();
    ScoreService(const ScoreService&) = delete;
    ScoreService& operator=(const ScoreService&) = delete;

    // Takes the database's lock (refused while another service holds it), opens the store, reads its tables
    // and binds the listening sockets; false with the reason in error.
    bool start(std::string& error);
    // The start was refused because the database file is damaged.
    bool databaseDamaged() const { return m_database.damaged(); }
    // The addresses listened on ("127.0.0.1:8642", "[::1]:8642") and their port.
    const std::vector<std::string>& addresses() const { return m_addresses; }
    uint16_t port() const { return m_port; }

    // Answers requests until stop(); then answers the submissions it holds and, with 503, the request heads
    // still coming (for at most two seconds), stores every submission it took and returns; false, with an
    // error line, when a lost journal's pages could not be written into the file and are lost with the stop.
    bool run();
    // Both may be called from any thread and from a signal handler.
    void stop();
    void reopenLog();

    // Connections a full service holds past --max-connections while it makes room for them (closing an idle
    // or a slow one, in another loop): past that, newcomers wait in the kernel's queue.
    static constexpr size_t kRoomMaking = 64;
    // The most descriptors the service holds with the configuration and its listening sockets: the
    // connections with those, each loop's epoll, wake and a connection it has just accepted, the
    // listeners, the database with its journal and index, the log with the new one while it is reopened,
    // stdin, stdout and stderr, and a few that start opens and closes again.
    static size_t descriptorsNeeded(const ServiceConfig& config, size_t listeners);

    // Run in the writer before each batch: the first before the database file is looked at (tests hold a
    // submission there), the second between that look and the batch's commit (tests change the file there).
    void setBeforeStore(std::function<void()> hook) { m_beforeStore = std::move(hook); }
    void setBeforeCommit(std::function<void()> hook) { m_beforeCommit = std::move(hook); }
    // Run in a loop once a connection's last reply is sent, before it drains (tests connect a newcomer there).
    void setAfterLastReply(std::function<void()> hook) { m_afterLastReply = std::move(hook); }
    // Run in a loop as a connection counted as draining is closed, before it stops counting (tests connect a
    // newcomer there).
    void setWhenDrainingCloses(std::function<void()> hook) { m_whenDrainingCloses = std::move(hook); }
    // Asked in a loop before each send of a reply: true makes the send wait as a full socket buffer does
    // (tests have a client take a reply late).
    void setSendWaits(std::function<bool()> waits) { m_sendWaits = std::move(waits); }

private:
    friend class ServiceLoop;
    using Clock = PeerLimits::Clock;

    struct Table {
        std::string entries;
        // The whole reply to a fetch, for a connection that closes after it and for one kept open.
        std::string fetchReply;
        std::string fetchReplyKept;
        size_t rows = 0;
    };

    struct Job {
        ServiceLoop* loop;
        uint64_t connection;
        int fd;
        bool keep;
        Submission submission;
    };

    bool fitDescriptorLimit(std::string& error);
    // A connection's descriptor is closed: it stops counting as open, and as draining when it was, at once,
    // and a loop that waits for room takes connections again.
    void connectionClosed(bool draining);
    // The open connections of the counts, and of those the ones that count against --max-connections (and
    // make room by closing idle ones): all but those draining, so that a crowd of clients reconnecting after
    // their last reply does not close kept connections below the limit. The descriptors they hold count for
    // the pause at the limit and kRoomMaking all the same.
    static size_t openConnections(uint64_t counts);
    static size_t countedConnections(uint64_t counts);
    bool listen(std::string& error);
    bool refreshTable(const std::string& game, const std::string& mode, std::string& error);
    std::shared_ptr<const Table> findTable(const std::string& game, const std::string& mode);
    void queue(Job job);
    // Another loop than the one given that keeps one of its idle connections for a newcomer the asking loop
    // hands it; null when none has one.
    ServiceLoop* loopKeepingIdleFor(const ServiceLoop* asking);
    // The other loop holding most connections; null when none holds any.
    ServiceLoop* fullestLoopBut(const ServiceLoop* asking);
    // Writes what was counted (once a minute, at once when final).
    void reportRefusals(Clock::time_point now, bool final = false);
    void forgetOldTokens();
    // In the writer: whether submissions may be stored, the store open at the file its path names and not
    // damaged; a store whose file was replaced or deleted, or whose journal or index was, is closed (its
    // journal written into the file first), and the file the path names now is opened when there is one.
    bool databaseReady();
    // After a batch is stored: whether its outcomes stand, the file still in place and sound, or its lost
    // journal or index written into it and the file opened again; otherwise the file is dealt with as
    // databaseReady does.
    bool batchStands();
    // databaseReady's dealing with the open file as found.
    bool settleDatabase(ScoreDatabase::FileState state, const std::string& change);
    // Logs once that the open file is damaged and submissions are refused.
    void reportDamage(const std::string& change);
    // Empties the journal held into the file and closes it, the first time with the error line that says
    // why; false while it cannot be done yet.
    bool releaseDatabase(const std::string& noticed);
    // The line for a file its path no longer names, and for a journal or an index its name no longer names.
    std::string movedLine(const std::string& change) const;
    std::string lostLine(const char* what, const std::string& path, const std::string& change) const;
    bool reopenDatabase();
    void writerLoop();
    void stopWriter();

    ServiceConfig m_config;
    ServiceLog& m_log;
    // Declared before the database, so that it is let go only once the database is closed.
    DatabaseLock m_databaseLock;
    ScoreDatabase m_database;
    std::function<void()> m_beforeStore;
    std::function<void()> m_beforeCommit;
    std::function<void()> m_afterLastReply;
    std::function<void()> m_whenDrainingCloses;
    std::function<bool()> m_sendWaits;

    std::vector<int> m_listeners;
    std::vector<std::string> m_addresses;
    uint16_t m_port = 0;
    std::vector<std::unique_ptr<ServiceLoop>> m_loops;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_reopenLog{false};

    std::mutex m_peersMutex;
    PeerLimits m_peers;
    // Connections held, from the peer's check after accept to their close, counted by every loop, and of
    // those the ones draining after their last reply, which close by themselves within a second. One word
    // holds both, the draining ones in its high half, so that a connection stops counting as draining and as
    // open at once and a loop reads both as of one moment: with two counts, a reader could see a connection
    // between its two decrements as held. The descriptor limit keeps each far below 2^32.
    static constexpr uint64_t kOneOpen = 1;
    static constexpr uint64_t kOneDraining = uint64_t(1) << 32;
    std::atomic<uint64_t> m_connectionCounts{0};
    std::atomic<size_t> m_loopsPausedForRoom{0};
    std::atomic<uint64_t> m_refusedFull{0};
    std::atomic<uint64_t> m_refusedPeer{0};
    std::atomic<uint64_t> m_acceptFailures{0};
    std::atomic<uint64_t> m_evictedHeads{0};
    Clock::time_point m_lastRefusalReport;
    RefusalDigest m_refusals;

    std::mutex m_tablesMutex;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const Table>> m_tables;

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::deque<Job> m_jobs;
    bool m_writerStop = false;
    std::chrono::steady_clock::time_point m_tokensForgotten;
    bool m_releasing = false;
    bool m_damageReported = false;
    std::string m_releaseFailure;
    std::string m_reopenFailure;
    // The file a reopen found damaged: it is not checked again until the path names another or it changes.
    FileMark m_refusedFile;
    std::thread m_writer;
};

} // namespace scoreserver
