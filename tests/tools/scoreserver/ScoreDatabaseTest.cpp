// The service's store on its own: one best row per player, tables trimmed to the rows shown, tokens kept
// for their time and replays after it storing nothing, and files of the older layouts taken over without
// losing their rows or tokens.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ScoreDatabase.h"
#include "ScoreRequest.h"
#include "engine/platform/TempFolder.h"

namespace {

using scoreserver::ScoreDatabase;
using scoreserver::ScoreRow;
using scoreserver::Submission;

Submission entry(const std::string& name, int32_t points, const std::string& mode = "S")
{
    return {"WZLD", mode, name, "t-" + mode + "-" + name + "-" + std::to_string(points), points, 1};
}

std::vector<std::string> names(ScoreDatabase& database, const std::string& mode = "S")
{
    std::vector<ScoreRow> rows;
    std::string error;
    EXPECT_TRUE(database.table("WZLD", mode, rows, error)) << error;
    std::vector<std::string> out;
    for (const ScoreRow& row : rows)
        out.push_back(row.name + ":" + std::to_string(row.points));
    return out;
}

TEST(ScoreDatabase, KeepsTheBestRowOfEachPlayerAndOnlyTheRowsShown)
{
    test::TempFolder folder;
    ScoreDatabase database(4);
    std::string error;
    ASSERT_TRUE(database.open(folder.file("s.db"), error)) << error;
    const auto outcomes = database.submit({entry("Ann", 50), entry("Bob", 70), entry("Ann", 60), entry("Cy", 60),
                                           entry("Ann", 55), entry("Dee", 10), entry("Eve", 10)});
    std::vector<int> statuses;
    std::vector<int32_t> ranks;
    for (const auto& o : outcomes) {
        statuses.push_back(o.status);
        ranks.push_back(o.rank);
    }
    // Equal points rank by when the row reached them; Eve's 10 does not enter the full table.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 200}));
    EXPECT_EQ(ranks, (std::vector<int32_t>{1, 1, 2, 3, 2, 4, 0}));
    EXPECT_EQ(names(database), (std::vector<std::string>{"Bob:70", "Ann:60", "Cy:60", "Dee:10"}));

    // A better row pushes the last one out; the same token again is refused, in any mode.
    EXPECT_EQ(database.submit({entry("Fay", 65)})[0].rank, 2);
    EXPECT_EQ(names(database), (std::vector<std::string>{"Bob:70", "Fay:65", "Ann:60", "Cy:60"}));
    Submission again = entry("Gus", 99);
    again.token = entry("Fay", 65).token;
    EXPECT_EQ(database.submit({again})[0].status, 409);
    again.mode = "R";
    EXPECT_EQ(database.submit({again})[0].status, 409);
    EXPECT_TRUE(names(database, "R").empty());
    EXPECT_EQ(names(database), (std::vector<std::string>{"Bob:70", "Fay:65", "Ann:60", "Cy:60"}));
}

int64_t tokenCount(const std::string& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tokens", -1, &count, nullptr), SQLITE_OK);
    const int64_t tokens = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return tokens;
}

struct ReplayCase {
    const char* name;
    Submission submission;
    int status;
    const char* reason;
};

// Within their time tokens refuse a replay as seen before; once forgotten, the same submissions come back
// as scores that change nothing: a player's row only rises, and a row pushed out stays below the table.
TEST(ScoreDatabase, TokensAreKeptForTheirTimeAndAReplayAfterItStoresNothing)
{
    test::TempFolder folder;
    const std::string path = folder.file("s.db");
    ScoreDatabase database(3);
    std::string error;
    ASSERT_TRUE(database.open(path, error)) << error;
    const int64_t day = 86400;
    const int64_t start = 1700000000;
    ASSERT_EQ(database.submit({entry("Ann", 50), entry("Bob", 70)}, start)[0].status, 200);
    ASSERT_EQ(database.submit({entry("Ann", 60), entry("Cy", 80), entry("Dee", 90)}, start + 20 * day)[0].status,
              200);
    const std::vector<std::string> table{"Dee:90", "Cy:80", "Bob:70"};
    ASSERT_EQ(names(database), table);
    int64_t forgotten = 0;
    ASSERT_TRUE(database.forgetTokens(start + 31 * day - 30 * day, 1000, forgotten, error)) << error;
    EXPECT_EQ(forgotten, 2);
    EXPECT_EQ(tokenCount(path), 3);

    const std::vector<ReplayCase> replays{
        {"kept, of a row in the table", entry("Dee", 90), 409, "the token was used before"},
        {"kept, of a row pushed out", entry("Ann", 60), 409, "the token was used before"},
        {"forgotten, of a row in the table", entry("Bob", 70), 200, "not above the player's best"},
        {"forgotten, of a row pushed out", entry("Ann", 50), 200, "below the table"},
    };
    for (const ReplayCase& c : replays) {
        const auto outcome = database.submit({c.submission}, start + 31 * day)[0];
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.reason, c.reason) << c.name;
        EXPECT_EQ(names(database), table) << c.name;
    }

