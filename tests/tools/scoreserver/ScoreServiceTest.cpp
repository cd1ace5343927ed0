// The score service as a client sees it on 127.0.0.1: what it stores of hostile submissions, how it holds up
// against clients that hold connections, and what it writes in its log.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "ScoreServiceSupport.h"
#include "engine/core/CodePage.h"
#include "game/app/scores/ScoreToken.h"

namespace {

using test::Row;
using Rows = std::vector<Row>;

// Each step gives the whole of both tables after it, not the change it makes. The steps share one
// service, so a step's expected rows build on those before it, and a step put in between that
// stores something changes the rows of every later step.
struct HostileStep {
    const char* name;
    std::string request;
    // The HTTP status: 400 for a request that is malformed or out of range, 403 for a token that
    // does not fit, 409 for a token already used.
    int status;
    // What a fetch of mode "S" must show afterwards.
    Rows normalAfter;
    // What a fetch of mode "R" must show afterwards, which catches a row stored under the wrong
    // mode.
    Rows retroAfter;
};

// Makes a token by itself, for steps whose query must disagree with it: other points, another key,
// or points written as text that is no valid number. The steps paste it into a query written by
// hand.
std::string tokenOf(const std::string& name, int32_t points, int32_t level, const std::string& key = test::kTestKey)
{
    // The order turns round here: tokenOf takes points before level, makeScoreToken takes level
    // before points. Both are int32_t, so a swap would compile and merely give tokens that do not
    // fit.
    return game::makeScoreToken(key, 7, "WZLD", name, level, points);
}

// One service takes the steps in order; each step's status and both tables after it are checked.
TEST(ScoreService, HostileSubmissionsGetTheirStatusAndStoreNothing)
{
    // Kept in a variable so that "accepted" and "replayed" send the same bytes: the first gets
    // 200, the second 409. The token takes in the game, name, level and points but not the mode,
    // so sending it again under "R" is a replay too and leaves the retro table empty.
    const std::string annQuery = test::submitQuery("Ann", 750, 3);
    const Rows ann{{"Ann", 750, 3}};
    // Rows stand by falling points, so Bob's 600 comes after Ann's 750 although his level is
    // higher.
    const Rows annBob{{"Ann", 750, 3}, {"Bob", 600, 50}};
    // Ann's 900 at level 4 takes the place of her 750 at level 3: a player has one row in a table,
    // and the level in it belongs to the best score.
    const Rows annBest{{"Ann", 900, 4}, {"Bob", 600, 50}};
    const Rows retro{{"Cy", 40, 30}};
    const std::string tooLong(65, 'n');
    // The level ranges are tried from both sides of their ends: 51 is refused and 50 taken in "S",
    // 31 refused and 30 taken in "R". Points that cannot be read give 400 even where the token
    // does not fit either, as with 2147483648, one more than an int32_t holds; points that can be
    // read but differ from the token's, 501 against 500, give 403. A score below the player's best
    // is answered with 200 and changes no row.
    const std::vector<HostileStep> steps{
        {"accepted", test::submitLine(annQuery), 200, ann, {}},
        {"replayed", test::submitLine(annQuery), 409, ann, {}},
        {"replayedIntoTheOtherMode", test::submitLine(test::submitQuery("Ann", 750, 3, "R")), 409, ann, {}},
        {"levelNegative", test::submitLine(test::submitQuery("Eve", 500, -7)), 400, ann, {}},
        {"levelHuge", test::submitLine(test::submitQuery("Eve", 500, 999999)), 400, ann, {}},
        {"levelZero", test::submitLine(test::submitQuery("Eve", 500, 0)), 400, ann, {}},
        {"levelPastTheNormalRun", test::submitLine(test::submitQuery("Eve", 500, 51)), 400, ann, {}},
        {"levelPastTheRetroRun", test::submitLine(test::submitQuery("Eve", 500, 31, "R")), 400, ann, {}},
        {"lastNormalLevel", test::submitLine(test::submitQuery("Bob", 600, 50)), 200, annBob, {}},
        {"lastRetroLevel", test::submitLine(test::submitQuery("Cy", 40, 30, "R")), 200, annBob, retro},
        {"unknownGame", test::submitLine(test::submitQuery("Eve", 500, 2, "S", 5, "ZZZZ")), 400, annBob, retro},
        {"unknownGameFetch", test::fetchLine("S", "ZZZZ"), 400, annBob, retro},
        {"unknownMode", test::submitLine(test::submitQuery("Eve", 500, 2, "X")), 400, annBob, retro},
        {"pointsZero", test::submitLine(test::submitQuery("Eve", 0, 2)), 400, annBob, retro},
        {"pointsNegative",
         test::submitLine("game=WZLD&mode=S&name=Eve&score=" + tokenOf("Eve", -5, 2) + "&s=-5"), 400, annBob, retro},
        {"pointsPastTheType",
         test::submitLine("game=WZLD&mode=S&name=Eve&score=" + tokenOf("Eve", 0, 2) + "&s=2147483648"), 400, annBob,
         retro},
        {"pointsNotANumber",
         test::submitLine("game=WZLD&mode=S&name=Eve&score=" + tokenOf("Eve", 12, 2) + "&s=12a"), 400, annBob, retro},
        {"tokenForOtherPoints",
         test::submitLine("game=WZLD&mode=S&name=Eve&score=" + tokenOf("Eve", 500, 2) + "&s=501"), 403, annBob, retro},
        {"tokenOfAnotherKey",
         test::submitLine("game=WZLD&mode=S&name=Eve&score=" + tokenOf("Eve", 500, 2, "k") + "&s=500"), 403, annBob,
         retro},
        {"tokenGarbage", test::submitLine("game=WZLD&mode=S&name=Eve&score=xx&s=500"), 403, annBob, retro},
        {"nameWithAControlByte", test::submitLine(test::submitQuery("E\x01ve", 500, 2)), 400, annBob, retro},
        {"nameWithAByteTheCodePageLacks", test::submitLine(test::submitQuery("E\x81ve", 500, 2)), 400, annBob, retro},
        {"nameEmpty", test::submitLine(test::submitQuery("", 500, 2)), 400, annBob, retro},
        {"nameTooLong", test::submitLine(test::submitQuery(tooLong, 500, 2)), 400, annBob, retro},
        {"lowerThanThePlayersBest", test::submitLine(test::submitQuery("Ann", 500, 5)), 200, annBob, retro},
        {"aboveThePlayersBest", test::submitLine(test::submitQuery("Ann", 900, 4)), 200, annBest, retro},
        {"repeatedKey", "GET /globalhs.jsp?game=WZLD&mode=S&mode=R HTTP/1.1\r\nHost: x\r\n\r\n", 400, annBest, retro},
        {"badPercent", "GET /globalhs.jsp?game=WZ%G1&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400, annBest, retro},
        {"nulInTheGame", "GET /globalhs.jsp?game=WZ%00LD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 400, annBest, retro},
        {"unknownPath", "GET /admin.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\n\r\n", 404, annBest, retro},
        {"post", "POST /addglobalhs.jsp?" + test::submitQuery("Eve", 500, 2) + " HTTP/1.1\r\nHost: x\r\n\r\n", 405, annBest,
         retro},
        {"notHttp", "HELLO\r\n\r\n", 400, annBest, retro},
        {"otherVersion", "GET /globalhs.jsp?game=WZLD&mode=S HTTP/9.9\r\n\r\n", 400, annBest, retro},
        {"headTooLarge", "GET /globalhs.jsp?game=WZLD&mode=S HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'h') + "\r\n\r\n",
         431, annBest, retro},
    };
    // Declared before the service, so destroyed after it: the folder is still there while the
    // service shuts down.
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    for (const HostileStep& step : steps) {
        // The request goes out as raw text, since several steps send what a proper HTTP client
        // would refuse to: a bad percent escape, no HTTP at all, a head over 9000 bytes long.
        const std::string reply = test::rawExchange(running.port(), step.request);
        EXPECT_EQ(test::httpStatus(reply), step.status) << step.name << "\n" << reply.substr(0, 300);
        // The tables are read back through the service too, after refused steps as well as
        // accepted ones. As rows carry over, one wrong store can fail the steps after it; the
        // first failure named is the one to look at.
        EXPECT_EQ(test::tableOf(running.port(), "S"), step.normalAfter) << step.name;
        EXPECT_EQ(test::tableOf(running.port(), "R"), step.retroAfter) << step.name;
    }
}

// The highlight is the index, counted from 0, of the submitting player's row in the table sent
// back.
TEST(ScoreService, ASubmissionIsAnsweredWithTheTableAndThePlayersRowHighlighted)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    const int port = running.port();
    int32_t highlight = 0;
    test::rowsOf(test::rawExchange(port, test::submitLine(test::submitQuery("Ann", 500, 1))), &highlight);
    EXPECT_EQ(highlight, 0);
    test::rowsOf(test::rawExchange(port, test::submitLine(test::submitQuery("Bob", 900, 1))), &highlight);
    // Bob's 900 goes above Ann's 500, so the new row is again at index 0.
    EXPECT_EQ(highlight, 0);
    // Not above Ann's best: her best row is the one shown.
    const Rows rows = test::rowsOf(
        test::rawExchange(port, test::submitLine(test::submitQuery("Ann", 100, 1))), &highlight);
    EXPECT_EQ(rows, (Rows{{"Bob", 900, 1}, {"Ann", 500, 1}}));
    // Ann's 100 leaves her 500 in place, second after Bob's 900, hence index 1.
    EXPECT_EQ(highlight, 1);
    test::rowsOf(test::rawExchange(port, test::fetchLine("S")), &highlight);
    // A plain fetch has no submitting player, so there is no row to point at. The variable still
    // held 1 from the submission before, so -1 must have come from this reply.
    EXPECT_EQ(highlight, -1);
}

// The game's names are Windows-1252 bytes: typed as UTF-8, converted by the game, sent percent-encoded,
// stored and sent back as the same bytes in a document that says so.
TEST(ScoreService, ANonAsciiNameComesBackAsTheSameCharacters)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    const std::string typed = "J\xC3\xA9r\xC3\xB4me \xE2\x82\xAC \xC5\x92uvre \xC3\xBF <&>";
    // UTF-8 with characters of two and three bytes, some of which sit in the 0x80 to 0x9F range of
    // Windows-1252, where it differs from Latin-1. The "<&>" at the end checks the XML escaping in
    // the same name.
    const std::string name = os::utf8ToCodePage(typed);
    // Each character becomes one byte: C3 A9 turns into E9, the euro sign's E2 82 AC into 80, C5
    // 92 into 8C. A \x escape in a literal runs on through every hex digit, so the letter right
    // after one must not be in a to f or 0 to 9.
    ASSERT_EQ(name, "J\xE9r\xF4me \x80 \x8Cuvre \xFF <&>");
    const std::string reply = test::rawExchange(running.port(), test::submitLine(test::submitQuery(name, 321, 2)));
    ASSERT_EQ(test::httpStatus(reply), 200) << reply;
    EXPECT_NE(reply.find("Content-Type: text/xml; charset=windows-1252\r\n"), std::string::npos);
    // rfind with position 0 can match at the start alone, so this is a prefix test: the XML
    // declaration must be the first thing in the body, and name the same encoding as the header.
    EXPECT_EQ(test::httpBody(reply).rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", 0), 0u);
    // In the raw reply the markup characters are entities, while the bytes above 0x7F stand as
    // they are.
    EXPECT_NE(reply.find("<name>J\xE9r\xF4me \x80 \x8Cuvre \xFF &lt;&amp;&gt;</name>"), std::string::npos);
    const Rows rows = test::tableOf(running.port(), "S");
    // An ASSERT, because rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, name);
    EXPECT_EQ(os::codePageToUtf8(rows[0].name), typed);
}

// A client that trickles bytes into many connections holds no slot past the deadline from accept, and one
// peer holds no more than its share.
TEST(ScoreService, TricklingClientsLockNobodyOut)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    // Counted from accept, not from the last byte: the clients below send every 100 ms, so a limit
    // on silence would never end them. The "0.6" looked for in the log is this value in seconds.
    config.requestTimeoutMilliseconds = 600;
    config.maxConnections = 40;
    // With 40 places in all, the peer with 32 sockets gets 8 and the four others 8 each: 8 + 4 * 8
    // = 40, a full service.
    config.peerConnections = 8;
    // Held by pointer so that the test can end the service before it reads the log.
    auto running = std::make_unique<test::RunningService>(config);
    ASSERT_TRUE(running->started()) << running->error();
    const int port = running->port();

    // 64 sockets, one byte each every 100 ms: 32 from one peer, of which 8 are taken, and 8 from each of four
    // more peers, which fill the service.
    std::vector<int> trickling;
    for (int i = 0; i < 64; ++i)
        trickling.push_back(test::connectFrom(port, "127.0.0." + std::to_string(i < 32 ? 2 : 3 + i % 4)));
    std::atomic<bool> done{false};
    // The thread uses locals of the test by reference and must be joined before they go. A
    // std::thread destroyed unjoined ends the process, so no ASSERT, which would return early,
    // stands between here and the join.
    std::thread trickle([&] {
        while (!done.load()) {
            // A row of "G" bytes never completes a request head. The service closes these sockets
            // while the thread still writes, and without MSG_NOSIGNAL the SIGPIPE would end the
            // test program; MSG_DONTWAIT keeps one full socket from holding up the rest.
            for (const int fd : trickling)
                ::send(fd, "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Long enough for the sockets to take their places, and well short of the 600 ms deadline, so
    // the next client meets a full service.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    // A refused try is repeated after 20 ms. The five seconds just end the loop; the real demand
    // is the two seconds checked below.
    while (status != 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        status = test::httpStatus(test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 2000));
        if (status != 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken before the join, which may wait out a 100 ms sleep of the thread.
    const auto waited = std::chrono::steady_clock::now() - start;
    done.store(true);
    // Before the sockets are closed: a descriptor number closed here could be given out again, and
    // the thread would write into something else.
    trickle.join();
    EXPECT_EQ(status, 200);
    EXPECT_LT(waited, std::chrono::seconds(2)) << "another client waited for the trickling ones";

    // Every trickling socket has been cut by now: at once with a 503, or with a 408 at the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Counts sockets the service has ended. Replies still waiting are read away first, as the end
    // of the connection shows only after them.
    int cut = 0;
    for (const int fd : trickling) {
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        }
        // The || binds tighter than the ?:, so the whole condition picks 1 or 0. Zero is an
        // orderly close; an error other than "nothing to read yet", such as a reset, is an end as
        // well. EAGAIN means the connection is still open and is not counted.
        cut += n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(cut, 64);
    // Ends the service first, so that what it logs up to its stop is in the file.
    running.reset();
    const std::string log = test::readFile(config.logPath);
    // The "?" stands where the log otherwise names the request, as none was complete.
    EXPECT_NE(log.find(" ? -> 408 no complete request within 0.6"), std::string::npos) << log;
    // 32 sockets from the one peer less the 8 it may hold leave 24.
    EXPECT_NE(log.find("refused 24 connections with 503: their peer held 8 connections"), std::string::npos) << log;
    EXPECT_NE(log.find("unfinished request heads of peers holding more connections, to make room"), std::string::npos)
        << log;
}

// Walks one peer through its burst of three, then shows what the limit leaves alone: fetches, and
// other peers.
TEST(ScoreService, SubmissionsAreRateLimitedPerPeer)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.peerSubmitsPerMinute = 1.0;
    config.peerSubmitBurst = 3;
    test::RunningService running(config);
    ASSERT_TRUE(running.started()) << running.error();
    const int port = running.port();
    // Refused submissions count as well: a bad token spends the allowance like a good one.
    EXPECT_EQ(test::httpStatus(test::rawExchange(port, test::submitLine("game=WZLD&mode=S&name=A&score=x&s=1"))), 403);
    EXPECT_EQ(test::httpStatus(test::rawExchange(port, test::submitLine(test::submitQuery("A", 10, 1)))), 200);
    EXPECT_EQ(test::httpStatus(test::rawExchange(port, test::submitLine(test::submitQuery("B", 20, 1)))), 200);
    const std::string refused = test::rawExchange(port, test::submitLine(test::submitQuery("C", 30, 1)));
    EXPECT_EQ(test::httpStatus(refused), 429);
    EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
    // The same peer, still out of submissions, may go on fetching.
    EXPECT_EQ(test::httpStatus(test::rawExchange(port, test::fetchLine("S"))), 200);
    // The very submission just refused is taken from another address. Had the 429 already marked
    // its token as used, this would be a 409.
    EXPECT_EQ(test::httpStatus(
                  test::rawExchange(port, test::submitLine(test::submitQuery("C", 30, 1)), "127.0.0.2")),
        200);
    EXPECT_EQ(test::tableOf(port, "S"), (Rows{{"C", 30, 1}, {"B", 20, 1}, {"A", 10, 1}}));
}

// Holds a submission inside the hook before the store and fetches meanwhile. One promise tells the
// test that the hook was reached, the other lets the hook go on.
TEST(ScoreService, FetchesAreAnsweredWhileASubmissionIsBeingStored)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    // The exchange gives true to one caller alone, so a later store passes straight through;
    // setting the promise a second time would throw.
    std::atomic<bool> first{true};
    running.service().setBeforeStore([&] {
        if (first.exchange(false)) {
            entered.set_value();
            // The limit lets the service go on by itself if the test leaves early and never
            // releases it.
            released.wait_for(std::chrono::seconds(10));
        }
    });
    const int port = running.port();
    // On its own thread, since the exchange gets no reply until the hook is released further down.
    auto submitted = std::async(std::launch::async, [port] {
        return test::rawExchange(port, test::submitLine(test::submitQuery("Ann", 700, 2)), "127.0.0.1", 15000);
    });
    // Without this wait the fetch might run before the submission got to the store, and its quick
    // answer would prove nothing.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto start = std::chrono::steady_clock::now();
    const std::string fetched = test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 2000);
    EXPECT_EQ(test::httpStatus(fetched), 200) << "a fetch waited for the store";
    // The hook would hold for up to ten seconds, so an answer within one cannot have waited for
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    release.set_value();
    EXPECT_EQ(test::httpStatus(submitted.get()), 200);
    EXPECT_EQ(test::tableOf(port, "S"), (Rows{{"Ann", 700, 2}}));
}

// A stop closes idle kept connections, but a client whose request head is still coming, or has not begun,
// hears 503 rather than a reset, even when it goes on sending its head.
TEST(ScoreService, AStopAnswersRequestHeadsStillComingWith503)
{
    test::TempFolder folder;
    test::RunningService running(test::testConfig(folder));
    ASSERT_TRUE(running.started()) << running.error();
    const std::string request = test::fetchLine("S");
    // Two clients without a complete request: this one has sent part of its head when the stop
    // comes, the other nothing.
    const int begun = test::connectFrom(running.port(), "127.0.0.1");
    const int silent = test::connectFrom(running.port(), "127.0.0.1");
    ASSERT_GE(begun, 0);
    ASSERT_GE(silent, 0);
    // The first 10 bytes begin the head without ending it; the rest follows after the stop.
    ASSERT_EQ(::send(begun, request.data(), 10, MSG_NOSIGNAL), 10);
    // Gives the service time to accept both and read the first bytes, so that the stop finds them
    // connected.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running.service().stop();
    // Lets the stop get under way, so the rest of the head arrives at a service already stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::send(begun, request.data() + 10, request.size() - 10, MSG_NOSIGNAL);
    for (const int fd : {begun, silent}) {
        std::string pending;
        const std::string reply = test::readReply(fd, pending, 3000);
        EXPECT_EQ(test::httpStatus(reply), 503) << (fd == begun ? "begun" : "silent") << "\n" << reply;
        EXPECT_NE(reply.find("the service is stopping"), std::string::npos) << reply;
        EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << reply;
        // The 503 must be followed by the end of the connection, as its Connection: close header
        // says.
        EXPECT_TRUE(test::closedWithin(fd, 3000));
        ::close(fd);
    }
}

TEST(ScoreService, TheLogHasALinePerRequestEachAfterTheUtcTimeAndNoKey)
{
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    // A key of its own, easily searched for in the log. The service then does not take tokens made
    // with the test key, which is why the well-formed "Mallory" submission below ends in 403.
    config.tokenKey = "secret-key-value";
    // Just the text the log shows for the key's origin; the key itself is set above and no file is
    // read.
    config.tokenKeySource = "file /etc/scores.key";
    {
        // The inner scope ends the service before the log is read, so its "stopped" line is there.
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << running.error();
        test::rawExchange(running.port(), test::fetchLine("R"));
        // The newline would split the log line in two if it were written raw, and let a client
        // make up entries.
        test::rawExchange(running.port(), test::submitLine(test::submitQuery("Mal\nlory", 99, 1)));
        test::rawExchange(running.port(), test::submitLine(test::submitQuery("Mallory", 99, 1)));
    }
    const std::string log = test::readFile(config.logPath);
    EXPECT_NE(log.find("listening on 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("token key: file /etc/scores.key"), std::string::npos) << log;
    EXPECT_NE(log.find(" 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find(" fetch WZLD/R -> 200 0 rows ("), std::string::npos) << log;
    // The newline shows as the four characters \x0A. The name is refused with 400 before the
    // token, which would not fit either, is looked at.
    EXPECT_NE(log.find(" submit WZLD/S \"Mal\\x0Alory\" -> 400 the name holds a control byte"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" submit WZLD/S \"Mallory\" 99 -> 403 bad token"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-key-value"), std::string::npos);
    size_t lines = 0;
    std::istringstream in(log);
    // Every line opens with its stamp, a blank and a word: "2026-01-31T23:59:59.123Z listening ...".
    const auto stamped = [](const std::string& line) {
        // A "d" stands for a digit and any other character for itself, the last being the blank
        // after the stamp.
        const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ ";
        // The length is tested first, so line[shape.size()], the start of the word, is there to
        // read. The cast is needed because isspace and isdigit are undefined for negative char
        // values.
        if (line.size() <= shape.size() || std::isspace(static_cast<unsigned char>(line[shape.size()])))
            return false;
        for (size_t i = 0; i < shape.size(); ++i) {
            const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
            if (shape[i] == 'd' ? !digit : line[i] != shape[i])
                return false;
        }
        return true;
    };
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_TRUE(stamped(line)) << line;
    // One line for the start, three for the requests and one for the stop; a raw newline from the
    // name would have made a sixth.
    EXPECT_EQ(lines, 5u) << log;
}

// The address the service is told to listen on, and the one the client connects from.
struct ListenCase {
    const char* listen;
    const char* client;
};

TEST(ScoreService, ListensOnEveryAddressForm)
{
    // Port 0 has the system pick a free port, which running.port() then tells, so runs side by
    // side do not collide.
    const std::vector<ListenCase> cases{{"127.0.0.1:0", "127.0.0.1"}, {"localhost:0", "127.0.0.1"}};
    for (const ListenCase& c : cases) {
        test::TempFolder folder;
        scoreserver::ServiceConfig config = test::testConfig(folder);
        config.listen = c.listen;
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << c.listen << ": " << running.error();
        EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"), c.client)), 200) << c.listen;
    }
    // IPv6 stands apart from the loop because a machine may lack it; that must not fail the test,
    // yet the error text is still checked.
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.listen = "[::1]:0";
    test::RunningService running(config);
    if (!running.started()) {
        EXPECT_NE(running.error().find("cannot listen on [::1]:0: [::1]:0: "), std::string::npos) << running.error();
        // Returns from the test at this point, which marks the whole of it as skipped although the
        // IPv4 cases above have run.
        GTEST_SKIP() << "no IPv6 loopback here: " << running.error();
    }
    ASSERT_EQ(running.service().addresses().size(), 1u);
    // The service reports the port it was really given, not the 0 it was asked for, and keeps the
    // brackets of an IPv6 address.
    EXPECT_EQ(running.service().addresses()[0], "[::1]:" + std::to_string(running.port()));
}

// The reason is a part of the error text, not the whole of it.
struct BadListen {
    const char* listen;
    const char* reason;
};

TEST(ScoreService, RefusesToListenWithTheRightReason)
{
    const std::vector<BadListen> cases{
        {"::1:80", "give HOST:PORT, [IPV6]:PORT or :PORT"},
        {"127.0.0.1", "give HOST:PORT"},
        {"127.0.0.1:99999", "give HOST:PORT"},
        {"[::1:80", "give HOST:PORT"},
        {"192.0.2.1:0", "Cannot assign requested address"},
    };
    for (const BadListen& c : cases) {
        test::TempFolder folder;
        scoreserver::ServiceConfig config = test::testConfig(folder);
        config.listen = c.listen;
        scoreserver::ServiceLog log;
        // Built directly, as a start that fails is what is wanted here. The config and log are
        // declared first and so outlive the service.
        scoreserver::ScoreService service(config, log);
        std::string error;
        EXPECT_FALSE(service.start(error)) << c.listen;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.listen << ": " << error;
    }
}

} // namespace
