#pragma once
// The score service run inside the test on a free port of 127.0.0.1, and the requests and tables a test
// sends it and reads back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScoreService.h"
#include "ServiceConfig.h"
#include "ServiceLog.h"
#include "engine/platform/TempFolder.h"
#include "support/RawHttpClient.h"

namespace test {

constexpr const char* kTestKey = "test-key";
// How long a test waits for an event it needs (a reply, a port reported, a connection closed): only a service
// that hangs takes that long, however busy the machine and slow the sanitizers.
constexpr int kEventLimitMilliseconds = 120000;

class RunningService {
public:
    explicit RunningService(scoreserver::ServiceConfig config);
    ~RunningService();

    bool started() const { return m_started; }
    const std::string& error() const { return m_error; }
    int port() const { return m_service->port(); }
    scoreserver::ScoreService& service() { return *m_service; }

private:
    scoreserver::ServiceLog m_log;
    std::unique_ptr<scoreserver::ScoreService> m_service;
    std::thread m_loop;
    bool m_started = false;
    std::string m_error;
};

// A configuration for tests: the database in the folder, 127.0.0.1:0, the test key, a log file in the
// folder and limits that a test does not reach unless it means to.
scoreserver::ServiceConfig testConfig(const TempFolder& folder);

std::string fetchLine(const std::string& mode, const std::string& game = "WZLD");
std::string submitLine(const std::string& query);
// A submission's query with a token of the test key; the name is percent-encoded here.
std::string submitQuery(const std::string& name, int32_t points, int32_t level, const std::string& mode = "S",
                        int32_t random = 5, const std::string& game = "WZLD");

struct Row {
    std::string name;
    int32_t points;
    int32_t level;
    bool operator==(const Row&) const = default;
};
// The rows of a reply as the game reads them, and the game's highlighted row (-1 for none).
std::vector<Row> rowsOf(const std::string& reply, int32_t* highlight = nullptr);
std::vector<Row> tableOf(int port, const std::string& mode);
// The status of the reply to the request sent on a new connection from 127.0.0.1.
int statusOf(int port, const std::string& request);

// Whether done() came true within kEventLimitMilliseconds, asked again every few milliseconds.
bool waitUntil(const std::function<bool()>& done);

// The descriptors the process holds open (those of a service run inside the test among them).
size_t openDescriptors(int pid);

// A database file of the rows, each of a game the service does not serve, its pages full: a file of some
// hundred kilobytes for 3000 rows, which the service's rows grow, and so does a copy of it with them.
void fillDatabase(const std::string& path, int rows);

// The whole file ("" when it cannot be read), such as the service's log.
std::string readFile(const std::string& path);

} // namespace test
