/*
 * Talks to a local port over plain IPv4 sockets: connectFrom opens one, readReply gathers bytes
 * until wholeReply finds a full head and body, and rawExchange joins the two for a single call. A
 * caller that keeps a connection open must pass the same pending string to each readReply, as it
 * carries the bytes already read past the last reply.
 */
#include "support/RawHttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace test {

int connectFrom(int port, const std::string& from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind takes the given address with whatever port the system picks.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The length of the first whole reply in the bytes, or 0 while it is not complete.
size_t wholeReply(const std::string& bytes)
{
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    size_t body = 0;
    // The 18 characters skipped are the line break, the header name, its colon and the space. A
    // missing header gives npos, which is not below end, so the body counts as 0.
    const size_t length = bytes.find("\r\nContent-Length: ");
    if (length < end)
        body = size_t(std::atol(bytes.c_str() + length + 18));
    // With the blank line found at 40 and a length of 5, the reply is whole at 49 bytes.
    return bytes.size() >= end + 4 + body ? end + 4 + body : 0;
}

} // namespace

std::string readReply(int fd, std::string& pending, int waitMilliseconds)
{
    std::string reply;
    reply.swap(pending);
    // The deadline is fixed once, so a service that trickles bytes cannot stretch the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    pollfd wait{fd, POLLIN, 0};
    char buffer[8192];
    while (wholeReply(reply) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    // After a timeout or a close the partial bytes are returned as they are and pending stays
    // empty.
    if (const size_t whole = wholeReply(reply)) {
        pending = reply.substr(whole);
        reply.resize(whole);
    }
    return reply;
}

bool closedWithin(int fd, int waitMilliseconds)
{
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    // A recv of 0 is an orderly close and a negative one an error such as a reset; a byte that
    // arrives gives 1 and so false.
    return ::poll(&wait, 1, waitMilliseconds) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

std::string rawExchange(int port, const std::string& bytes, const std::string& from, int waitMilliseconds)
{
    const int fd = connectFrom(port, from);
    if (fd < 0)
        return "";
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string pending;
    const std::string reply = readReply(fd, pending, waitMilliseconds);
    ::close(fd);
    return reply + pending;
}

int httpStatus(const std::string& reply)
{
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string httpBody(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

} // namespace test
