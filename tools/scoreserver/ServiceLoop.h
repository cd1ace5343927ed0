#pragma once
// One event loop of the score service on its own thread: it takes connections from the shared listening
// sockets (the kernel wakes one loop per connection), reads request heads against their deadline, answers
// fetches and refusals at once, hands submissions to the service's writer and sends the writer's answers.
// A connection the client keeps open waits idle for its next request; requests sent ahead of their turn
// are answered in order.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scoreserver {

class ScoreService;

class ServiceLoop {
public:
    using Clock = std::chrono::steady_clock;

    // A submission's answer, from the writer.
    struct Answer {
        uint64_t connection;
        int fd;
        int status;
        std::string reply;
        std::string result;
    };

    ServiceLoop(ScoreService& service, bool first);
    ~ServiceLoop();
    ServiceLoop(const ServiceLoop&) = delete;
    ServiceLoop& operator=(const ServiceLoop&) = delete;

    bool open(std::string& error);
    // Answers until the service stops; then answers what it holds, for at most two seconds.
    void run();
    // Both may be called from any thread; wake also from a signal handler.
    void post(Answer answer);
    void wake();
    // Called by another loop when the service is full: this loop keeps one of its idle connections for a
    // newcomer that loop hands it. False when it holds none that is not kept for another.
    bool keepIdleForNewcomer();
    // A connection accepted by a full loop that found no room, counted for its peer and the service: this
    // loop makes room for it by closing an idle connection or a slow request head, and then takes it, or
    // refuses it.
    struct Newcomer {
        int fd;
        std::string peer;
        std::string shown;
        // Handed for an idle connection kept by keepIdleForNewcomer.
        bool keptIdle = false;
    };
    void hand(Newcomer newcomer);
    size_t held() const { return m_held.load(); }

private:
    // Idle: kept open after a reply, no byte of the next request yet.
    enum class Phase { Reading, Idle, Processing, Writing, Draining };

    struct Connection {
        uint64_t id = 0;
        int fd = -1;
        std::string peer;
        std::string shown;
        Phase phase = Phase::Reading;
        // The events epoll reports for it; 0 while it is not watched.
        uint32_t watched = 0;
        // The current reply leaves the connection open for another request.
        bool keep = false;
        // The current request is a HEAD: its reply goes without its body.
        bool head = false;
        // Counted among the draining connections: from before the send that may end its last reply to its
        // close, but for the time its reply waits for the client to take more.
        bool draining = false;
        int32_t answered = 0;
        int32_t refusedInARow = 0;
        std::string in;
        std::shared_ptr<const std::string> out;
        size_t sent = 0;
        // From accept or the end of the previous reply: the idle time counts from here.
        Clock::time_point ready;
        // From accept or the first byte of a further request: the head's deadline and the time a log line
        // shows count from here.
        Clock::time_point started;
        Clock::time_point deadline;
        std::string what;
    };

    void watchListeners();
    // Stops taking connections from the listening sockets: for a while when the descriptors ran out, or while
    // the service holds all the connections it may (with those it is making room for) until one is closed.
    void pauseListeners(bool forRoom);
    void resumeListeners();
    void acceptFrom(int listener);
    // Closes a connection here so that the newcomer's peer may have its place; false when none may go.
    bool makeRoom(const std::string& newcomer);
    void refuseConnection(int fd, const char* reason);
    void onEvent(int fd, uint32_t events);
    void serve(int fd);
    bool takeHead(Connection& c);
    bool receive(Connection& c);
    void dispatch(Connection& c, std::string_view head);
    void reply(Connection& c, int status, std::shared_ptr<const std::string> bytes, const std::string& result);
    void reply(Connection& c, int status, std::string bytes, const std::string& result);
    void flush(Connection& c);
    // Sends what is left of the reply, as send(2) does.
    ssize_t sendSome(Connection& c);
    void countDraining(Connection& c, bool draining);
    void becomeIdle(Connection& c);
    void drain(Connection& c);
    void close(Connection& c);
    void watch(Connection& c, uint32_t events);
    void unwatch(Connection& c);
    void takeAnswers();
    void evictIdle(size_t count);
    bool evictSlowHead(const std::string& newcomer);
    Connection& admit(Newcomer newcomer);
    void refuseAdmitted(const Newcomer& newcomer);
    void sweep(Clock::time_point now);
    void beginStopping();
    // Answers a connection whose request head has not come (or not wholly) that the service is stopping.
    void answerStopping(Connection& c);
    // A connection that came during the stop, counted with the refused ones.
    void refuseStopping(Connection& c);

    ScoreService& m_service;
    const bool m_first;
    int m_epoll = -1;
    int m_wake = -1;
    std::unordered_map<int, Connection> m_connections;
    uint64_t m_nextId = 0;
    bool m_listenersPaused = false;
    bool m_pausedForRoom = false;
    Clock::time_point m_listenersPausedUntil;
    Clock::time_point m_lastPeerSweep;
    std::mutex m_answersMutex;
    std::vector<Answer> m_answers;
    std::atomic<size_t> m_idle{0};
    std::atomic<size_t> m_keptIdle{0};
    std::atomic<size_t> m_held{0};
    std::vector<Newcomer> m_handed;
};

} // namespace scoreserver
