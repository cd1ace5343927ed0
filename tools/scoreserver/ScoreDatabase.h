#pragma once
// The score service's store: every accepted submission as one row of a SQLite table, ranked by points and
// then by the order of submission. Every statement binds its values; each submission is one transaction.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace scoreserver {

struct ScoreRow {
    std::string name;
    int32_t points = 0;
    int32_t level = 0;
};

class ScoreDatabase {
public:
    ~ScoreDatabase();

    // False with the reason in error when the file cannot be opened or set up.
    bool open(const std::string& path, std::string& error);

    // The new row's rank among the table's rows; 0 when it could not be stored.
    int32_t submit(const std::string& game, const std::string& mode, const ScoreRow& row);
    // The first rows of the table, best first.
    std::vector<ScoreRow> table(const std::string& game, const std::string& mode, int32_t limit);

private:
    bool execute(const char* sql);

    sqlite3* m_db = nullptr;
};

} // namespace scoreserver
