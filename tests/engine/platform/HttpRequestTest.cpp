/*
 * Runs HttpRequest against a small HTTP server on the loopback address. A test gives the server a
 * canned reply or a function that picks one, opens the request directly or by asking for its
 * stream, and reads until a read returns 0 or throws IOException. Later tests do the same inside a
 * job on a background thread and look at the outcome it leaves. The fixture stops background work
 * after each test, while the fake application is still alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/InputStream.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/Runnable.h"
#include "engine/platform/Thread.h"
#include "support/FakeApp.h"
#include "support/LoopbackHttpServer.h"
#include "support/CaseName.h"

namespace {

using test::LoopbackHttpServer;

// An upper bound for stopBackgroundWork, not a fixed delay.
constexpr int32_t kJoinBound = 5000;
constexpr int kWaitMilliseconds = 5000;

// The lambda keeps its own copy of the reply, because the caller's string is usually a temporary
// that is gone when the server calls.
LoopbackHttpServer::Responder answer(const std::string& reply)
{
    return [reply](const std::string&) { return LoopbackHttpServer::Reply{reply, false}; };
}

// Returns what each read returned, including the final 0, and appends the bytes to body. The chunk
// must not exceed the 64 bytes of the buffer.
std::vector<int32_t> readSizes(engine::InputStream& stream, int32_t chunk, std::string& body)
{
    std::vector<int32_t> sizes;
    char buffer[64];
    // The cap keeps a stream that never reports its end from hanging the test.
    for (int i = 0; i < 100; ++i) {
        const int32_t n = stream.read(buffer, chunk);
        sizes.push_back(n);
        if (n <= 0)
            break;
        body.append(buffer, size_t(n));
    }
    return sizes;
}

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests never go through a proxy, whatever the environment says.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
    }
    void TearDown() override { EXPECT_TRUE(engine::stopBackgroundWork(kJoinBound)); }

    engine::Ref<engine::HttpRequest> request(const std::string& url)
    {
        return engine::Ref<engine::HttpRequest>(app.createHttpRequest(url));
    }

    test::FakeApp app;
};

TEST_F(HttpRequestTest, ReadsTheReplyInPiecesOfTheBufferSize)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, "0123456789")));
    auto http = request(server.url("/scores"));
    EXPECT_TRUE(http->allowsCache());
    ASSERT_TRUE(http->open());
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    // Ten bytes in pieces of four: 4, 4 and the remaining 2, then 0 for the end.
    EXPECT_EQ(readSizes(*stream, 4, body), (std::vector<int32_t>{4, 4, 2, 0}));
    EXPECT_EQ(body, "0123456789");
    EXPECT_TRUE(stream->close());
}

TEST_F(HttpRequestTest, SendsTheUserAgentAndNoCacheHeadersOnlyWhenCachingIsOff)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, "ok")));
    auto cached = request(server.url("/list?game=WZLD&count=10"));
    ASSERT_TRUE(cached->open());
    auto fresh = request(server.url("/list"));
    // Set before open, because the headers go out with the request.
    fresh->setAllowCache(false);
    EXPECT_FALSE(fresh->allowsCache());
    ASSERT_TRUE(fresh->open());

    // The server records requests on its own side, so both must have arrived before the list is
    // indexed. The cached request was opened first and is number 0.
    ASSERT_TRUE(server.waitForRequests(2, kWaitMilliseconds));
    const std::vector<std::string> requests = server.requests();
    // Searching backwards from position 0 can only match at the start, so this checks the whole
    // request line.
    EXPECT_EQ(requests[0].rfind("GET /list?game=WZLD&count=10 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: Tarvex Game\r\n"), std::string::npos);
    EXPECT_EQ(requests[0].find("no-cache"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nUser-Agent: Tarvex Game\r\n"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nPragma: no-cache\r\n"), std::string::npos);
}

TEST_F(HttpRequestTest, OpensOnceAndReturnsTheSameStream)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, "abc")));
    auto http = request(server.url("/"));
    // Asking for the stream opens the request when open has not been called.
    engine::InputStream* first = http->getResponseStream();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(http->getResponseStream(), first);
    // A request opens once: a further open returns false and sends nothing, although the stream
    // stays usable.
    EXPECT_FALSE(http->open());
    ASSERT_TRUE(server.waitForRequests(1, kWaitMilliseconds));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpRequestTest, RefusedConnectionFailsTheOpenWithALogLine)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::refusedPort()) + "/x";
    auto http = request(url);
    EXPECT_FALSE(http->open());
    EXPECT_EQ(http->getResponseStream(), nullptr);
    ASSERT_FALSE(app.logLines.empty());
    // Only the text up to the colon is compared; the reason after it depends on the system.
    EXPECT_EQ(app.logLines[0].rfind("Failed to open URL [" + url + "] : ", 0), 0u) << app.logLines[0];
    EXPECT_EQ(app.logLines[0].back(), '\n');
}

struct StatusCase {
    std::string reply;
    bool opens;
};

// GoogleTest calls this to print a case. Only the status line is shown; a reply without a carriage
// return is printed whole, so the empty one gives just the two quotes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << '"' << c.reply.substr(0, c.reply.find('\r')) << '"';
}

class HttpStatusTest : public HttpRequestTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatusTest, OnlyA2xxReplyOpens)
{
    LoopbackHttpServer server(answer(GetParam().reply));
    auto http = request(server.url("/"));
    EXPECT_EQ(http->open(), GetParam().opens);
    // Each failed open leaves the log line and a successful one does not, so the two results are
    // opposites.
    EXPECT_EQ(app.logContains("Failed to open URL"), !GetParam().opens);
}

// The server gives the same answer for every path, so following the 302 to /elsewhere only meets
// another 302 and never a 2xx reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpStatusTest,
    ::testing::Values(StatusCase{LoopbackHttpServer::reply(200, "x"), true},
                      StatusCase{LoopbackHttpServer::reply(204, ""), true},
                      StatusCase{LoopbackHttpServer::reply(404, "missing"), false},
                      StatusCase{LoopbackHttpServer::reply(500, "broken"), false},
                      StatusCase{LoopbackHttpServer::reply(302, "", "Location: /elsewhere\r\n") , false},
                      StatusCase{"this is not HTTP\r\n\r\n", false}, StatusCase{"", false}),
    test::PrintedCaseName());

TEST_F(HttpRequestTest, FollowsRedirects)
{
    LoopbackHttpServer server([](const std::string& head) {
        // The space after /old ends the path, so the request for /new falls through to the 200
        // reply.
        if (head.rfind("GET /old ", 0) == 0)
            return LoopbackHttpServer::Reply{LoopbackHttpServer::reply(301, "", "Location: /new\r\n"), false};
        return LoopbackHttpServer::Reply{LoopbackHttpServer::reply(200, "moved"), false};
    });
    auto http = request(server.url("/old"));
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    readSizes(*stream, 64, body);
    EXPECT_EQ(body, "moved");
}

TEST_F(HttpRequestTest, LargeReplyArrivesWholeWhileTheReaderLagsBehind)
{
    // Exactly one mebibyte, the most that the default size limit lets through.
    std::string large(1 << 20, '\0');
    // The letters alone would repeat every 26 bytes; adding i / 4096 shifts them by one in each
    // block, so swapped or lost blocks show. At i = 4096 the sum is 28673, which leaves 21 and
    // gives 'v' instead of 'u'.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char('a' + (i * 7 + i / 4096) % 26);
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, large)));
    auto http = request(server.url("/big"));
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    std::vector<char> buffer(3000);
    // Full reads of 3000 bytes need 350 rounds, so 1000 leaves room for short ones and still ends
    // the loop if the stream does not.
    for (int i = 0; i < 1000; ++i) {
        const int32_t n = stream->read(buffer.data(), int32_t(buffer.size()));
        if (n == 0)
            break;
        body.append(buffer.data(), size_t(n));
        // A short sleep on every fiftieth read lets the sender get ahead of the reader.
        if (i % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(body.size(), large.size());
    // Compared as a bool, so that a mismatch does not print both large strings.
    EXPECT_TRUE(body == large);
}

TEST_F(HttpRequestTest, ReplyCutShortThrowsOnTheRead)
{
    // The header promises 10 bytes but only 4 follow before the connection closes.
    LoopbackHttpServer server(answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n0123"));
    auto http = request(server.url("/"));
    engine::InputStream* stream = http->getResponseStream();
    ASSERT_NE(stream, nullptr);
    std::string body;
    char buffer[16];
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i) {
                // The missing bytes must show as an exception. If the stream reported a plain end,
                // n would be 0, the loop would run out and EXPECT_THROW would fail.
                const int32_t n = stream->read(buffer, sizeof buffer);
                body.append(buffer, size_t(n));
            }
        },
        engine::IOException);
    EXPECT_EQ(body, "0123");
}

TEST_F(HttpRequestTest, StreamKeepsReadingAfterItsRequestIsGone)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, "still here")));
    engine::Ref<engine::InputStream> stream;
    {
        // The request is released at the end of this block. The reference in stream must be enough
        // to keep the rest of the reply readable.
        auto http = request(server.url("/"));
        stream = http->getResponseStream();
    }
    ASSERT_TRUE(stream);
    std::string body;
    readSizes(*stream, 3, body);
    EXPECT_EQ(body, "still here");
}

// The job of a background download: open, read to the end, record the outcome.
class DownloadJob : public engine::Object, public engine::Runnable {
public:
    explicit DownloadJob(engine::HttpRequest* request) : m_request(request) {}

    // Leaves how it ended in outcome: 1 if the open failed, 2 if the reply was read to its end, 3
    // if a read threw, 4 if 1000 reads did not reach the end.
    int32_t run() override
    {
        if (!m_request->open())
            return outcome = 1;
        engine::InputStream* stream = m_request->getResponseStream();
        char buffer[4];
        try {
            for (int i = 0; i < 1000; ++i) {
                const int32_t n = stream->read(buffer, sizeof buffer);
                if (n == 0)
                    return outcome = 2;
                body.append(buffer, size_t(n));
                bytesRead += n;
            }
        } catch (const engine::IOException& e) {
            errorCode = e.errorCode();
            return outcome = 3;
        }
        return outcome = 4;
    }

    // Holds the request for as long as the job lives, since the creator keeps no reference of its
    // own.
    engine::Ref<engine::HttpRequest> m_request;
    // The numbers are atomic because a test may read them while the job runs.
    std::atomic<int> outcome{0};
    std::atomic<int> bytesRead{0};
    std::atomic<int> errorCode{0};
    // Not atomic, so it may be read only after stopBackgroundWork has returned true.
    std::string body;
};

TEST_F(HttpRequestTest, DownloadJobRunsToItsEndAfterTheCallerLetGo)
{
    LoopbackHttpServer server(answer(LoopbackHttpServer::reply(200, "<highscores/>")));
    // This reference keeps the job readable after its thread is finished.
    engine::Ref<DownloadJob> watcher = new DownloadJob(app.createHttpRequest(server.url("/list")));
    {
        // The only reference to the thread held here goes at the end of the block, and the
        // download must carry on without it.
        engine::Ref<engine::Thread> thread = app.createThread(watcher.get());
        ASSERT_TRUE(thread->start());
    }
    ASSERT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(watcher->outcome, 2);
    EXPECT_EQ(watcher->body, "<highscores/>");
}

TEST_F(HttpRequestTest, FailedOpenOnTheJobThreadIsLogged)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::refusedPort()) + "/";
    engine::Ref<DownloadJob> job = new DownloadJob(app.createHttpRequest(url));
    engine::Ref<engine::Thread> thread = app.createThread(job.get());
    ASSERT_TRUE(thread->start());
    // The job must be over before its outcome and the log lines written on its thread are looked
    // at.
    ASSERT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(job->outcome, 1);
    EXPECT_TRUE(app.logContains("Failed to open URL [" + url + "] : "));
}

TEST_F(HttpRequestTest, StalledDownloadIsAbortedAtShutDownWithinTheBound)
{
    LoopbackHttpServer server([](const std::string&) {
        // Sends 3 of the promised 100 bytes and then holds the connection open, so the job's next
        // read has to wait.
        return LoopbackHttpServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true};
    });
    engine::Ref<DownloadJob> job = new DownloadJob(app.createHttpRequest(server.url("/slow")));
    engine::Ref<engine::Thread> thread = app.createThread(job.get());
    ASSERT_TRUE(thread->start());
    // Waits up to 500 * 10 ms = 5 seconds for the first 3 bytes. The abort then meets a download
    // in progress and not one still opening.
    for (int i = 0; i < 500 && job->bytesRead < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(job->bytesRead, 3);
    // Two seconds is far below the default request limit of 20, so the request's own timeout
    // cannot be what ends the read; ECANCELED below confirms it.
    EXPECT_TRUE(engine::stopBackgroundWork(2000));
    EXPECT_EQ(job->outcome, 3);
    EXPECT_EQ(job->errorCode, ECANCELED);
}

} // namespace
