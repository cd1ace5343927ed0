// The limits every request carries: the whole request's time and the size of its reply.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/InputStream.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/Thread.h"
#include "support/FakeApp.h"
#include "support/LoopbackHttpServer.h"
#include "support/CaseName.h"

namespace {

using test::LoopbackHttpServer;

// Reads the reply to its end; the bytes read before a failure stay in body, the failure's errno in error.
void readAll(engine::InputStream& stream, std::string& body, int32_t& error)
{
    char buffer[4096];
    try {
        for (;;) {
            const int32_t n = stream.read(buffer, sizeof buffer);
            // Zero is the normal end; error then keeps the value the caller gave it.
            if (n <= 0)
                return;
            body.append(buffer, size_t(n));
        }
    } catch (const engine::IOException& e) {
        error = e.errorCode();
    }
}

class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both spellings are set, so the loopback server is reached directly whichever one is
        // looked up.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
    }
    // Runs before the fixture's members are destroyed, so background work ends while app still
    // exists.
    void TearDown() override { EXPECT_TRUE(engine::stopBackgroundWork(5000)); }

    test::FakeApp app;
};

TEST_F(HttpLimitsTest, EveryRequestStartsWithTwentySecondsAndOneMebibyte)
{
    // Only the limits are read. The request is never opened, so nothing has to listen at this
    // address.
    engine::Ref<engine::HttpRequest> http(app.createHttpRequest("http://127.0.0.1:1/"));
    EXPECT_EQ(http->getTimeLimit(), 20000);
    EXPECT_EQ(http->getSizeLimit(), 1 << 20);
}

// A body size, and whether a body of that size must arrive whole under the default limit.
struct SizeCase {
    size_t bodyBytes;
    bool whole;
};

class HttpSizeLimitTest : public HttpLimitsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(HttpSizeLimitTest, AReplyPastTheDefaultCapFailsTheRead)
{
    const std::string large(GetParam().bodyBytes, 'q');
    LoopbackHttpServer server([&](const std::string&) {
        return LoopbackHttpServer::Reply{LoopbackHttpServer::reply(200, large), false};
    });
    engine::Ref<engine::HttpRequest> http(app.createHttpRequest(server.url("/big")));
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    int32_t error = 0;
    readAll(*stream, body, error);
    if (GetParam().whole) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(body.size(), large.size());
    } else {
        // Going over the limit is an error from the read, not a quiet end, so a cut reply cannot
        // pass for a whole one.
        EXPECT_EQ(error, EFBIG);
        // Bytes read before the failure may be kept, but never more than the limit.
        EXPECT_LE(body.size(), size_t(1 << 20));
    }
}

// The limit itself is still allowed: 1048576 bytes pass and 1048577 fail. The size goes into the
// name, as in Bytes1048576.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpSizeLimitTest,
                         ::testing::Values(SizeCase{1 << 20, true}, SizeCase{(1 << 20) + 1, false},
                                           SizeCase{3 << 20, false}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
        return "Bytes" + std::to_string(info.param.bodyBytes);
    });

struct SlowCase {
    const char* name;
    LoopbackHttpServer::Reply reply;
};

class HttpTimeLimitTest : public HttpLimitsTest, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(HttpTimeLimitTest, AReplyThatNeverEndsTimesOut)
{
    LoopbackHttpServer server([](const std::string&) { return GetParam().reply; });
    engine::Ref<engine::HttpRequest> http(app.createHttpRequest(server.url("/slow")));
    // 400 milliseconds replace the default 20 seconds to keep the test short; the size limit stays
    // at its default, far above these 100-byte replies.
    http->setLimits(400, 1 << 20);
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    int32_t error = 0;
    readAll(*stream, body, error);
    EXPECT_EQ(error, ETIMEDOUT);
    // What came before the timeout is still delivered. Only the start is compared, since the
    // drip-fed reply may have brought some of its d's too.
    EXPECT_EQ(body.substr(0, 3), "abc");
    server.stop();
}

// The first reply stops after 3 of its 100 bytes. The second is complete, 3 + 97 = 100 bytes, but
// comes slowly, so the limit has to cover the whole request and not just the silence between
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpTimeLimitTest,
    ::testing::Values(
        SlowCase{"heldOpen", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true, 0}},
        SlowCase{"dripFed", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc" + std::string(97, 'd'), false, 50}}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

} // namespace
