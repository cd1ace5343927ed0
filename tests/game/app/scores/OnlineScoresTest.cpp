// Online tables against hostile replies from a loopback server and against our own score service, started
// here on a free port with a temporary database.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScoreTestSupport.h"
#include "game/app/scores/HighScoreList.h"
#include "game/app/scores/ScoreToken.h"
#include "support/LoopbackHttpServer.h"
#include "support/RawHttpClient.h"

// POSIX leaves this declaration to the program. ScoreServer copies the environment from it for its
// child.
extern char** environ;

using game::HighScoreEntry;
using game::HighScoreList;
using game::HighScoreStore;
using game::ListState;
using test::LoopbackHttpServer;

namespace {

// Does not open the store in SetUp(), because the address is only known once a test has started
// its server; pointAt() has to come before the first fetch.
class OnlineScores : public test::ScoreStoreTest {
protected:
    // The setting is written first, since the store reads it on opening.
    void pointAt(const std::string& base)
    {
        settingsKey()->setString("ScoreServiceURL", base);
        ASSERT_TRUE(openStore());
    }
    // The list hands out its general item type, so the cast is needed to reach the name. The index
    // has to be that of an existing entry.
    std::string entryName(const HighScoreList& list, int32_t i)
    {
        return dynamic_cast<HighScoreEntry*>(list.getEntry(i))->getName();
    }
};

// Builds a well-formed table with points falling from 1000. The padding lengthens each name and so
// lets a case reach a wanted size.
std::string rowsDocument(int32_t rows, size_t padding = 0)
{
    std::string body = "<highscores>";
    for (int32_t i = 0; i < rows; ++i)
        body += "<entry><name>n" + std::string(padding, 'p') + "</name><score>" + std::to_string(1000 - i) +
                "</score><level>1</level></entry>";
    return body + "</highscores>";
}

// A reply as raw text with its sending options, and the bounds for the rows kept. The bounds are a
// range because a broken transfer may end before or after a given row has been read.
struct HostileCase {
    const char* name;
    LoopbackHttpServer::Reply reply;
    int32_t minRows;
    int32_t maxRows;
    // What the log line "Score table S could not be read: " goes on with; null when not asked.
    const char* reason = nullptr;
};

class HostileReplies : public OnlineScores, public ::testing::WithParamInterface<HostileCase> {};

// Whatever goes wrong, the list must end in Error rather than stay in Loading, and rows read
// before the failure remain.
TEST_P(HostileReplies, EndInErrorWithTheRowsReadKept)
{
    const HostileCase& c = GetParam();
    LoopbackHttpServer server([&](const std::string&) { return c.reply; });
    pointAt(server.url("/"));
    // Shortened from the default so that the replies that never finish end after a second. The
    // store is a shared instance, so the default is put back at the end for the tests that follow.
    HighScoreStore::instance()->setRequestTimeLimit(1000);
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    // True means only that the request was started; the failure shows up later in the list's
    // state.
    ASSERT_TRUE(HighScoreStore::instance()->fetchOnline(*list));
    EXPECT_EQ(settled(*list), ListState::Error);
    EXPECT_GE(list->getCount(), c.minRows);
    EXPECT_LE(list->getCount(), c.maxRows);
    // A log line that breaks off after the colon would mean a failure without a stated reason.
    EXPECT_FALSE(app.logContains("could not be read: \n"));
    if (c.reason) {
        EXPECT_TRUE(app.logContains(std::string("Score table S could not be read: ") + c.reason));
    }
    HighScoreStore::instance()->setRequestTimeLimit(engine::HttpRequest::kDefaultTimeLimitMilliseconds);
    server.stop();
}

// The 500 reply contains three valid entries, yet no row may come from it: the status decides
// before the body is read. The huge reply has over 100 bytes in each of 20,000 entries, about two
// million against a limit of 1,048,576. The cut after 200 characters falls two short of the third
// entry's end, and the one after 140 comes just behind the second entry. Expected reasons end with
// a line break, so the whole message has to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileReplies,
    ::testing::Values(
        HostileCase{"status500WithHtml",
                    {LoopbackHttpServer::reply(500, "<html><body>" + rowsDocument(3) + "</body></html>"), false, 0},
                    0, 0},
        HostileCase{"status404", {LoopbackHttpServer::reply(404, "gone"), false, 0}, 0, 0},
        HostileCase{"garbage", {LoopbackHttpServer::reply(200, "\x01\x02\x03 <<<>>> &&&"), false, 0}, 0, 0},
        HostileCase{"notHttp", {"SSH-2.0-hello\r\n\r\n", false, 0}, 0, 0},
        HostileCase{"huge", {LoopbackHttpServer::reply(200, rowsDocument(20000, 40)), false, 0}, 1, 201,
                    "the reply is larger than 1048576 bytes\n"},
        HostileCase{"truncated",
                    {"HTTP/1.1 200 OK\r\nContent-Length: 9999\r\nConnection: close\r\n\r\n" + rowsDocument(5).substr(0, 200),
                     false, 0},
                    1, 5},
        HostileCase{"heldOpen",
                    {"HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\n" + rowsDocument(2).substr(0, 140), true, 0}, 1, 2,
                    "no whole reply within 1000 ms\n"},
        HostileCase{"dripFed",
                    {"HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\n" + rowsDocument(400), false, 2}, 0, 201}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing listening on the port there is no reply to read, so the list is empty and the log
// names the address instead of a parse error.
TEST_F(OnlineScores, RefusedConnectionEndsInErrorAndIsRetriedWhenShownEmpty)
{
    pointAt("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::refusedPort()) + "/");
    engine::Ref<HighScoreList> list(new HighScoreList("R", 201));
    HighScoreStore::instance()->fetchOnline(*list);
    EXPECT_EQ(settled(*list), ListState::Error);
    EXPECT_TRUE(list->isEmpty());
    EXPECT_TRUE(app.logContains("Failed to open URL [http://127.0.0.1:"));
}

// The server sends the start of a document and then holds the connection, so the download cannot
// finish by itself. Asking for the state must answer at once meanwhile, here for about 100 ms, and
// close() has to break the download off instead of waiting for the rest.
TEST_F(OnlineScores, StateAnswersDuringADownloadAndCloseReturnsMidDownload)
{
    LoopbackHttpServer server([](const std::string&) {
        return LoopbackHttpServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\n<highscores>", true, 0};
    });
    pointAt(server.url("/"));
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    HighScoreStore::instance()->fetchOnline(*list);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(list->getState(), ListState::Loading);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A second fetch while loading sends nothing.
    HighScoreStore::instance()->fetchOnline(*list);
    EXPECT_TRUE(HighScoreStore::instance()->close());
    // Closing settles the unfinished list as Error, so nobody is left waiting on a list in
    // Loading.
    EXPECT_EQ(list->getState(), ListState::Error);
    EXPECT_EQ(server.requests().size(), 1u);
    server.stop();
}

// A reply this small may be read completely before fetchOnline() returns. If Loading were set
// after that point, it would overwrite Ready and the list would never settle; the order shows only
// now and then, hence twenty rounds, each with a fresh list.
TEST_F(OnlineScores, AQuickWorkerKeepsItsResult)
{
    LoopbackHttpServer server([](const std::string&) {
        return LoopbackHttpServer::Reply{
            LoopbackHttpServer::reply(200, "<highscores><entry><name>Q</name><score>5</score></entry></highscores>"),
            false, 0};
    });
    pointAt(server.url("/"));
    for (int i = 0; i < 20; ++i) {
        engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
        HighScoreStore::instance()->fetchOnline(*list);
        ASSERT_EQ(settled(*list), ListState::Ready) << "attempt " << i;
        ASSERT_EQ(list->getCount(), 1);
    }
}

// Our score service as a child process on a free port of 127.0.0.1, its key from the environment.
class ScoreServer {
public:
    // Starts the program and waits until it prints the address it listens on. If any step fails
    // the port stays 0, which is why tests check port() before going on.
    ScoreServer(const std::string& database, const std::string& tokenKey)
    {
        // The service program is expected in the same directory as the running test binary,
        // whatever the working directory is.
        const std::string program =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scoreserver").string();
        int out[2];
        // Both ends close on exec, so the child keeps only the copy made as its standard output,
        // and reading ends when the child exits.
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // Port 0 lets the system choose a free one, so several servers can run side by side; the
        // number is then known only from the child's output. The request timeout of 2 seconds is
        // what the idle connection test relies on.
        std::vector<std::string> args{program, "--db", database, "--listen", "127.0.0.1:0", "--request-timeout", "2"};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which therefore must not change or go away
        // before the spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string key = "SCORESERVER_TOKEN_KEY=" + tokenKey;
        std::vector<char*> envp{key.data()};
        // An inherited key is left out, so the child finds exactly one entry with that name and it
        // is the test's.
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("SCORESERVER_TOKEN_KEY=", 0) != 0)
                envp.push_back(*e);
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        // Once the child runs, the parent also has to close its own writing end below; otherwise a
        // child that dies early would not show up as the end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        pollfd wait{out[0], POLLIN, 0};
        // However long a start under the sanitizers takes on a busy machine: only a hung start waits this long.
        while (m_pid > 0 && line.find('\n') == std::string::npos && ::poll(&wait, 1, 120000) > 0) {
            char c[64];
            // Zero bytes mean that the child has closed its output, usually by exiting, and there
            // is no line to wait for.
            const ssize_t n = ::read(out[0], c, sizeof c);
            if (n <= 0)
                break;
            line.append(c, size_t(n));
        }
        ::close(out[0]);
        const size_t colon = line.rfind(':');
        if (colon != std::string::npos)
            m_port = std::atoi(line.c_str() + colon + 1);
    }
    // Waiting for the exit matters as much as the signal: a later server may open the same
    // database file, and the child must not be left as a zombie. The test for a positive pid is
    // essential, since kill() with -1 would signal every process the user may reach.
    ~ScoreServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    // 0 when the service did not start.
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Runs the game's store against the real service. The token key is set before pointAt() opens the
// store and matches the key most tests give the server; the database lies in the test's own
// folder, so two servers started in one test share it.
class OwnService : public OnlineScores {
protected:
    void SetUp() override
    {
        OnlineScores::SetUp();
        settingsKey()->setString("ScoreTokenKey", "test-key");
    }
    std::string database() const { return folder.file("scores.db"); }

    // Submits and waits for the answer.
    ListState submit(HighScoreList& list, const std::string& name, int32_t points, int32_t level)
    {
        // The answer to a submission is the whole ranked table, which is loaded into the same
        // list, so no separate fetch is needed afterwards.
        engine::Ref<HighScoreEntry> entry(new HighScoreEntry(name, points, level));
        HighScoreStore::instance()->submitOnline(list, *entry);
        return settled(list);
    }
};

// Entries rank by points, and equal points by arrival: 900 first, then the two with 500 in the
// order sent. The third submission is therefore highlighted at index 2.
TEST_F(OwnService, SubmissionsComeBackRankedWithTheirNamesAndTheSubmittedRowHighlighted)
{
    ScoreServer server(database(), "test-key");
    ASSERT_GT(server.port(), 0) << "scoreserver did not start";
    pointAt(server.url());
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    // The names cover a space, an ampersand, markup characters, single bytes above 7F and the
    // greatest length of 64. Each has to survive the encoding in the request and the escaping in
    // the reply.
    const std::string names[] = {"Ann Lee", "Tom & Jo", "J\xe9r\xf4me <b> \x80 \x8c\xff", std::string(64, 'L')};
    ASSERT_EQ(submit(*list, names[0], 500, 2), ListState::Ready);
    ASSERT_EQ(submit(*list, names[1], 900, 4), ListState::Ready);
    ASSERT_EQ(submit(*list, names[2], 500, 3), ListState::Ready);
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(entryName(*list, 0), names[1]);
    EXPECT_EQ(entryName(*list, 1), names[0]);
    EXPECT_EQ(entryName(*list, 2), names[2]);
    EXPECT_EQ(list->getHighlight(), 2);
    EXPECT_EQ(dynamic_cast<HighScoreEntry*>(list->getEntry(2))->getLevel(), 3);

    // At 67 characters the name is too long for the service, which refuses 65, so it has to be cut
    // to 64 before it is sent and before its token is made.
    ASSERT_EQ(submit(*list, names[3] + "cut", 7000, 9), ListState::Ready);
    EXPECT_EQ(entryName(*list, 0), names[3]);
    EXPECT_EQ(list->getHighlight(), 0);

    // The other mode's table is its own; a plain fetch highlights nothing.
    engine::Ref<HighScoreList> retro(new HighScoreList("R", 201));
    HighScoreStore::instance()->fetchOnline(*retro);
    EXPECT_EQ(settled(*retro), ListState::Ready);
    EXPECT_TRUE(retro->isEmpty());
    HighScoreStore::instance()->fetchOnline(*list);
    EXPECT_EQ(settled(*list), ListState::Ready);
    EXPECT_EQ(list->getCount(), 4);
    EXPECT_EQ(list->getHighlight(), -1);
}

// The inner block ends the first server before the second one opens the same database. The store
// is closed there as well, because the second server listens on a port of its own and the address
// is taken only on opening.
TEST_F(OwnService, TheTableIsKeptAcrossARestart)
{
    {
        ScoreServer server(database(), "test-key");
        ASSERT_GT(server.port(), 0);
        pointAt(server.url());
        engine::Ref<HighScoreList> list(new HighScoreList("R", 201));
        ASSERT_EQ(submit(*list, "Kept", 1234, 6), ListState::Ready);
        HighScoreStore::instance()->close();
    }
    ScoreServer again(database(), "test-key");
    ASSERT_GT(again.port(), 0);
    pointAt(again.url());
    engine::Ref<HighScoreList> list(new HighScoreList("R", 201));
    HighScoreStore::instance()->fetchOnline(*list);
    ASSERT_EQ(settled(*list), ListState::Ready);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(entryName(*list, 0), "Kept");
    EXPECT_EQ(list->getEntry(0)->getSortValue(), 1234);
}

// The store signs with "test-key", which this server does not accept. Reading needs no token, so
// the plain fetch works and its empty table shows that the refused score was not stored.
TEST_F(OwnService, AGameWithTheWrongKeyIsRefused)
{
    ScoreServer server(database(), "the-service-key");
    ASSERT_GT(server.port(), 0);
    pointAt(server.url());
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    EXPECT_EQ(submit(*list, "Mallory", 99999, 1), ListState::Error);
    HighScoreStore::instance()->fetchOnline(*list);
    EXPECT_EQ(settled(*list), ListState::Ready);
    EXPECT_TRUE(list->isEmpty());
}

// A request sent byte for byte and the HTTP status it should get.
struct RawCase {
    const char* name;
    std::string request;
    int status;
};

// Puts the query in as it stands; anything that needs percent encoding has to be encoded by the
// caller.
std::string submitLine(const std::string& query)
{
    return "GET /addglobalhs.jsp?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

// The token is made for the same name and points that the query carries, so a case with a bad
// name, mode or points fails on that value with 400 and not on the token with 403. The name goes
// unencoded into the query and may hold only characters that allow this.
std::string validQuery(const std::string& name = "Ann", int32_t points = 750, const std::string& mode = "S")
{
    return "game=WZLD&mode=" + mode + "&name=" + name +
           "&score=" + game::makeScoreToken("test-key", 5, "WZLD", name, 3, points) + "&s=" + std::to_string(points);
}

// Talks to the service directly over a socket, without the game's store.
class ServiceRequests : public ::testing::TestWithParam<RawCase> {};

// Each case starts its own server on an empty database, so no case sees scores from another.
TEST_P(ServiceRequests, AnswerExactlyTheTwoRequests)
{
    test::TempFolder folder;
    ScoreServer server(folder.file("scores.db"), "test-key");
    ASSERT_GT(server.port(), 0) << "scoreserver did not start";
    const std::string reply = test::rawExchange(server.port(), GetParam().request);
    EXPECT_EQ(test::httpStatus(reply), GetParam().status) << reply.substr(0, 200);
}

// The statuses tell the kinds of refusal apart: 403 for a token that does not fit, whether made
// with another key or for 750 points when s says 751, and 400 for a request that is malformed or
// has unacceptable values. An unknown path gives 404, another method 405 and a head of over 9000
// bytes 431.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceRequests,
    ::testing::Values(
        RawCase{"fetch", "GET /globalhs.jsp?game=WZLD&mode=R HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        RawCase{"submit", submitLine(validQuery()), 200},
        RawCase{"submitOtherKey",
                submitLine("game=WZLD&mode=S&name=Ann&score=" + game::makeScoreToken("k", 5, "WZLD", "Ann", 3, 750) +
                           "&s=750"),
                403},
        RawCase{"tokenForOtherPoints",
                submitLine("game=WZLD&mode=S&name=Ann&score=" + game::makeScoreToken("test-key", 5, "WZLD", "Ann", 3, 750) +
                           "&s=751"),
                403},
        RawCase{"pointsZero", submitLine(validQuery("Ann", 0)), 400},
        RawCase{"emptyName", submitLine(validQuery("")), 400},
        RawCase{"nameTooLong", submitLine(validQuery(std::string(65, 'n'))), 400},
        RawCase{"unknownMode", submitLine(validQuery("Ann", 750, "X")), 400},
        RawCase{"missingMode", "GET /globalhs.jsp?game=WZLD HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        RawCase{"repeatedKey", "GET /globalhs.jsp?game=WZLD&mode=S&mode=R HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        RawCase{"oversizedValue",
                "GET /globalhs.jsp?game=WZLD&mode=S&x=" + std::string(300, 'v') + " HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        RawCase{"badPercent", "GET /globalhs.jsp?game=WZ%G1&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        RawCase{"unknownPath", "GET /admin.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        RawCase{"post", "POST /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        RawCase{"notHttp", "HELLO\r\n\r\n", 400},
        RawCase{"headTooLarge",
                "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'h') + "\r\n\r\n", 431}),
    [](const auto& info) { return std::string(info.param.name); });

// The request lacks the end of its head, so the service keeps waiting until its own limit of 2
// seconds and answers 408. The client would wait 30 seconds, so an answer well before that comes
// from the service's limit.
TEST(ScoreService, AnIdleConnectionIsCut)
{
    test::TempFolder folder;
    ScoreServer server(folder.file("scores.db"), "test-key");
    ASSERT_GT(server.port(), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(test::httpStatus(test::rawExchange(server.port(), "GET /globalhs.jsp", "127.0.0.1", 30000)), 408);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "never cut";
    // Meanwhile the service answers others.
    EXPECT_EQ(test::httpStatus(
                  test::rawExchange(server.port(), "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n")),
        200);
}

// The token is made over the decoded name, while the query carries it encoded. In the reply the
// markup characters are escaped and the byte E9 stays a single byte, as the declared encoding
// requires.
TEST(ScoreService, NamesAreEscapedInTheReplyAndKeepTheirCodePage)
{
    test::TempFolder folder;
    ScoreServer server(folder.file("scores.db"), "test-key");
    ASSERT_GT(server.port(), 0);
    const std::string name = "<a&b\xe9>";
    const std::string query = "game=WZLD&mode=S&name=%3Ca%26b%E9%3E&score=" +
                              game::makeScoreToken("test-key", 1, "WZLD", name, 2, 40) + "&s=40";
    const std::string reply = test::rawExchange(server.port(), submitLine(query));
    EXPECT_EQ(test::httpStatus(reply), 200);
    EXPECT_NE(reply.find("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), std::string::npos) << reply;
    EXPECT_NE(reply.find("<name>&lt;a&amp;b\xe9&gt;</name><score>40</score><level>2</level><rank>1</rank>"),
              std::string::npos)
        << reply;
    // The reply gives the highlight as a rank counted from 1, unlike getHighlight(), which counts
    // from 0.
    EXPECT_NE(reply.find("<highlight>1</highlight>"), std::string::npos);
}

// The requests exactly as they go out, answered by the loopback server.
TEST_F(OnlineScores, RequestsCarryEveryValuePercentEncoded)
{
    // An empty table is a valid answer, so both calls end in Ready and the test can look at the
    // requests alone.
    LoopbackHttpServer server([](const std::string&) {
        return LoopbackHttpServer::Reply{LoopbackHttpServer::reply(200, "<highscores/>"), false, 0};
    });
    // A base address with a path shows that the request names are added behind it and do not
    // replace it.
    pointAt(server.url("/svc/"));
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    HighScoreStore::instance()->fetchOnline(*list);
    ASSERT_EQ(settled(*list), ListState::Ready);
    engine::Ref<HighScoreEntry> entry(new HighScoreEntry("A b&c=d\xe9", 750, 3));
    HighScoreStore::instance()->submitOnline(*list, *entry);
    ASSERT_EQ(settled(*list), ListState::Ready);
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    const std::vector<std::string> requests = server.requests();
    // Only the request line is compared, up to the first carriage return; the headers are left
    // open.
    EXPECT_EQ(requests[0].substr(0, requests[0].find('\r')), "GET /svc/globalhs.jsp?game=WZLD&mode=S HTTP/1.1");
    const std::string line = requests[1].substr(0, requests[1].find('\r'));
    const std::string prefix = "GET /svc/addglobalhs.jsp?game=WZLD&mode=S&name=A%20b%26c%3Dd%E9&score=";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    // The token is whatever stands between the known start and the known end of the line, so its
    // exact text need not be predicted.
    const size_t s = line.find("&s=750 HTTP/1.1");
    ASSERT_NE(s, std::string::npos) << line;
    const std::string token = line.substr(prefix.size(), s - prefix.size());
    int32_t level = 0;
    // No token key is set in this fixture, so the built-in default applies. The token is checked
    // against the raw name, not the encoded one, and hands back the level, which appears nowhere
    // else in the request.
    EXPECT_TRUE(game::readScoreToken(game::kDefaultScoreTokenKey, token, "WZLD", "A b&c=d\xe9", 750, level)) << token;
    EXPECT_EQ(level, 3);
}

} // namespace
