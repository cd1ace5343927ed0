// The score service against many requests and many slow clients: what one peer may cost in requests and in
// log, and that a fresh client is served while other peers hold slow connections.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScoreServiceSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bytes of the log's lines that name the address.
size_t logBytesOf(const std::string& log, const std::string& address)
{
    size_t bytes = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        bytes += line.find(address) != std::string::npos ? line.size() + 1 : 0;
    return bytes;
}

// Replies on a connection until the service closes it.
int repliesUntilClosed(int fd)
{
    int replies = 0;
    std::string pending;
    while (test::httpStatus(test::readReply(fd, pending, test::kEventLimitMilliseconds)) != 0)
        ++replies;
    return replies;
}

// One peer, four connections at a time, each sending 100 refused submissions at once, twenty times over:
// each connection is closed after a few refusals, and the log holds a few lines of the peer and one sum.
TEST(Crowd, APipelinedFloodOfRefusalsCostsTheLogAFewLines)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.peerRequestsPerMinute = 60.0;
    config.peerRequestBurst = 60;
    const std::string refused = test::submitLine("game=WZLD&mode=S&name=A&score=x&s=1");
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += refused;
    int mostReplies = 0;
    int replies = 0;
    {
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << running.error();
        for (int round = 0; round < 20; ++round) {
            std::vector<int> flood;
            for (int i = 0; i < 4; ++i) {
                flood.push_back(test::connectFrom(running.port(), "127.0.0.2"));
                ::send(flood.back(), hundred.data(), hundred.size(), MSG_NOSIGNAL);
            }
            for (const int fd : flood) {
                const int n = repliesUntilClosed(fd);
                mostReplies = std::max(mostReplies, n);
                replies += n;
                ::close(fd);
            }
        }
        EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"), "127.0.0.3")), 200);
    }
    EXPECT_LE(mostReplies, config.refusalsPerConnection);
    EXPECT_GT(replies, 60);
    const std::string log = test::readFile(config.logPath);
    EXPECT_NE(log.find("127.0.0.2: "), std::string::npos) << log;
    EXPECT_NE(log.find(" more refused requests in "), std::string::npos) << log;
    EXPECT_NE(log.find(" x 403"), std::string::npos) << log;
    EXPECT_NE(log.find(" x 429"), std::string::npos) << log;
    EXPECT_LE(logBytesOf(log, "127.0.0.2"), 2048u) << log;
}

// Past its burst a peer's request is refused and its connection closed; another peer is still served.
TEST(Crowd, APeerPastItsRequestsIsRefusedAndClosed)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.peerRequestsPerMinute = 1.0;
    config.peerRequestBurst = 5;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    const int fd = test::connectFrom(running.port(), "127.0.0.2");
    ASSERT_GE(fd, 0);
    std::string pending;
    for (int i = 0; i < 5; ++i) {
        const std::string fetch = test::fetchLine("S");
        ::send(fd, fetch.data(), fetch.size(), MSG_NOSIGNAL);
        EXPECT_EQ(test::httpStatus(test::readReply(fd, pending)), 200) << i;
    }
    const std::string fetch = test::fetchLine("S");
    ::send(fd, fetch.data(), fetch.size(), MSG_NOSIGNAL);
    const std::string refused = test::readReply(fd, pending);
    EXPECT_EQ(test::httpStatus(refused), 429);
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    EXPECT_TRUE(test::closedWithin(fd, 2000));
    ::close(fd);
    EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"), "127.0.0.2")), 429);
    EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"), "127.0.0.3")), 200);
}

// Eight peers each hold their eight connections with a head that never ends, one byte every 100 ms, and
// connect again when cut: more than the service holds. A fresh client from another address is served.
TEST(Crowd, ManySlowPeersDoNotKeepAFreshClientOut)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = 48;
    config.peerConnections = 8;
    config.requestTimeoutMilliseconds = 20000;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    const int port = running.port();
    std::vector<int> slow(64, -1);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done.load()) {
            for (size_t i = 0; i < slow.size(); ++i) {
                if (slow[i] >= 0 && ::send(slow[i], "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                    ::close(slow[i]);
                    slow[i] = -1;
                }
                char bytes[512];
                if (slow[i] >= 0 && ::recv(slow[i], bytes, sizeof bytes, MSG_DONTWAIT) >= 0) {
                    ::close(slow[i]);
                    slow[i] = -1;
                }
                if (slow[i] < 0)
                    slow[i] = test::connectFrom(port, "127.0.0." + std::to_string(2 + i / 8));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (const int fd : slow)
            ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int served = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        served += test::httpStatus(test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 3000)) == 200 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    done.store(true);
    trickle.join();
    EXPECT_EQ(served, 5);
}

// Past three quarters of the connections a head that does not end is cut long before the request time (until
// the service is below three quarters again).
TEST(Crowd, AFullerServiceGivesHeadsLessTime)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = 8;
    config.peerConnections = 8;
    config.requestTimeoutMilliseconds = 30000;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    std::vector<int> slow;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(test::connectFrom(running.port(), "127.0.0.2"));
        ::send(slow.back(), "GET /glo", 8, MSG_NOSIGNAL);
    }
    int cut = 0;
    std::vector<bool> done(slow.size(), false);
    const auto until = Clock::now() + std::chrono::seconds(6);
    while (cut == 0 && Clock::now() < until) {
        for (size_t i = 0; i < slow.size(); ++i) {
            std::string pending;
            if (!done[i] && test::httpStatus(test::readReply(slow[i], pending, 50)) == 408) {
                done[i] = true;
                ++cut;
            }
        }
    }
    EXPECT_GE(cut, 1);
    for (const int fd : slow)
        ::close(fd);
}

} // namespace
