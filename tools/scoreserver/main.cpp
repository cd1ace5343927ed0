// scoreserver --db FILE [--listen ADDR:PORT] [--token-key KEY]: our score service. It listens on
// 127.0.0.1:8642 unless told otherwise (port 0 picks a free port), names the address it listens on in its
// first line of output, and answers one request per connection. Heads are limited to 8 KiB and a
// connection that sends nothing for 5 s is cut. SIGINT and SIGTERM end it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ScoreDatabase.h"
#include "ScoreRequest.h"
#include "game/app/ScoreToken.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kIdleLimit = std::chrono::seconds(5);
constexpr size_t kMaxConnections = 64;
constexpr int kPollMilliseconds = 200;

volatile sig_atomic_t g_stop = 0;

void onStopSignal(int)
{
    g_stop = 1;
}

struct Connection {
    int fd;
    std::string head;
    Clock::time_point lastActivity;
};

int usage()
{
    std::fprintf(stderr, "usage: scoreserver --db FILE [--listen ADDR:PORT] [--token-key KEY]\n");
    return 2;
}

int listenOn(const std::string& address, uint16_t port, uint16_t& bound)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 32) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    bound = ntohs(where.sin_port);
    return fd;
}

// The reply goes out with a bound of its own, so a client that does not read cannot hold the service.
void sendReply(int fd, const std::string& reply)
{
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
}

// True when the connection is done with (answered, cut or closed by the client).
bool readFrom(Connection& connection, scoreserver::ScoreDatabase& database, const scoreserver::ServiceConfig& config)
{
    char buffer[2048];
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return true;
    connection.lastActivity = Clock::now();
    connection.head.append(buffer, size_t(n));
    const size_t end = connection.head.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (connection.head.size() < scoreserver::kMaxHeadBytes)
            return false;
        sendReply(connection.fd, scoreserver::headTooLargeReply());
        return true;
    }
    if (end + 4 > scoreserver::kMaxHeadBytes) {
        sendReply(connection.fd, scoreserver::headTooLargeReply());
        return true;
    }
    sendReply(connection.fd, scoreserver::answerRequest(connection.head.substr(0, end + 4), database, config));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dbPath;
    std::string listen = "127.0.0.1:8642";
    scoreserver::ServiceConfig config{game::kDefaultScoreTokenKey};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (option == "--db")
            dbPath = argv[++i];
        else if (option == "--listen")
            listen = argv[++i];
        else if (option == "--token-key")
            config.tokenKey = argv[++i];
        else
            return usage();
    }
    const size_t colon = listen.rfind(':');
    if (dbPath.empty() || colon == std::string::npos || config.tokenKey.empty())
        return usage();
    const std::string portText = listen.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0' || port < 0 || port > 65535)
        return usage();

    scoreserver::ScoreDatabase database;
    std::string error;
    if (!database.open(dbPath, error)) {
        std::fprintf(stderr, "scoreserver: cannot open %s: %s\n", dbPath.c_str(), error.c_str());
        return 1;
    }
    uint16_t bound = 0;
    const int listener = listenOn(listen.substr(0, colon), uint16_t(port), bound);
    if (listener < 0) {
        std::fprintf(stderr, "scoreserver: cannot listen on %s: %s\n", listen.c_str(), std::strerror(errno));
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = &onStopSignal;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    std::printf("scoreserver listening on %s:%u\n", listen.substr(0, colon).c_str(), unsigned(bound));
    std::fflush(stdout);

    std::vector<Connection> connections;
    while (!g_stop) {
        std::vector<pollfd> watched;
        watched.push_back({listener, POLLIN, 0});
        for (const Connection& c : connections)
            watched.push_back({c.fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), kPollMilliseconds) < 0 && errno != EINTR)
            break;
        const Clock::time_point now = Clock::now();
        std::vector<Connection> kept;
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            const bool readable = (watched[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            const bool done = readable ? readFrom(c, database, config) : now - c.lastActivity > kIdleLimit;
            if (done)
                ::close(c.fd);
            else
                kept.push_back(std::move(c));
        }
        connections = std::move(kept);
        if (watched[0].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && connections.size() < kMaxConnections)
                connections.push_back({fd, std::string(), now});
            else if (fd >= 0)
                ::close(fd);
        }
    }
    for (const Connection& c : connections)
        ::close(c.fd);
    ::close(listener);
    return 0;
}
