/*
 * Serves HTTP on one thread: the constructor binds a port, listens and starts serve, which takes
 * one connection at a time and has handle read the head, record it, ask the responder and send the
 * answer. The loops wait in short polls and look at the stopping flag in between, which is how
 * stop gets the thread to end. The recorded heads are shared with the test's threads under a
 * mutex.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace test {

namespace {

// Bounds each poll, so a thread waiting for a connection or for bytes sees a stop within about 20
// ms.
constexpr int kPollMilliseconds = 20;
constexpr int kHeadTimeoutMilliseconds = 5000;

int bindLoopback(uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

bool waitReadable(int fd, int milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes, so the loop goes on from there. Without
        // MSG_NOSIGNAL, a client that hung up would raise SIGPIPE, which by default ends the
        // process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Responder responder) : m_responder(std::move(responder))
{
    m_listener = bindLoopback(&m_port);
    // Listening begins before the constructor returns, so a client may connect at once and wait in
    // the backlog.
    if (::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        throw std::runtime_error("listen failed");
    }
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

void LoopbackHttpServer::stop()
{
    m_stopping.store(true);
    // Joined before the listener is closed, because serve polls it until its loop ends. A second
    // call, as from the destructor after an explicit stop, finds nothing left to do.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

std::string LoopbackHttpServer::reply(int status, const std::string& body, const std::string& extraHeaders)
{
    // The blank line follows extraHeaders directly, so each extra header must bring its own line
    // end, as in "X-Test: 1\r\n".
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

uint16_t LoopbackHttpServer::refusedPort()
{
    uint16_t port = 0;
    // Bound but never listening, then closed: a connect is refused as long as nothing else takes
    // the port.
    const int fd = bindLoopback(&port);
    ::close(fd);
    return port;
}

std::string LoopbackHttpServer::url(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::vector<std::string> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(size_t count, int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts requests since the server started, including those before this call; gives false on a
    // timeout.
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                               [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::serve()
{
    while (!stopping()) {
        if (!waitReadable(m_listener, kPollMilliseconds))
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::handle(int connection)
{
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeadTimeoutMilliseconds);
    // Searches all bytes so far, so a blank line split between two reads is found. On the deadline
    // or a stop, the partial head is still recorded and answered.
    while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           !stopping()) {
        if (!waitReadable(connection, kPollMilliseconds))
            continue;
        char buffer[1024];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A client that hangs up before its head is complete is neither recorded nor answered.
        if (n <= 0)
            return;
        head.append(buffer, size_t(n));
    }
    {
        // Recorded before the answer is sent, so a client that has its reply finds its request in
        // the list. The lock is released before the responder runs.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(head);
    }
    m_received.notify_all();
    const Reply answer = m_responder(head);
    if (answer.dripMilliseconds > 0) {
        const size_t headEnd = answer.bytes.find("\r\n\r\n");
        // The 4 is the length of the blank line's marker: found at 60, it sends 64 bytes at once
        // and drips from byte 64. Without a marker everything drips.
        const size_t whole = headEnd == std::string::npos ? 0 : headEnd + 4;
        sendAll(connection, answer.bytes.substr(0, whole));
        for (size_t i = whole; i < answer.bytes.size() && !stopping(); ++i) {
            sendAll(connection, answer.bytes.substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.dripMilliseconds));
        }
    } else {
        sendAll(connection, answer.bytes);
    }
    // Reads only to notice the client hanging up and drops what it sends; until then, or a stop,
    // no other connection is accepted.
    while (answer.holdOpen && !stopping()) {
        if (!waitReadable(connection, kPollMilliseconds))
            continue;
        char buffer[256];
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

} // namespace test
