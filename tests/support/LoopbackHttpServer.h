#pragma once
// A tiny HTTP server on 127.0.0.1 with an ephemeral port, for tests: it answers each connection in turn with
// the reply its responder gives for the request head, and records every request head it received.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class LoopbackHttpServer {
public:
    struct Reply {
        std::string bytes;
        // Keep the connection open after the bytes, sending nothing more until the server stops.
        bool holdOpen = false;
        // After the head, send the bytes one at a time, this long apart (0: all at once).
        int dripMilliseconds = 0;
    };
    using Responder = std::function<Reply(const std::string& requestHead)>;

    explicit LoopbackHttpServer(Responder responder);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // A complete reply with Content-Length.
    static std::string reply(int status, const std::string& body, const std::string& extraHeaders = "");
    // A port on 127.0.0.1 that nobody listens on.
    static uint16_t refusedPort();

    uint16_t port() const { return m_port; }
    std::string url(const std::string& pathAndQuery) const;
    std::vector<std::string> requests() const;
    bool waitForRequests(size_t count, int timeoutMilliseconds) const;
    void stop();

private:
    void serve();
    void handle(int connection);
    bool stopping() const { return m_stopping.load(); }

    Responder m_responder;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace test
