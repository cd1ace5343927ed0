/*
 * Runs the score service on a thread of the test process and speaks to it over real sockets, as a
 * client would. A test takes a configuration, starts the service with it, sends request text built
 * here to the port it reports, and reads replies back through the game's own XML reader. Tokens
 * are made with the same key the configuration gives the service. The remaining helpers wait for
 * events, count descriptors, and prepare or read files on disk.
 */
#include "ScoreServiceSupport.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/platform/HttpQuery.h"
#include "game/app/scores/HighScoreEntry.h"
#include "game/app/scores/HighScoreList.h"
#include "game/app/scores/HighScoreReplyReader.h"
#include "game/app/scores/ScoreToken.h"

namespace test {

RunningService::RunningService(scoreserver::ServiceConfig config)
{
    m_log.open(config.logPath, m_error);
    m_service = std::make_unique<scoreserver::ScoreService>(config, m_log);
    m_started = m_service->start(m_error);
    // The loop thread exists only after a successful start, and the destructor relies on the same
    // flag.
    if (m_started)
        m_loop = std::thread([this] { m_service->run(); });
}

RunningService::~RunningService()
{
    if (m_started) {
        // stop() has to come before join(), which waits for run() to return; a thread still
        // joinable when destroyed would end the process.
        m_service->stop();
        m_loop.join();
    }
}

scoreserver::ServiceConfig testConfig(const TempFolder& folder)
{
    scoreserver::ServiceConfig config;
    config.databasePath = folder.file("scores.db");
    config.logPath = folder.file("service.log");
    // Port 0 lets the system pick a free port, so tests must ask the running service for the
    // number.
    config.listen = "127.0.0.1:0";
    config.tokenKey = kTestKey;
    config.peerSubmitsPerMinute = 60000.0;
    config.peerSubmitBurst = 1000;
    config.peerRequestsPerMinute = 600000.0;
    config.peerRequestBurst = 100000;
    config.requestTimeoutMilliseconds = 5000;
    return config;
}

std::string fetchLine(const std::string& mode, const std::string& game)
{
    return "GET /globalhs.jsp?game=" + game + "&mode=" + mode + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

std::string submitLine(const std::string& query)
{
    return "GET /addglobalhs.jsp?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

std::string submitQuery(const std::string& name, int32_t points, int32_t level, const std::string& mode,
                        int32_t random, const std::string& game)
{
    // The token is made from the raw name, while the query carries it percent-encoded; the points
    // go into both the token and the s field.
    return "game=" + game + "&mode=" + mode + "&name=" + engine::percentEncode(name) +
           "&score=" + game::makeScoreToken(kTestKey, random, game, name, level, points) +
           "&s=" + std::to_string(points);
}

std::vector<Row> rowsOf(const std::string& reply, int32_t* highlight)
{
    engine::Ref<game::HighScoreList> list(new game::HighScoreList("S", 201));
    game::HighScoreReplyReader reader(list.get());
    engine::Ref<engine::XmlInputSource> source(
        new engine::StreamXmlInputSource(new engine::MemoryInputStream(httpBody(reply))));
    engine::XmlParser::parse(&reader, source.get());
    std::vector<Row> rows;
    for (const auto& item : *list) {
        const auto* e = dynamic_cast<const game::HighScoreEntry*>(item.get());
        rows.push_back({e->getName(), e->getPoints(), e->getLevel()});
    }
    if (highlight)
        *highlight = list->getHighlight();
    return rows;
}

std::vector<Row> tableOf(int port, const std::string& mode)
{
    const std::string reply = rawExchange(port, fetchLine(mode), "127.0.0.1", kEventLimitMilliseconds);
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void; the
    // rows are read even after a wrong status.
    EXPECT_EQ(httpStatus(reply), 200) << reply.substr(0, 200);
    return rowsOf(reply);
}

int statusOf(int port, const std::string& request)
{
    return httpStatus(rawExchange(port, request, "127.0.0.1", kEventLimitMilliseconds));
}

bool waitUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventLimitMilliseconds);
    // The condition is asked before the clock, so one that already holds succeeds at once, and one
    // that came true during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

size_t openDescriptors(int pid)
{
    std::error_code error;
    size_t count = 0;
    // A directory that can't be opened gives 0. For the test's own pid the count includes the
    // descriptor this walk itself holds, so compare two counts rather than rely on one.
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

void fillDatabase(const std::string& path, int rows)
{
    {
        scoreserver::ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        ASSERT_TRUE(database.open(path, error)) << error;
        std::vector<scoreserver::Submission> batch;
        // Each row has a game of its own, so trimming a table to its shown rows drops none, and a
        // token of its own, so none is refused as a replay. The check below reads the first
        // outcome, so rows must be at least 1.
        for (int i = 0; i < rows; ++i)
            batch.push_back({"F" + std::to_string(i), "S", std::string(120, 'f'), "fill" + std::to_string(i), i, 1});
        ASSERT_EQ(database.submit(batch).front().status, 200);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // VACUUM rewrites the file with its pages packed; the store above is closed by then, so it
    // holds no lock against it.
    EXPECT_EQ(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace test
