/*
 * Sends usage events to a loopback server and compares the request lines that arrive there. A test
 * makes a reporter from the session, a base address and a game name, calls send and then waits for
 * the server, because send only starts the work and its true says nothing about delivery. TearDown
 * waits for the background work to end while the server and the app, both members of the fixture,
 * still exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/Thread.h"
#include "engine/platform/UsageReporter.h"
#include "engine/platform/WinInetHttpRequest.h"
#include "support/FakeApp.h"
#include "support/LoopbackHttpServer.h"

namespace {

using test::LoopbackHttpServer;

constexpr int kWaitMilliseconds = 5000;

class UsageReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The asterisk turns proxies off for every host; a proxy set in the environment would
        // otherwise receive the loopback requests. Both spellings are set because programs differ
        // in which one they read.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
    }
    void TearDown() override { EXPECT_TRUE(engine::stopBackgroundWork(kWaitMilliseconds)); }

    // Cuts the head before its first line end; without one, find gives npos and substr returns the
    // whole text.
    std::string requestLine(const std::string& head) { return head.substr(0, head.find("\r\n")); }

    test::FakeApp app;
    LoopbackHttpServer server{[](const std::string&) {
        return LoopbackHttpServer::Reply{LoopbackHttpServer::reply(200, "unread reply"), false};
    }};
};

TEST_F(UsageReporterTest, SendsTheEventAsAGetRequest)
{
    engine::Ref<engine::UsageReporter> reporter =
        new engine::UsageReporter(engine::httpSession(), server.url("/report"), "G");
    EXPECT_TRUE(reporter->send("NORMAL", 3, 125, "Terminate", "V", 0, ""));
    ASSERT_TRUE(server.waitForRequests(1, kWaitMilliseconds));
    EXPECT_EQ(requestLine(server.requests()[0]),
              "GET /report?mode=NORMAL&level=3&time=125&reason=Terminate&appDataInt=0&appDataString=&game=G"
              "&version=V HTTP/1.1");
}

TEST_F(UsageReporterTest, PercentEncodesEveryValue)
{
    engine::Ref<engine::UsageReporter> reporter =
        new engine::UsageReporter(engine::httpSession(), server.url("/report"), "WZLD game");
    EXPECT_TRUE(reporter->send("NOT SET", -1, 0, "a&b=c", "0.1.0 beta", 7, "x#y?z/\xE9"));
    ASSERT_TRUE(server.waitForRequests(1, kWaitMilliseconds));
    // A blank becomes %20 and not a plus sign, and the byte E9 goes out as %E9. The reason a&b=c
    // becomes a%26b%3Dc, so its & and = cannot start another parameter.
    EXPECT_EQ(requestLine(server.requests()[0]),
              "GET /report?mode=NOT%20SET&level=-1&time=0&reason=a%26b%3Dc&appDataInt=7"
              "&appDataString=x%23y%3Fz%2F%E9&game=WZLD%20game&version=0.1.0%20beta HTTP/1.1");
}

TEST_F(UsageReporterTest, OverlappingSendsEachKeepTheirOwnValues)
{
    engine::Ref<engine::UsageReporter> reporter =
        new engine::UsageReporter(engine::httpSession(), server.url("/r"), "G");
    EXPECT_TRUE(reporter->send("NORMAL", 1, 10, "First", "V", 0, ""));
    EXPECT_TRUE(reporter->send("RETRO", 2, 20, "Second", "V", 0, ""));
    ASSERT_TRUE(server.waitForRequests(2, kWaitMilliseconds));
    // Waiting for the end of all work before the requests are copied lets a surplus request show
    // up in the counts.
    ASSERT_TRUE(engine::stopBackgroundWork(kWaitMilliseconds));
    const auto requests = server.requests();
    int first = 0;
    int second = 0;
    for (const std::string& head : requests) {
        // Each comparison adds 0 or 1. The text searched for spans all of one send's leading
        // values, so a request that mixed the two sends would count for neither, and the order of
        // arrival does not matter.
        first += head.find("mode=NORMAL&level=1&time=10&reason=First") != std::string::npos;
        second += head.find("mode=RETRO&level=2&time=20&reason=Second") != std::string::npos;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(UsageReporterTest, UnreachableAddressIsNotReported)
{
    const std::string base = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::refusedPort()) + "/r";
    engine::Ref<engine::UsageReporter> reporter = new engine::UsageReporter(engine::httpSession(), base, "G");
    // The send is accepted although nothing listens at the port; the connection fails later in the
    // background, and that failure must leave no log line.
    EXPECT_TRUE(reporter->send("NORMAL", 1, 1, "Terminate", "V", 0, ""));
    ASSERT_TRUE(engine::stopBackgroundWork(kWaitMilliseconds));
    EXPECT_TRUE(app.logLines.empty());
}

} // namespace
