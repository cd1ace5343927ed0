#include "ScoreDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace scoreserver {

// A prepared statement, reset before every use and finalised with its owner.
class ScoreDatabase::Statement {
public:
    Statement(ScoreDatabase& owner, const char* sql) : m_owner(owner)
    {
        owner.noteResult(
            sqlite3_prepare_v3(owner.m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    Statement& start()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        sqlite3_bind_blob(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindText(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    int step() { return m_owner.noteResult(sqlite3_step(m_statement)); }
    int64_t integer(int column) { return sqlite3_column_int64(m_statement, column); }
    std::string bytes(int column)
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }

private:
    ScoreDatabase& m_owner;
    sqlite3_stmt* m_statement = nullptr;
};

namespace {

constexpr int kLayoutVersion = 3;

int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool isDamage(int code)
{
    return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB;
}

// What became of the file last seen as mark, by its path: "" when the path still names it.
std::string changeOf(const std::string& path, const FileMark& mark, const char* gone)
{
    FileMark named;
    if (!FileMark::of(path, named))
        return errno == ENOENT ? std::string(gone) : std::string("cannot be looked at: ") + std::strerror(errno);
    return named.sameFile(mark) ? std::string() : std::string("was replaced by another file");
}

// The file's bytes, or with the folder a file's name in it, on the disk.
bool synced(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool done = ::fsync(fd) == 0;
    ::close(fd);
    return done;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool FileMark::of(const std::string& path, FileMark& mark)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0)
        return false;
    mark.link = S_ISLNK(named.st_mode);
    mark.device = uint64_t(named.st_dev);
    mark.inode = uint64_t(named.st_ino);
    mark.size = int64_t(named.st_size);
    mark.modified = int64_t(named.st_mtim.tv_sec) * 1000000000 + named.st_mtim.tv_nsec;
    return true;
}

ScoreDatabase::ScoreDatabase(int32_t tableRows) : m_tableRows(tableRows) {}

ScoreDatabase::~ScoreDatabase()
{
    close();
}

void ScoreDatabase::close()
{
    // SQLite's checkpoint on close, cut short by a full disk, would tear the only copy of a lost journal's
    // pages; one that finds no room leaves the journal whole under its name for the next open.
    const bool keepJournal = m_db && (damaged() || holdsLostJournal() || (m_select && !roomForCheckpoint()));
    m_addToken.reset();
    m_findBest.reset();
    m_lastShown.reset();
    m_putBest.reset();
    m_trim.reset();
    m_rankOf.reset();
    m_select.reset();
    if (keepJournal)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

int ScoreDatabase::noteResult(int code)
{
    if (isDamage(code) && m_damage.empty())
        m_damage = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    return code;
}

void ScoreDatabase::noteOwnWrite()
{
    // A path that names another file by now keeps the open file's mark, so that the next look sees the move.
    FileMark named;
    if (FileMark::of(m_path, named) && named.sameFile(m_mark))
        m_mark = named;
}

bool ScoreDatabase::writtenOnlyByUs(std::string& change) const
{
    FileMark now;
    if (!FileMark::of(m_path, now) || !now.sameFile(m_mark))
        return true;
    if (now.size == m_mark.size && now.modified == m_mark.modified)
        return true;
    change = "was written by another program (its size or modification time changed since the service's last "
             "write to it, as a copy over it does)";
    return false;
}

bool ScoreDatabase::checkFile()
{
    Statement check(*this, "PRAGMA quick_check(1)");
    if (!check.ok() || check.step() != SQLITE_ROW)
        return false;
    std::string verdict = check.bytes(0);
    if (verdict == "ok")
        return true;
    // "*** in database main ***\nPage 13: btreeInitPage() returns error code 11": the finding on one line.
    const std::string heading = "*** in database main ***\n";
    if (verdict.rfind(heading, 0) == 0)
        verdict.erase(0, heading.size());
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');
    m_damage = "SQLite's check finds: " + verdict;
    return false;
}

bool ScoreDatabase::roomForCheckpoint()
{
    Statement pages(*this, "PRAGMA page_count");
    Statement size(*this, "PRAGMA page_size");
    if (!pages.ok() || !size.ok() || pages.step() != SQLITE_ROW || size.step() != SQLITE_ROW)
        return false;
    sqlite3_int64 needed = pages.integer(0) * size.integer(0);
    const bool room = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_SIZE_HINT, &needed) == SQLITE_OK;
    noteOwnWrite();
    return room;
}

void ScoreDatabase::checkpointIfDue()
{
    if (m_journalFrames < kCheckpointFrames || damaged())
        return;
    std::string change;
    if (!writtenOnlyByUs(change)) {
        m_damage = "it " + change;
        return;
    }
    if (!roomForCheckpoint())
        return;
    noteResult(sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr));
    m_journalFrames = 0;
    noteOwnWrite();
}

int ScoreDatabase::onJournalCommit(void* self, sqlite3*, const char*, int frames)
{
    static_cast<ScoreDatabase*>(self)->m_journalFrames = frames;
    return SQLITE_OK;
}

bool ScoreDatabase::holdsLostJournal() const
{
    return m_db && !changeOf(m_journalPath, m_journalMark, "was removed").empty();
}

bool ScoreDatabase::checkpointAndClose(std::string& error)
{
    if (!m_db)
        return true;
    const bool inPlace = changeOf(m_path, m_mark, "was deleted or moved away").empty();
    if (inPlace && holdsLostJournal())
        return rewriteAndClose(error);
    const bool indexLost = inPlace && !changeOf(m_indexPath, m_indexMark, "was removed").empty();
    if (!roomForCheckpoint()) {
        error = "there is no room on its disk for the journal's pages";
        return false;
    }
    if (sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
        error = lastError();
        // A checkpoint cut short by a reader has written part of the journal into the file: the store's own
        // write, which the next look must not take for another program's (a lost journal's file is in place).
        noteOwnWrite();
        return false;
    }
    close();
    // A file its path no longer names is let go whole: another service may take it by the name it has now.
    if (!inPlace)
        m_fileLock.release();
    // What is at the index's name is another program's index of the journal as it was: the next open makes
    // its own.
    if (indexLost)
        ::unlink(m_indexPath.c_str());
    return true;
}

bool ScoreDatabase::rewriteAndClose(std::string& error)
{
    const std::string rewritten = m_path + "-rewritten";
    ::unlink(rewritten.c_str());
    bool written = false;
    {
        Statement into(*this, "VACUUM INTO ?1");
        written = into.ok() && into.bindText(1, rewritten).step() == SQLITE_DONE;
        if (!written)
            error = "cannot write it with its journal into " + rewritten + ": " + lastError();
    }
    // Locked before it takes the file's place, so that no second service can take it by its new name.
    DatabaseFileLock rewrittenLock;
    if (written && !rewrittenLock.take(rewritten, error)) {
        error = "cannot lock " + rewritten + ": " + error;
        written = false;
    }
    if (written && !keepOwnerAndMode(rewrittenLock.descriptor(), rewritten, error))
        written = false;
    if (written && ::fsync(rewrittenLock.descriptor()) != 0) {
        error = "cannot sync " + rewritten + ": " + std::strerror(errno);
        written = false;
    }
    if (!written) {
        ::unlink(rewritten.c_str());
        return false;
    }
    // The names beside the file belong to the file it replaces; the next open would read them as its own.
    ::unlink(m_journalPath.c_str());
    ::unlink(m_indexPath.c_str());
    if (std::rename(rewritten.c_str(), m_path.c_str()) != 0) {
        error = "cannot move " + rewritten + " into its place: " + std::strerror(errno);
        ::unlink(rewritten.c_str());
        return false;
    }
    m_fileLock = std::move(rewrittenLock);
    m_rewritten = FileMark::of(m_path, m_rewrittenMark);
    synced(folderOf(m_path), O_DIRECTORY);
    close();
    m_notices.push_back("rewrote the database " + m_path +
                        " with the journal it held into a new file, which took its place");
    return true;
}

bool ScoreDatabase::keepOwnerAndMode(int fd, const std::string& rewritten, std::string& error)
{
    // SQLite makes the new file as the service's user with its own mode; the one it replaces may have been
    // given others.
    struct stat file {};
    struct stat made {};
    if (::fstat(m_fileLock.descriptor(), &file) != 0 || ::fstat(fd, &made) != 0) {
        error = "cannot look at the file and " + rewritten + ": " + std::strerror(errno);
        return false;
    }
    // Only root may give a file away: another user's service keeps the file its own, and says so.
    const bool otherOwner = made.st_uid != file.st_uid || made.st_gid != file.st_gid;
    if (otherOwner && ::fchown(fd, file.st_uid, file.st_gid) != 0 && made.st_uid != file.st_uid)
        m_notices.push_back("warning: the rewritten database " + m_path + " belongs to the service's user (uid " +
                            std::to_string(made.st_uid) + "), no longer to uid " +
                            std::to_string(file.st_uid) + ": " + std::strerror(errno));
    if (::fchmod(fd, file.st_mode & 07777) != 0) {
        error = "cannot give " + rewritten + " the file's mode: " + std::strerror(errno);
        return false;
    }
    return true;
}

// The rewrite made the file anew with no journal or index: what has come to their names since is another
// file's, which the open would read as its own.
bool ScoreDatabase::setAsideWhatCameAfterRewrite(std::string& error)
{
    FileMark named;
    if (!m_rewritten || !FileMark::of(m_path, named) || !named.sameFile(m_rewrittenMark))
        return true;
    for (const std::string* name : {&m_journalPath, &m_indexPath}) {
        FileMark there;
        if (!FileMark::of(*name, there))
            continue;
        const std::string aside = *name + ".after-rewrite";
        if (std::rename(name->c_str(), aside.c_str()) != 0) {
            error = "cannot move " + *name + ", which came after the rewrite, aside: " + std::strerror(errno);
            return false;
        }
        const char* what = name == &m_journalPath ? "journal" : "index";
        m_notices.push_back("moved " + *name + " aside to " + aside +
                            ": it came after the service rewrote the database into a new file, whose " + what +
                            " it cannot be");
    }
    return true;
}

std::vector<std::string> ScoreDatabase::takeNotices()
{
    return std::exchange(m_notices, {});
}

ScoreDatabase::FileState ScoreDatabase::fileState(std::string& change)
{
    change = changeOf(m_path, m_mark, "was deleted or moved away");
    if (!change.empty())
        return FileState::Moved;
    if (damaged() || !writtenOnlyByUs(change)) {
        if (m_damage.empty())
            m_damage = "it " + change;
        change = "is damaged: " + m_damage;
        return FileState::Damaged;
    }
    change = changeOf(m_journalPath, m_journalMark, "was removed");
    if (!change.empty())
        return FileState::JournalLost;
    change = changeOf(m_indexPath, m_indexMark, "was removed");
    return change.empty() ? FileState::InPlace : FileState::IndexLost;
}

bool ScoreDatabase::reopen(std::string& error)
{
    close();
    return setAsideWhatCameAfterRewrite(error) && openFile(m_path, SQLITE_OPEN_READWRITE, error);
}

bool ScoreDatabase::execute(const char* sql)
{
    return noteResult(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)) == SQLITE_OK;
}

std::string ScoreDatabase::lastError() const
{
    if (!m_db)
        return "out of memory";
    std::string text = sqlite3_errmsg(m_db);
    const int code = sqlite3_errcode(m_db) & 0xFF;
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN)
        return text;
    if (const int system = sqlite3_system_errno(m_db))
        text += std::string(" (") + std::strerror(system) + ")";
    // A write past a size limit (EFBIG) is an I/O error to SQLite, whose reason it mostly does not keep.
    rlimit limit{};
    if (code == SQLITE_IOERR && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        text += "; the service may write no file past " + std::to_string(limit.rlim_cur) +
                " bytes (a file size limit: LimitFSIZE=, ulimit -f)";
    return text;
}

bool ScoreDatabase::createLayout()
{
    return execute("CREATE TABLE IF NOT EXISTS best ("
                   " game BLOB NOT NULL, mode BLOB NOT NULL, name BLOB NOT NULL,"
                   " points INTEGER NOT NULL, level INTEGER NOT NULL, sequence INTEGER NOT NULL,"
                   " PRIMARY KEY (game, mode, name)) WITHOUT ROWID") &&
           execute("CREATE INDEX IF NOT EXISTS best_by_rank ON best (game, mode, points DESC, sequence)") &&
           execute("CREATE TABLE IF NOT EXISTS tokens ("
                   " game BLOB NOT NULL, token BLOB NOT NULL, seen INTEGER NOT NULL DEFAULT 0,"
                   " PRIMARY KEY (game, token)) WITHOUT ROWID") &&
           addTokenTimes() && execute("CREATE INDEX IF NOT EXISTS tokens_by_age ON tokens (seen)");
}

// The second layout kept tokens without the time they came: they count as seen when the layout is taken over.
bool ScoreDatabase::addTokenTimes()
{
    Statement column(*this, "SELECT COUNT(*) FROM pragma_table_info('tokens') WHERE name = 'seen'");
    if (!column.ok() || column.step() != SQLITE_ROW)
        return false;
    if (column.integer(0) != 0)
        return true;
    if (!execute("ALTER TABLE tokens ADD COLUMN seen INTEGER NOT NULL DEFAULT 0"))
        return false;
    Statement stamp(*this, "UPDATE tokens SET seen = ?1");
    return stamp.ok() && stamp.bind(1, secondsNow()).step() == SQLITE_DONE;
}

// The first layout kept every submission in "scores"; its best row per name becomes the name's row, and the
// submissions themselves stay where they are.
bool ScoreDatabase::takeOverOldLayout()
{
    Statement old(*this, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'scores'");
    if (!old.ok() || old.step() != SQLITE_ROW)
        return false;
    if (old.integer(0) == 0)
        return true;
    const bool copied =
        execute("INSERT OR IGNORE INTO best (game, mode, name, points, level, sequence)"
                " SELECT game, mode, name, points, level, id FROM (SELECT *, ROW_NUMBER() OVER"
                " (PARTITION BY game, mode, name ORDER BY points DESC, id) AS n FROM scores) WHERE n = 1");
    if (!copied)
        return false;
    Statement trim(*this, "DELETE FROM best WHERE (game, mode, name) IN (SELECT game, mode, name FROM"
                         " (SELECT game, mode, name, ROW_NUMBER() OVER (PARTITION BY game, mode"
                         " ORDER BY points DESC, sequence) AS n FROM best) WHERE n > ?)");
    if (!trim.ok() || trim.bind(1, int64_t(m_tableRows)).step() != SQLITE_DONE)
        return false;
    Statement count(*this, "SELECT COUNT(*) FROM scores");
    if (count.ok() && count.step() == SQLITE_ROW)
        m_openingNote += "; took over the older layout's " + std::to_string(count.integer(0)) +
                         " submissions as best rows (they stay in table scores)";
    return true;
}

bool ScoreDatabase::open(const std::string& path, std::string& error)
{
    close();
    m_rewritten = false;
    m_path = path;
    m_journalPath = path + "-wal";
    m_indexPath = path + "-shm";
    return openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

bool ScoreDatabase::openFile(const std::string& path, int flags, std::string& error)
{
    if (prepare(path, flags, error)) {
        // The names beside the file are its journal's and index's now.
        m_rewritten = false;
        return true;
    }
    close();
    return false;
}

bool ScoreDatabase::prepare(const std::string& path, int flags, std::string& error)
{
    m_openingNote.clear();
    m_damage.clear();
    m_journalFrames = 0;
    // SQLite opens the file a link at its name names, its journal and index then named after that file, and
    // refuses a link at the journal's or the index's name; a link at the journal's may name the journal of
    // the file that a rewrite replaced.
    const std::pair<const std::string*, const char*> names[] = {
        {&path, "put the file it names in its place"},
        {&m_journalPath,
         "when the file it names is this database's journal, moved away while a service ran that did not log "
         "\"rewrote the database\" afterwards, put that file in its place; after such a line it is the old "
         "file's journal, which the rewritten file does not need and which would damage it: remove the link"},
        {&m_indexPath, "remove the link: the next start makes the index again from the journal"},
    };
    for (const auto& [name, advice] : names) {
        FileMark named;
        if (FileMark::of(*name, named) && named.link) {
            error = *name + " is a symbolic link: the service takes only a file there; " + advice;
            return false;
        }
    }
    // SQLite takes an empty file for a new database; an existing one is what a file cut to nothing leaves.
    FileMark existing;
    if (FileMark::of(path, existing) && existing.size == 0) {
        m_damage = "it is empty (0 bytes), as a file cut short to nothing is";
        error = "the file is damaged (" + m_damage + ")";
        return false;
    }
    if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = lastError();
        return false;
    }
    // SQLite has opened the file (made it, when there was none) and read nothing of it yet.
    if (!m_fileLock.take(path, error))
        return false;
    if (!FileMark::of(path, m_mark) || !m_fileLock.isOf(m_mark.device, m_mark.inode)) {
        error = "the file its path names changed while it was opened";
        return false;
    }
    // A file it may not write SQLite opens read-only without a word, and every write would fail.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        error = "the service may not write the file (SQLite could open it only to read): give the user the "
                "service runs as write access to it and to its folder";
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // Grown a page at a time through the size hint, the file takes the room a checkpoint writes into before
    // the checkpoint writes a page (see roomForCheckpoint).
    int chunk = 0;
    {
        Statement size(*this, "PRAGMA page_size");
        chunk = size.ok() && size.step() == SQLITE_ROW ? int(size.integer(0)) : 0;
    }
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_CHUNK_SIZE, &chunk);
    // The commits' hook replaces SQLite's automatic checkpoint: the store checkpoints itself, after it has
    // looked whether the file is still as its last write left it.
    sqlite3_wal_hook(m_db, &ScoreDatabase::onJournalCommit, this);
    // Checked in WAL mode, so that a journal left beside the file is read with it as it will be used.
    if (!execute("PRAGMA journal_mode=WAL") || !checkFile()) {
        error = damaged() ? "the file is damaged (" + m_damage + ")" : lastError();
        return false;
    }
    if (!execute("PRAGMA synchronous=FULL") || !execute("PRAGMA temp_store=MEMORY")) {
        error = lastError();
        return false;
    }
    if (!FileMark::of(m_journalPath, m_journalMark) || !FileMark::of(m_indexPath, m_indexMark)) {
        error = "cannot look at the journal " + m_journalPath + " and the index " + m_indexPath + ": " +
                std::strerror(errno);
        return false;
    }
    int64_t found = 0;
    {
        Statement version(*this, "PRAGMA user_version");
        if (!version.ok() || version.step() != SQLITE_ROW) {
            error = lastError();
            return false;
        }
        found = version.integer(0);
    }
    if (found > kLayoutVersion) {
        error = "the file has layout " + std::to_string(found) + ", newer than this service's " +
                std::to_string(kLayoutVersion);
        return false;
    }
    if (found < kLayoutVersion) {
        const bool updated = execute("BEGIN IMMEDIATE") && createLayout() && takeOverOldLayout() &&
                             execute("PRAGMA user_version = 3") && execute("COMMIT");
        if (!updated) {
            error = lastError();
            execute("ROLLBACK");
            return false;
        }
    }
    Statement summary(
        *this, "SELECT COUNT(*), COUNT(DISTINCT game || '/' || mode), COALESCE(MAX(sequence), 0) FROM best");
    if (!summary.ok() || summary.step() != SQLITE_ROW) {
        error = lastError();
        return false;
    }
    m_nextSequence = summary.integer(2) + 1;
    m_openingNote = std::to_string(summary.integer(0)) + " rows in " + std::to_string(summary.integer(1)) +
                    " tables" + m_openingNote;

    m_addToken = std::make_unique<Statement>(*this, "INSERT OR IGNORE INTO tokens (game, token, seen)"
                                                   " VALUES (?1, ?2, ?3)");
    m_findBest = std::make_unique<Statement>(*this, "SELECT points, sequence FROM best WHERE game = ?1 AND"
                                                    " mode = ?2 AND name = ?3");
    m_lastShown = std::make_unique<Statement>(*this, "SELECT points FROM best WHERE game = ?1 AND mode = ?2"
                                                    " ORDER BY points DESC, sequence LIMIT 1 OFFSET ?3");
    m_putBest = std::make_unique<Statement>(
        *this, "INSERT INTO best (game, mode, name, points, level, sequence) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
              " ON CONFLICT (game, mode, name) DO UPDATE SET points = excluded.points, level = excluded.level,"
              " sequence = excluded.sequence");
    m_trim = std::make_unique<Statement>(*this, "DELETE FROM best WHERE game = ?1 AND mode = ?2 AND name IN"
                                               " (SELECT name FROM best WHERE game = ?1 AND mode = ?2"
                                               " ORDER BY points DESC, sequence LIMIT -1 OFFSET ?3)");
    m_rankOf = std::make_unique<Statement>(*this, "SELECT COUNT(*) FROM best WHERE game = ?1 AND mode = ?2 AND"
                                                 " (points > ?3 OR (points = ?3 AND sequence < ?4))");
    m_select = std::make_unique<Statement>(*this, "SELECT name, points, level FROM best WHERE game = ?1 AND"
                                                 " mode = ?2 ORDER BY points DESC, sequence LIMIT ?3");
    for (const auto* statement : {&m_addToken, &m_findBest, &m_lastShown, &m_putBest, &m_trim, &m_rankOf, &m_select}) {
        if (!(*statement)->ok()) {
            error = lastError();
            return false;
        }
    }
    noteOwnWrite();
    return true;
}

SubmitOutcome ScoreDatabase::store(const Submission& s, int64_t now)
{
    const auto failed = [this] { return SubmitOutcome{500, 0, "the score could not be stored: " + lastError()}; };
    if (m_addToken->start().bind(1, s.game).bind(2, s.token).bind(3, now).step() != SQLITE_DONE)
        return failed();
    if (sqlite3_changes(m_db) == 0)
        return {409, 0, "the token was used before"};

    const auto rankOf = [&](int64_t points, int64_t sequence) -> int32_t {
        Statement& rank = m_rankOf->start().bind(1, s.game).bind(2, s.mode).bind(3, points).bind(4, sequence);
        return rank.step() == SQLITE_ROW ? int32_t(rank.integer(0) + 1) : 0;
    };
    Statement& best = m_findBest->start().bind(1, s.game).bind(2, s.mode).bind(3, s.name);
    int step = best.step();
    if (step == SQLITE_ROW) {
        const int64_t points = best.integer(0);
        const int64_t sequence = best.integer(1);
        if (points >= s.points) {
            const int32_t rank = rankOf(points, sequence);
            return rank > 0 ? SubmitOutcome{200, rank, "not above the player's best"} : failed();
        }
    } else if (step == SQLITE_DONE) {
        Statement& last = m_lastShown->start().bind(1, s.game).bind(2, s.mode).bind(3, int64_t(m_tableRows - 1));
        step = last.step();
        if (step == SQLITE_ROW && last.integer(0) >= s.points)
            return {200, 0, "below the table"};
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return failed();
    const int64_t sequence = m_nextSequence++;
    if (m_putBest->start()
                .bind(1, s.game)
                .bind(2, s.mode)
                .bind(3, s.name)
                .bind(4, int64_t(s.points))
                .bind(5, int64_t(s.level))
                .bind(6, sequence)
                .step() != SQLITE_DONE ||
        m_trim->start().bind(1, s.game).bind(2, s.mode).bind(3, int64_t(m_tableRows)).step() != SQLITE_DONE)
        return failed();
    const int32_t rank = rankOf(s.points, sequence);
    return rank > 0 ? SubmitOutcome{200, rank, "stored"} : failed();
}

std::vector<SubmitOutcome> ScoreDatabase::submit(const std::vector<Submission>& batch)
{
    return submit(batch, secondsNow());
}

std::vector<SubmitOutcome> ScoreDatabase::submit(const std::vector<Submission>& batch, int64_t now)
{
    if (!m_db)
        return std::vector<SubmitOutcome>(batch.size(), {503, 0, "the database is not open"});
    if (damaged())
        return std::vector<SubmitOutcome>(batch.size(), {503, 0, "the database is damaged"});
    if (!execute("BEGIN IMMEDIATE"))
        return std::vector<SubmitOutcome>(batch.size(), {500, 0, "the store is busy: " + lastError()});
    std::vector<SubmitOutcome> outcomes;
    outcomes.reserve(batch.size());
    for (const Submission& submission : batch) {
        execute("SAVEPOINT one");
        outcomes.push_back(store(submission, now));
        resetStatements();
        if (outcomes.back().status == 500)
            execute("ROLLBACK TO one");
        execute("RELEASE one");
    }
    if (!execute("COMMIT")) {
        const std::string reason = "the scores could not be committed: " + lastError();
        execute("ROLLBACK");
        for (SubmitOutcome& outcome : outcomes)
            outcome = {500, 0, reason};
    }
    checkpointIfDue();
    return outcomes;
}

bool ScoreDatabase::forgetTokens(int64_t seenBefore, int64_t keep, int64_t& forgotten, std::string& error)
{
    if (!m_db || damaged()) {
        error = m_db ? "the database is damaged: " + m_damage : "the database is not open";
        return false;
    }
    Statement old(*this, "DELETE FROM tokens WHERE seen < ?1");
    Statement surplus(*this, "DELETE FROM tokens WHERE seen < (SELECT seen FROM tokens ORDER BY seen DESC"
                            " LIMIT 1 OFFSET ?1)");
    forgotten = 0;
    if (!old.ok() || old.bind(1, seenBefore).step() != SQLITE_DONE) {
        error = lastError();
        return false;
    }
    forgotten += sqlite3_changes(m_db);
    if (!surplus.ok() || surplus.bind(1, std::max<int64_t>(keep - 1, 0)).step() != SQLITE_DONE) {
        error = lastError();
        return false;
    }
    forgotten += sqlite3_changes(m_db);
    checkpointIfDue();
    return true;
}

bool ScoreDatabase::table(const std::string& game, const std::string& mode, std::vector<ScoreRow>& rows,
                          std::string& error)
{
    rows.clear();
    if (!m_db) {
        error = "the database is not open";
        return false;
    }
    Statement& select = m_select->start().bind(1, game).bind(2, mode).bind(3, int64_t(m_tableRows));
    int step = 0;
    while ((step = select.step()) == SQLITE_ROW)
        rows.push_back({select.bytes(0), int32_t(select.integer(1)), int32_t(select.integer(2))});
    const bool read = step == SQLITE_DONE;
    if (!read)
        error = lastError();
    resetStatements();
    return read;
}

void ScoreDatabase::resetStatements()
{
    for (const auto* statement : {&m_addToken, &m_findBest, &m_lastShown, &m_putBest, &m_trim, &m_rankOf, &m_select})
        (*statement)->start();
}

} // namespace scoreserver
