#include "ScoreDatabase.h"

#include <sqlite3.h>

#include <cstdio>

namespace scoreserver {

namespace {

// Finalises its statement on every way out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    void bind(int index, const std::string& text)
    {
        sqlite3_bind_blob(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    int step() { return sqlite3_step(m_statement); }
    int64_t integer(int column) { return sqlite3_column_int64(m_statement, column); }
    std::string bytes(int column)
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

ScoreDatabase::~ScoreDatabase()
{
    sqlite3_close(m_db);
}

bool ScoreDatabase::execute(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ScoreDatabase::open(const std::string& path, std::string& error)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    const bool ready = execute("PRAGMA journal_mode=WAL") && execute("PRAGMA synchronous=FULL") &&
                       execute("CREATE TABLE IF NOT EXISTS scores ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " game BLOB NOT NULL, mode BLOB NOT NULL, name BLOB NOT NULL,"
                               " points INTEGER NOT NULL, level INTEGER NOT NULL)") &&
                       execute("CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (game, mode, points DESC, id)");
    if (!ready)
        error = sqlite3_errmsg(m_db);
    return ready;
}

int32_t ScoreDatabase::submit(const std::string& game, const std::string& mode, const ScoreRow& row)
{
    if (!execute("BEGIN IMMEDIATE"))
        return 0;
    int64_t rank = 0;
    {
        Statement insert(m_db, "INSERT INTO scores (game, mode, name, points, level) VALUES (?, ?, ?, ?, ?)");
        if (insert.ok()) {
            insert.bind(1, game);
            insert.bind(2, mode);
            insert.bind(3, row.name);
            insert.bind(4, row.points);
            insert.bind(5, row.level);
        }
        if (insert.ok() && insert.step() == SQLITE_DONE) {
            const int64_t id = sqlite3_last_insert_rowid(m_db);
            Statement ahead(m_db, "SELECT COUNT(*) FROM scores WHERE game = ? AND mode = ? AND"
                                  " (points > ? OR (points = ? AND id < ?))");
            if (ahead.ok()) {
                ahead.bind(1, game);
                ahead.bind(2, mode);
                ahead.bind(3, row.points);
                ahead.bind(4, row.points);
                ahead.bind(5, id);
                if (ahead.step() == SQLITE_ROW)
                    rank = ahead.integer(0) + 1;
            }
        }
    }
    if (rank == 0 || !execute("COMMIT")) {
        execute("ROLLBACK");
        return 0;
    }
    return rank > INT32_MAX ? INT32_MAX : int32_t(rank);
}

std::vector<ScoreRow> ScoreDatabase::table(const std::string& game, const std::string& mode, int32_t limit)
{
    std::vector<ScoreRow> rows;
    Statement select(m_db, "SELECT name, points, level FROM scores WHERE game = ? AND mode = ?"
                           " ORDER BY points DESC, id ASC LIMIT ?");
    if (!select.ok())
        return rows;
    select.bind(1, game);
    select.bind(2, mode);
    select.bind(3, limit);
    while (select.step() == SQLITE_ROW)
        rows.push_back({select.bytes(0), int32_t(select.integer(1)), int32_t(select.integer(2))});
    return rows;
}

} // namespace scoreserver
