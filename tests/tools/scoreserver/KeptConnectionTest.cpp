// Connections the score service keeps open between requests: when it keeps them, how long and for how many
// requests, requests sent ahead of their turn, and idle connections giving way when the service is full.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScoreServiceSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

bool keptOpen(const std::string& reply)
{
    return reply.find("\r\nConnection: keep-alive\r\n") != std::string::npos;
}

void sendAll(int fd, const std::string& bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

struct KeepCase {
    const char* name;
    std::string request;
    int status;
    bool kept;
};

// Each request opens a connection; a kept one must answer a second request, any other must be closed.
TEST(KeptConnection, TheServiceKeepsAConnectionOnlyWhenTheClientMayUseItAgain)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    const std::string fetch = "GET /globalhs.jsp?game=WZLD&mode=S ";
    const std::vector<KeepCase> cases{
        {"HTTP/1.1", test::fetchLine("S"), 200, true},
        {"HTTP/1.1, close", fetch + "HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, false},
        {"HTTP/1.1, close among tokens", fetch + "HTTP/1.1\r\nHost: x\r\nconnection:  Keep-Alive, CLOSE \r\n\r\n", 200, false},
        {"HTTP/1.0", fetch + "HTTP/1.0\r\n\r\n", 200, false},
        {"HTTP/1.0, keep-alive", fetch + "HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, true},
        {"a body announced", fetch + "HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n", 200, false},
        {"a chunked body announced", fetch + "HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 200, false},
        {"an empty body", fetch + "HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 200, true},
        {"a malformed request line", "GET /globalhs.jsp HTTP/2\r\n\r\n", 400, false},
        {"a refused submission", test::submitLine("game=WZLD&mode=S&name=A&score=x&s=1"), 403, true},
    };
    for (const KeepCase& c : cases) {
        const int fd = test::connectFrom(running.port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        sendAll(fd, c.request);
        std::string pending;
        const std::string reply = test::readReply(fd, pending);
        EXPECT_EQ(test::httpStatus(reply), c.status) << c.name;
        EXPECT_EQ(keptOpen(reply), c.kept) << c.name;
        EXPECT_EQ(reply.find("\r\nConnection: close\r\n") != std::string::npos, !c.kept) << c.name;
        if (c.kept) {
            sendAll(fd, test::fetchLine("S"));
            EXPECT_EQ(test::httpStatus(test::readReply(fd, pending)), 200) << c.name;
        } else {
            EXPECT_TRUE(test::closedWithin(fd, 2000)) << c.name;
        }
        ::close(fd);
    }
}

// The reply's head alone, as a client of a HEAD request reads it; what came after it stays in pending.
std::string readHeadOnly(int fd, std::string& pending)
{
    std::string bytes;
    char buffer[4096];
    size_t end = std::string::npos;
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return bytes;
        bytes.append(buffer, size_t(n));
    }
    pending = bytes.substr(end + 4);
    return bytes.substr(0, end + 4);
}

// A reply to HEAD has no body, or a client that uses the connection again reads that body as its next
// reply; every 405 names the method that is answered.
TEST(KeptConnection, AHeadRequestIsAnsweredWithoutABodyAndTheConnectionServesTheNextRequest)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    for (const char* path : {"/globalhs.jsp?game=WZLD&mode=S", "/addglobalhs.jsp?game=WZLD", "/nowhere"}) {
        const int fd = test::connectFrom(running.port(), "127.0.0.1");
        ASSERT_GE(fd, 0);
        sendAll(fd, std::string("HEAD ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string pending;
        const std::string head = readHeadOnly(fd, pending);
        EXPECT_EQ(test::httpStatus(head), 405) << path << "\n" << head;
        EXPECT_NE(head.find("\r\nAllow: GET\r\n"), std::string::npos) << path << "\n" << head;
        EXPECT_TRUE(keptOpen(head)) << path;
        EXPECT_EQ(head.find("Content-Length"), std::string::npos) << path << "\n" << head;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char extra[64];
        EXPECT_EQ(::recv(fd, extra, sizeof extra, MSG_DONTWAIT), -1) << path << ": bytes after the head";
        EXPECT_EQ(pending, "") << path;
        sendAll(fd, test::fetchLine("S"));
        const std::string reply = test::readReply(fd, pending);
        EXPECT_EQ(test::httpStatus(reply), 200) << path << "\n" << reply.substr(0, 200);
        ::close(fd);
    }
    const std::string post = test::rawExchange(
        running.port(), "POST /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(test::httpStatus(post), 405);
    EXPECT_NE(post.find("\r\nAllow: GET\r\n"), std::string::npos) << post;
    EXPECT_EQ(test::httpBody(post), "only GET is answered\n");
}

// Requests sent before the previous reply came are answered in their order, on the one connection.
TEST(KeptConnection, RequestsSentAheadAreAnsweredInOrder)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    const int fd = test::connectFrom(running.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    sendAll(fd, test::submitLine(test::submitQuery("Ann", 700, 2, "R")) + test::fetchLine("S") +
                    "GET /globalhs.jsp?game=WZLD&mode=R HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string pending;
    const std::string submitted = test::readReply(fd, pending);
    const std::string normal = test::readReply(fd, pending);
    const std::string retro = test::readReply(fd, pending);
    EXPECT_EQ(test::httpStatus(submitted), 200);
    EXPECT_EQ(test::rowsOf(submitted), (std::vector<test::Row>{{"Ann", 700, 2}}));
    EXPECT_EQ(test::httpStatus(normal), 200);
    EXPECT_TRUE(test::rowsOf(normal).empty());
    EXPECT_EQ(test::rowsOf(retro), (std::vector<test::Row>{{"Ann", 700, 2}}));
    EXPECT_FALSE(keptOpen(retro));
    EXPECT_TRUE(test::closedWithin(fd, 2000));
    ::close(fd);
}

TEST(KeptConnection, AnIdleConnectionIsClosedAfterItsTimeoutAndAfterItsLastRequest)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.idleTimeoutMilliseconds = 300;
    config.requestsPerConnection = 3;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    const int port = running.port();

    // Within the idle time a further request is answered; the third request is the last.
    const int fd = test::connectFrom(port, "127.0.0.1");
    ASSERT_GE(fd, 0);
    std::string pending;
    for (int i = 1; i <= 3; ++i) {
        if (i == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sendAll(fd, test::fetchLine("S"));
        const std::string reply = test::readReply(fd, pending);
        EXPECT_EQ(test::httpStatus(reply), 200) << i;
        EXPECT_EQ(keptOpen(reply), i < 3) << i;
    }
    EXPECT_TRUE(test::closedWithin(fd, 2000));
    ::close(fd);

    const int idle = test::connectFrom(port, "127.0.0.1");
    ASSERT_GE(idle, 0);
    sendAll(idle, test::fetchLine("S"));
    EXPECT_TRUE(keptOpen(test::readReply(idle, pending)));
    const auto answered = Clock::now();
    EXPECT_TRUE(test::closedWithin(idle, 3000)) << "an idle connection was held past its timeout";
    EXPECT_GE(Clock::now() - answered, std::chrono::milliseconds(250));
    ::close(idle);
}

// A further request's head has its own time from its first byte, however long the connection was idle.
TEST(KeptConnection, AFurtherRequestIsTimedFromItsFirstByte)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.requestTimeoutMilliseconds = 200;
    config.idleTimeoutMilliseconds = 2000;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    const int fd = test::connectFrom(running.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    std::string pending;
    sendAll(fd, test::fetchLine("S"));
    EXPECT_TRUE(keptOpen(test::readReply(fd, pending)));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::string request = test::fetchLine("S");
    sendAll(fd, request.substr(0, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    sendAll(fd, request.substr(10));
    EXPECT_EQ(test::httpStatus(test::readReply(fd, pending)), 200);
    ::close(fd);
}

// A service of four connections at most, with the loops.
scoreserver::ServiceConfig fourConnections(const test::TempFolder& folder, int32_t loops)
{
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = 4;
    config.eventLoops = loops;
    return config;
}

// Connections that the service keeps open after a fetch each.
std::vector<int> keptConnections(int port, int count)
{
    std::vector<int> kept;
    std::string pending;
    for (int i = 0; i < count; ++i) {
        kept.push_back(test::connectFrom(port, "127.0.0.1"));
        sendAll(kept.back(), test::fetchLine("S"));
        EXPECT_TRUE(keptOpen(test::readReply(kept.back(), pending)));
    }
    return kept;
}

// Waits until the process holds at most (or at least) the descriptors: each connection of a service run inside
// the test is two, its client's and the service's, so this is the event of the service closing (or taking)
// connections. A service that closes one too many ends the wait at once.
bool descriptorsFallTo(size_t count)
{
    return test::waitUntil([count] { return test::openDescriptors(::getpid()) <= count; });
}

bool descriptorsRiseTo(size_t count)
{
    return test::waitUntil([count] { return test::openDescriptors(::getpid()) >= count; });
}

// A full service of kept connections takes a newcomer by closing an idle one.
void expectANewcomerClosesAnIdleOne(int port, int32_t loops)
{
    const std::vector<int> held = keptConnections(port, 4);
    EXPECT_EQ(test::statusOf(port, test::fetchLine("S")), 200) << loops;
    int closed = 0;
    for (const int fd : held) {
        closed += test::closedWithin(fd, 100) ? 1 : 0;
        ::close(fd);
    }
    EXPECT_GE(closed, 1) << loops << ": the newcomer was taken past the limit";
}

// Connections held idle between requests do not keep a new client out of a full service; connections in
// the middle of a request head are not closed for it.
TEST(KeptConnection, IdleConnectionsGiveWayWhenTheServiceIsFull)
{
    for (const int32_t loops : {1, 4}) {
        test::TempFolder folder;
        test::RunningService running(fourConnections(folder, loops));
        ASSERT_TRUE(running.started()) << running.error();
        const int port = running.port();
        const size_t unconnected = test::openDescriptors(::getpid());

        expectANewcomerClosesAnIdleOne(port, loops);
        ASSERT_TRUE(descriptorsFallTo(unconnected)) << loops << ": the service still counts closed connections";

        std::vector<int> reading;
        for (int i = 0; i < 4; ++i) {
            reading.push_back(test::connectFrom(port, "127.0.0.1"));
            sendAll(reading.back(), "GET /glo");
        }
        ASSERT_TRUE(descriptorsRiseTo(unconnected + 2 * reading.size())) << loops;
        EXPECT_EQ(test::httpStatus(test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 2000)), 503) << loops;
        for (const int fd : reading)
            ::close(fd);
    }
}

// A connection that drained after its last reply and closed counts as draining no more, nor counts twice
// when the send of its last reply had to wait for its client: else a full service would take newcomers past
// its limit instead of closing an idle connection for them.
TEST(KeptConnection, ConnectionsThatDrainedAndClosedCountAgainstTheLimitNoMore)
{
    for (const bool sendWaits : {false, true}) {
        for (const int32_t loops : {1, 4}) {
            SCOPED_TRACE(std::string(sendWaits ? "a send that waits" : "a send at once") + ", " +
                         std::to_string(loops) + " loops");
            test::TempFolder folder;
            test::RunningService running(fourConnections(folder, loops));
            ASSERT_TRUE(running.started()) << running.error();
            const int port = running.port();
            const size_t unconnected = test::openDescriptors(::getpid());
            // The first send of each last reply waits, as for a client that does not read at once.
            auto waiting = std::make_shared<std::atomic<bool>>(false);
            running.service().setSendWaits([waiting] { return waiting->exchange(false); });

            std::string pending;
            for (int i = 0; i < 3; ++i) {
                const int fd = test::connectFrom(port, "127.0.0.1");
                *waiting = sendWaits;
                sendAll(fd, "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
                EXPECT_EQ(test::httpStatus(test::readReply(fd, pending)), 200);
                EXPECT_FALSE(waiting->load()) << "the reply was sent without asking";
                ::close(fd);
            }
            ASSERT_TRUE(descriptorsFallTo(unconnected)) << "the drained connections were not closed";
            expectANewcomerClosesAnIdleOne(port, loops);
        }
    }
}

struct DrainingMoment {
    const char* name;
    // Sets the hook in which a newcomer connects.
    void (scoreserver::ScoreService::*setHook)(std::function<void()>);
    // The client closes its end as soon as it has read its last reply, and the service closes the drained
    // connection; else the client keeps its end open and the service drains it.
    bool clientCloses;
};

// A connection draining after its last reply closes by itself: below the limit, a newcomer beside it closes
// no kept connection, whose client may be sending on it just then; not even one taken in another loop as soon
// as the last reply has been sent, as a client that connects again at once may be, nor one taken while the
// drained connection is being closed.
TEST(KeptConnection, AConnectionDrainingAfterItsLastReplyDoesNotCountAgainstTheLimit)
{
    const std::vector<DrainingMoment> moments{
        {"as soon as the last reply is sent", &scoreserver::ScoreService::setAfterLastReply, false},
        {"as the drained connection is closed", &scoreserver::ScoreService::setWhenDrainingCloses, true},
    };
    for (const DrainingMoment& moment : moments) {
        for (const int32_t loops : {1, 4}) {
            SCOPED_TRACE(std::string(moment.name) + ", " + std::to_string(loops) + " loops");
            test::TempFolder folder;
            test::RunningService running(fourConnections(folder, loops));
            ASSERT_TRUE(running.started()) << running.error();
            const int port = running.port();

            const size_t unconnected = test::openDescriptors(::getpid());
            const std::vector<int> kept = keptConnections(port, 3);
            std::string pending;
            // The loop in the hook waits there while another takes a newcomer (which it may answer only once
            // the loop goes on: the wait is short).
            struct Early {
                std::atomic<bool> armed;
                std::atomic<bool> gone;
            };
            auto early = std::make_shared<Early>();
            early->armed = loops > 1;
            early->gone = loops == 1;
            (running.service().*moment.setHook)([port, early] {
                if (!early->armed.exchange(false))
                    return;
                test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 1000);
                early->gone = true;
            });
            const int last = test::connectFrom(port, "127.0.0.1");
            sendAll(last, "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            EXPECT_EQ(test::httpStatus(test::readReply(last, pending)), 200);
            if (moment.clientCloses)
                ::close(last);
            ASSERT_TRUE(test::waitUntil([early] { return early->gone.load(); }));
            const size_t lastHeld = moment.clientCloses ? 0 : 2;
            ASSERT_TRUE(descriptorsFallTo(unconnected + 2 * kept.size() + lastHeld)) << "the early newcomer stays";
            EXPECT_EQ(test::statusOf(port, test::fetchLine("S")), 200);
            for (const int fd : kept) {
                sendAll(fd, test::fetchLine("S"));
                EXPECT_EQ(test::httpStatus(test::readReply(fd, pending)), 200) << "a kept connection was closed";
                ::close(fd);
            }
            if (!moment.clientCloses)
                ::close(last);
        }
    }
}

} // namespace
