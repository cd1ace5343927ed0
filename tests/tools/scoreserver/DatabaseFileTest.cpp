// The database file under a running service, as an operator's hands change it: a backup taken while it
// runs, that backup moved over the file, the file deleted and put back. Every score the service
// acknowledged is found afterwards in the file its path names.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScoreDatabase.h"
#include "ScoreServiceSupport.h"

namespace {

struct Sent {
    std::string name;
    int32_t points;
    int status;
};

// Submits the scores prefix0, prefix1 ... one request each; every reply is 200 or 503.
std::vector<Sent> submitStream(int port, const std::string& prefix, int count)
{
    std::vector<Sent> sent;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const int32_t points = 1000 + int32_t(sent.size());
        const std::string reply = test::rawExchange(port, test::submitLine(test::submitQuery(name, points, 1)));
        sent.push_back({name, points, test::httpStatus(reply)});
        EXPECT_TRUE(sent.back().status == 200 || sent.back().status == 503) << name << "\n" << reply.substr(0, 200);
    }
    return sent;
}

int acknowledged(const std::vector<Sent>& sent)
{
    int count = 0;
    for (const Sent& s : sent)
        count += s.status == 200 ? 1 : 0;
    return count;
}

// SQLite's online backup of the file, as `sqlite3 FILE ".backup COPY"` takes it while the service runs.
void backUp(const std::string& from, const std::string& to)
{
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(to.c_str(), &copy), SQLITE_OK);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    ASSERT_NE(backup, nullptr) << sqlite3_errmsg(copy);
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
    sqlite3_close(copy);
    sqlite3_close(source);
}

std::vector<scoreserver::ScoreRow> rowsInFile(const std::string& path)
{
    scoreserver::ScoreDatabase database(scoreserver::kTableRows);
    std::string error;
    std::vector<scoreserver::ScoreRow> rows;
    EXPECT_TRUE(database.open(path, error)) << error;
    EXPECT_TRUE(database.table("WZLD", "S", rows, error)) << error;
    return rows;
}

bool holds(const std::vector<scoreserver::ScoreRow>& rows, const Sent& sent)
{
    for (const scoreserver::ScoreRow& row : rows) {
        if (row.name == sent.name && row.points == sent.points)
            return true;
    }
    return false;
}

struct FileCase {
    const char* name;
    // Deleted first, and submissions made meanwhile, before the backup is put in its place.
    bool deleted;
    const char* logged;
};

TEST(DatabaseFile, EveryAcknowledgedScoreIsInTheFileThePathNamesWhenTheFileIsReplacedOrDeleted)
{
    const std::vector<FileCase> cases{
        {"a backup moved over the file", false, "was replaced by another file"},
        {"the file deleted, then a backup moved in", true, "was deleted or moved away"},
    };
    for (const FileCase& c : cases) {
        test::TempFolder folder;
        const scoreserver::ServiceConfig config = test::testConfig(folder);
        const std::string backup = folder.file("backup.db");
        std::vector<Sent> kept;
        std::vector<Sent> restoredAway;
        std::vector<Sent> whileDeleted;
        std::vector<Sent> afterRestore;
        {
            test::RunningService running(config);
            ASSERT_TRUE(running.started()) << running.error();
            kept = submitStream(running.port(), "Kept", 10);
            EXPECT_EQ(acknowledged(kept), 10) << c.name;
            backUp(config.databasePath, backup);
            restoredAway = submitStream(running.port(), "Later", 10);
            EXPECT_EQ(acknowledged(restoredAway), 10) << c.name;
            if (c.deleted) {
                ASSERT_EQ(::unlink(config.databasePath.c_str()), 0);
                whileDeleted = submitStream(running.port(), "Deleted", 10);
                EXPECT_EQ(acknowledged(whileDeleted), 0) << c.name;
            }
            ASSERT_EQ(std::rename(backup.c_str(), config.databasePath.c_str()), 0);
            afterRestore = submitStream(running.port(), "Restored", 20);
            // At most the batch stored in the old file before the service saw the change is refused.
            EXPECT_GE(acknowledged(afterRestore), 19) << c.name;
        }
        const std::vector<scoreserver::ScoreRow> rows = rowsInFile(config.databasePath);
        for (const std::vector<Sent>* part : {&kept, &afterRestore}) {
            for (const Sent& s : *part) {
                if (s.status == 200) {
                    EXPECT_TRUE(holds(rows, s)) << c.name << ": acknowledged " << s.name << " is not in the file";
                }
            }
        }
        for (const Sent& s : restoredAway)
            EXPECT_FALSE(holds(rows, s)) << c.name << ": " << s.name << " came after the backup";
        const std::string log = test::readFile(config.logPath);
        const std::string noticed = "error: the database " + config.databasePath + " " + c.logged;
        EXPECT_NE(log.find(noticed), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find("reopened the database " + config.databasePath), std::string::npos) << c.name << "\n" << log;
    }
}

} // namespace