    // Past the newest ones kept, the oldest go first.
    ASSERT_TRUE(database.forgetTokens(0, 2, forgotten, error)) << error;
    EXPECT_EQ(tokenCount(path), 2);
    EXPECT_EQ(database.submit({entry("Bob", 70)}, start + 32 * day)[0].status, 409);
}

int64_t fileSize(const std::string& path)
{
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 ? int64_t(named.st_size) : -1;
}

// Submits batches until the store's own checkpoint has written the file the path names (it grows); false
// when none came.
bool submitUntilCheckpointed(ScoreDatabase& database, const std::string& path)
{
    const int64_t before = fileSize(path);
    for (int batch = 0; batch < 400; ++batch) {
        std::vector<Submission> many;
        for (int i = 0; i < 20; ++i)
            many.push_back(entry("P" + std::to_string(batch * 20 + i), 10 + batch * 20 + i));
        database.submit(many);
        if (fileSize(path) != before)
            return true;
    }
    return false;
}

// The bytes of the file with its application id changed, written over it as cp does: the same size.
void writeSameSizeOver(const std::string& path)
{
    std::string bytes;
    {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    ASSERT_GT(bytes.size(), 72u);
    bytes[68] = char(bytes[68] ^ 0x5A);
    // Past the coarse clock's tick, so that the write's time differs from the store's own last one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Another database moved over the open one, then the store's checkpoint into the open one, which a second
// name of it shows.
void checkpointAfterAMove(ScoreDatabase& database, const std::string& path)
{
    const std::string open = path + ".open";
    const std::string other = path + ".other";
    ASSERT_EQ(::link(path.c_str(), open.c_str()), 0);
    {
        ScoreDatabase another(scoreserver::kTableRows);
        std::string error;
        ASSERT_TRUE(another.open(other, error)) << error;
    }
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(submitUntilCheckpointed(database, open)) << "no checkpoint came";
}

// The store opened on the path with one row in it.
void openWithARow(ScoreDatabase& database, const std::string& path)
{
    std::string error;
    ASSERT_TRUE(database.open(path, error)) << error;
    ASSERT_EQ(database.submit({entry("Ann", 50)})[0].status, 200);
}

struct WriterCase {
    const char* name;
    // Done to an open store with some rows.
    void (*write)(ScoreDatabase& database, const std::string& path);
    ScoreDatabase::FileState state;
    // The store's answer to a submission afterwards: it stores into a moved file, and the service refuses
    // the batch by the look after it.
    int status;
};

// In WAL mode only the store's own checkpoints write the file itself: a write it made is its own however
// the file grew, and any other is another program's, even one that leaves the size as it was.
TEST(ScoreDatabase, AFileWrittenOtherwiseThanByItsOwnCheckpointIsTakenForAnotherProgramsWrite)
{
    const std::vector<WriterCase> cases{
        {"its own checkpoint",
         [](ScoreDatabase& database, const std::string& path) {
             ASSERT_TRUE(submitUntilCheckpointed(database, path)) << "no checkpoint came";
         },
         ScoreDatabase::FileState::InPlace, 200},
        {"a copy of the same size over it",
         [](ScoreDatabase&, const std::string& path) { writeSameSizeOver(path); },
         ScoreDatabase::FileState::Damaged, 503},
        {"its own checkpoint after another file was moved over it", &checkpointAfterAMove,
         ScoreDatabase::FileState::Moved, 200},
    };
    for (const WriterCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("s.db");
        ScoreDatabase database(scoreserver::kTableRows);
        openWithARow(database, path);
        c.write(database, path);
        std::string change;
        EXPECT_EQ(database.fileState(change), c.state) << c.name << ": " << change;
        EXPECT_EQ(database.submit({entry("Bob", 70)})[0].status, c.status) << c.name;
    }
}

// The second layout kept tokens without their time: taken over, they count as seen at that moment.
TEST(ScoreDatabase, TakesOverTheSecondLayoutWithItsTokens)
{
    test::TempFolder folder;
    const std::string path = folder.file("v2.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE best (game BLOB NOT NULL, mode BLOB NOT NULL, name BLOB NOT NULL,"
            " points INTEGER NOT NULL, level INTEGER NOT NULL, sequence INTEGER NOT NULL,"
            " PRIMARY KEY (game, mode, name)) WITHOUT ROWID;"
            "CREATE INDEX best_by_rank ON best (game, mode, points DESC, sequence);"
            "CREATE TABLE tokens (game BLOB NOT NULL, token BLOB NOT NULL, PRIMARY KEY (game, token)) WITHOUT ROWID;"
            "INSERT INTO best VALUES (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Ann' AS BLOB), 50, 1, 1);"
            "INSERT INTO tokens VALUES (CAST('WZLD' AS BLOB), CAST('t-S-Ann-50' AS BLOB));"
            "PRAGMA user_version = 2;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ScoreDatabase database(3);
    std::string error;
    ASSERT_TRUE(database.open(path, error)) << error;
    EXPECT_EQ(database.openingNote(), "1 rows in 1 tables");
    EXPECT_EQ(names(database), (std::vector<std::string>{"Ann:50"}));
    int64_t forgotten = 0;
    const int64_t now = int64_t(std::time(nullptr));
    ASSERT_TRUE(database.forgetTokens(now - 86400, 1000, forgotten, error)) << error;
    EXPECT_EQ(forgotten, 0);
    EXPECT_EQ(database.submit({entry("Ann", 50)})[0].status, 409);
    EXPECT_EQ(database.submit({entry("Bob", 40)})[0].status, 200);
    EXPECT_EQ(tokenCount(path), 2);
}

TEST(ScoreDatabase, TakesOverTheFirstLayoutAndKeepsItsRows)
{
    test::TempFolder folder;
    const std::string path = folder.file("old.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, game BLOB NOT NULL, mode BLOB NOT NULL,"
            " name BLOB NOT NULL, points INTEGER NOT NULL, level INTEGER NOT NULL);"
            "INSERT INTO scores (game, mode, name, points, level) VALUES"
            " (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Ann' AS BLOB), 500, 1),"
            " (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Bob' AS BLOB), 900, 2),"
            " (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Ann' AS BLOB), 900, 3),"
            " (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Ann' AS BLOB), 700, 4),"
            " (CAST('WZLD' AS BLOB), CAST('S' AS BLOB), CAST('Cy' AS BLOB), 100, 5),"
            " (CAST('WZLD' AS BLOB), CAST('R' AS BLOB), CAST('Ann' AS BLOB), 30, 6);";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    {
        ScoreDatabase database(2);
        std::string error;
        ASSERT_TRUE(database.open(path, error)) << error;
        EXPECT_NE(database.openingNote().find("took over the older layout's 6 submissions"), std::string::npos)
            << database.openingNote();
        EXPECT_EQ(names(database), (std::vector<std::string>{"Bob:900", "Ann:900"}));
        EXPECT_EQ(names(database, "R"), (std::vector<std::string>{"Ann:30"}));
        // New rows rank behind the ones taken over at equal points.
        EXPECT_EQ(database.submit({entry("Dee", 900)})[0].rank, 0);
    }
    ScoreDatabase reopened(2);
    std::string error;
    ASSERT_TRUE(reopened.open(path, error)) << error;
    EXPECT_EQ(reopened.openingNote(), "3 rows in 2 tables");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scores", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 6);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// SQLite would follow a link at the file's name (and name the journal after the file it names), and refuses
// one at the journal's or the index's: each is refused at open with the name, and the file is not damaged.
TEST(ScoreDatabase, ALinkAtTheFilesNameOrANameBesideItIsRefusedAtOpen)
{
    for (const char* name : {"", "-wal", "-shm"}) {
        test::TempFolder folder;
        const std::string path = folder.file("s.db");
        {
            ScoreDatabase database(scoreserver::kTableRows);
            openWithARow(database, path);
        }
        const std::string linked = path + name;
        const std::string moved = folder.file("moved");
        std::ofstream(linked, std::ios::app).close();
        ASSERT_EQ(std::rename(linked.c_str(), moved.c_str()), 0) << name;
        ASSERT_EQ(::symlink(moved.c_str(), linked.c_str()), 0) << name;
        ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        EXPECT_FALSE(database.open(path, error)) << name;
        EXPECT_NE(error.find(linked + " is a symbolic link"), std::string::npos) << name << ": " << error;
        EXPECT_FALSE(database.damaged()) << name;
    }
}

} // namespace
