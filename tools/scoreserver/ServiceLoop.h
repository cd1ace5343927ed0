#pragma once
// One event loop of the score service on its own thread: it takes connections from the shared listening
// sockets (the kernel wakes one loop per connection), reads request heads against their deadline, answers
// fetches and refusals at once, hands submissions to the service's writer and sends the writer's answers.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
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

private:
    enum class Phase { Reading, Processing, Writing, Draining };

    struct Connection {
        uint64_t id = 0;
        int fd = -1;
        std::string peer;
        std::string shown;
        Phase phase = Phase::Reading;
        bool watched = false;
        std::string in;
        std::string out;
        size_t sent = 0;
        Clock::time_point accepted;
        Clock::time_point deadline;
        std::string what;
    };

    void watchListeners();
    void acceptFrom(int listener);
    void refuseConnection(int fd, const char* reason);
    void onEvent(int fd, uint32_t events);
    void readHead(Connection& c);
    void dispatch(Connection& c);
    void reply(Connection& c, int status, const std::string& bytes, const std::string& result);
    void flush(Connection& c);
    void drain(Connection& c);
    void close(Connection& c);
    void watch(Connection& c, uint32_t events);
    void unwatch(Connection& c);
    void takeAnswers();
    void sweep(Clock::time_point now);
    void beginStopping();

    ScoreService& m_service;
    const bool m_first;
    int m_epoll = -1;
    int m_wake = -1;
    std::unordered_map<int, Connection> m_connections;
    uint64_t m_nextId = 0;
    bool m_listenersPaused = false;
    Clock::time_point m_listenersPausedUntil;
    Clock::time_point m_lastPeerSweep;
    std::mutex m_answersMutex;
    std::vector<Answer> m_answers;
};

} // namespace scoreserver
