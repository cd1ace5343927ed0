// The service's store on its own: one best row per player, tables trimmed to the rows shown, tokens kept,
// and a file of the first layout (every submission a row) taken over without losing its best rows.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "ScoreDatabase.h"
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

} // namespace
