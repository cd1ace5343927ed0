#include "ScoreServiceSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/platform/HttpQuery.h"
#include "game/app/HighScoreEntry.h"
#include "game/app/HighScoreList.h"
#include "game/app/HighScoreReplyReader.h"
#include "game/app/ScoreToken.h"

namespace test {

RunningService::RunningService(scoreserver::ServiceConfig config)
{
    m_log.open(config.logPath, m_error);
    m_service = std::make_unique<scoreserver::ScoreService>(config, m_log);
    m_started = m_service->start(m_error);
    if (m_started)
        m_loop = std::thread([this] { m_service->run(); });
}

RunningService::~RunningService()
{
    if (m_started) {
        m_service->stop();
        m_loop.join();
    }
}

scoreserver::ServiceConfig testConfig(const TempFolder& folder)
{
    scoreserver::ServiceConfig config;
    config.databasePath = folder.file("scores.db");
    config.logPath = folder.file("service.log");
    config.listen = "127.0.0.1:0";
    config.tokenKey = kTestKey;
    config.peerSubmitsPerMinute = 60000.0;
    config.peerSubmitBurst = 1000;
    config.requestTimeoutMilliseconds = 5000;
    return config;
}

int connectFrom(int port, const std::string& from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

std::string ask(int port, const std::string& bytes, const std::string& from, int waitMilliseconds)
{
    const int fd = connectFrom(port, from);
    if (fd < 0)
        return "";
    std::string reply;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    pollfd wait{fd, POLLIN, 0};
    char buffer[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    ::close(fd);
    return reply;
}

int statusOf(const std::string& reply)
{
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string bodyOf(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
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
    return "game=" + game + "&mode=" + mode + "&name=" + engine::percentEncode(name) +
           "&score=" + game::makeScoreToken(kTestKey, random, game, name, level, points) +
           "&s=" + std::to_string(points);
}

std::vector<Row> rowsOf(const std::string& reply, int32_t* highlight)
{
    engine::Ref<game::HighScoreList> list(new game::HighScoreList("S", 201));
    game::HighScoreReplyReader reader(list.get());
    engine::Ref<engine::XmlInputSource> source(
        new engine::StreamXmlInputSource(new engine::MemoryInputStream(bodyOf(reply))));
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
    const std::string reply = ask(port, fetchLine(mode));
    EXPECT_EQ(statusOf(reply), 200) << reply.substr(0, 200);
    return rowsOf(reply);
}

} // namespace test
