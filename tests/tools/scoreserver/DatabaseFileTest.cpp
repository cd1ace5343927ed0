// The database file under a running service, as an operator's hands change it: a backup taken while it
// runs, that backup moved over the file, the file deleted and put back, a copy written over it, a damaged
// file. Every score the service acknowledged is found afterwards in the file its path names, and nothing
// is acknowledged into a damaged one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// As cp writes over an existing file: the file keeps its place and takes the other's bytes.
bool copyOver(const std::string& from, const std::string& to)
{
    const std::string bytes = test::readFile(from);
    const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    return written && !bytes.empty();
}

// A database file of its own, with one row.
void makeOtherDatabase(const std::string& path)
{
    scoreserver::ScoreDatabase other(scoreserver::kTableRows);
    std::string error;
    ASSERT_TRUE(other.open(path, error)) << error;
    ASSERT_EQ(other.submit({{"WZLD", "S", "Other", "1x2x3", 5, 1}}).front().status, 200);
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

// The journal beside the file, moved aside and put back under its name as another file.
bool replaceJournal(const std::string& database)
{
    const std::string journal = database + "-wal";
    const std::string copy = database + "-copy";
    std::ofstream(copy, std::ios::binary) << test::readFile(journal);
    return std::rename(copy.c_str(), journal.c_str()) == 0;
}

struct SeamCase {
    const char* name;
    enum class Change { MoveOver, CopyOver, RemoveJournal, ReplaceJournal } change;
    const char* logged;
    // The batch stored meanwhile is acknowledged: its rows are in the file the path names.
    bool betweenTaken;
    // Once the changed file is noticed, submissions are taken again (from the file the path names now).
    bool takenAgain;
};

// The file or its journal changes after the service looked at them before a batch and before the batch is
// committed: the batch goes into the file and journal the service has open, and the look after the commit
// refuses it, or, when only the journal's name changed, writes the journal into the file and takes it.
TEST(DatabaseFile, AFileChangedBetweenTheLookBeforeABatchAndItsCommitIsNoticedAfterTheCommit)
{
    using Change = SeamCase::Change;
    const std::vector<SeamCase> cases{
        {"another file moved over it", Change::MoveOver, "error: the database %s was replaced by another file",
         false, true},
        {"another file copied over it", Change::CopyOver,
         "error: the database %s is damaged: it was written by another program", false, false},
        {"its journal removed", Change::RemoveJournal, "error: the journal %s-wal was removed", true, true},
        {"its journal replaced", Change::ReplaceJournal, "error: the journal %s-wal was replaced by another file",
         true, true},
    };
    for (const SeamCase& c : cases) {
        test::TempFolder folder;
        const scoreserver::ServiceConfig config = test::testConfig(folder);
        const std::string other = folder.file("other.db");
        makeOtherDatabase(other);
        const std::string path = config.databasePath;
        std::vector<Sent> before;
        std::vector<Sent> between;
        std::vector<Sent> after;
        std::atomic<bool> changed{false};
        {
            test::RunningService running(config);
            ASSERT_TRUE(running.started()) << running.error();
            before = submitStream(running.port(), "Before", 2);
            std::atomic<bool> once{true};
            running.service().setBeforeCommit([&] {
                if (!once.exchange(false))
                    return;
                switch (c.change) {
                case Change::MoveOver: changed = std::rename(other.c_str(), path.c_str()) == 0; break;
                case Change::CopyOver: changed = copyOver(other, path); break;
                case Change::RemoveJournal: changed = ::unlink((path + "-wal").c_str()) == 0; break;
                case Change::ReplaceJournal: changed = replaceJournal(path); break;
                }
            });
            between = submitStream(running.port(), "Between", 1);
            after = submitStream(running.port(), "After", 2);
        }
        ASSERT_TRUE(changed.load()) << c.name;
        EXPECT_EQ(acknowledged(before), 2) << c.name;
        EXPECT_EQ(acknowledged(between), c.betweenTaken ? 1 : 0) << c.name;
        EXPECT_EQ(acknowledged(after), c.takenAgain ? 2 : 0) << c.name;
        const std::string log = test::readFile(config.logPath);
        std::string logged = c.logged;
        logged.replace(logged.find("%s"), 2, path);
        EXPECT_NE(log.find(logged), std::string::npos) << c.name << "\n" << log;
        if (c.change == Change::MoveOver) {
            const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
            EXPECT_TRUE(holds(rows, {"Other", 5, 200})) << c.name;
            EXPECT_FALSE(holds(rows, between.front())) << c.name;
            for (const Sent& s : after)
                EXPECT_TRUE(holds(rows, s)) << c.name << ": " << s.name;
        } else if (c.betweenTaken) {
            const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
            for (const std::vector<Sent>* part : {&before, &between, &after}) {
                for (const Sent& s : *part)
                    EXPECT_TRUE(holds(rows, s)) << c.name << ": acknowledged " << s.name << " is not in the file";
            }
        }
    }
}

// Submits one score after the other until told to stop, keeping every reply's status in order.
class Submitter {
public:
    Submitter(int port, const std::string& prefix)
        : m_thread([this, port, prefix] {
              for (int i = 0; !m_stop.load() && i < 5000; ++i) {
                  const std::vector<Sent> one = submitStream(port, prefix + std::to_string(i) + "-", 1);
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_sent.push_back(one.front());
              }
          })
    {
    }
    ~Submitter() { finish(); }
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Waits until the count of replies with the status reaches count; false when it did not in the time.
    bool waitFor(int status, int count, std::chrono::seconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                int seen = 0;
                for (const Sent& s : m_sent)
                    seen += s.status == status ? 1 : 0;
                if (seen >= count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    const std::vector<Sent>& sent() const { return m_sent; }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
    std::thread m_thread;
};

// The operator's mistake: a backup copied with cp over the file the service has open, while submissions
// come. The service notices the write before its next batch (or after its commit) and acknowledges nothing
// from then on, while fetches are answered still. It writes the file no more, not even the checkpoint of
// its stop: its journal still holds every page it wrote since it began (no checkpoint came yet), so a new
// start, which checks the file with its journal, finds every score it acknowledged. The guide's restore of
// the backup then starts with the backup's rows.
TEST(DatabaseFile, ACopyOverTheOpenFileStopsSubmissionsAndTheServiceWritesItNoMore)
{
    test::TempFolder folder;
    const scoreserver::ServiceConfig config = test::testConfig(folder);
    const std::string backup = folder.file("backup.db");
    std::vector<Sent> acknowledgedOnes;
    std::vector<Sent> sent;
    {
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << running.error();
        acknowledgedOnes = submitStream(running.port(), "Kept", 10);
        backUp(config.databasePath, backup);
        Submitter submitter(running.port(), "During");
        ASSERT_TRUE(submitter.waitFor(200, 5, std::chrono::seconds(10)));
        ASSERT_TRUE(copyOver(backup, config.databasePath));
        EXPECT_TRUE(submitter.waitFor(503, 5, std::chrono::seconds(10)));
        submitter.finish();
        EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"))), 200);
        sent = submitter.sent();
    }
    bool refused = false;
    for (const Sent& s : sent) {
        refused = refused || s.status == 503;
        EXPECT_FALSE(refused && s.status == 200) << s.name << " acknowledged after a refusal";
        if (s.status == 200)
            acknowledgedOnes.push_back(s);
    }
    const std::string log = test::readFile(config.logPath);
    const std::string noticed = "error: the database " + config.databasePath + " is damaged: ";
    EXPECT_NE(log.find(noticed), std::string::npos) << log;
    EXPECT_EQ(test::readFile(config.databasePath), test::readFile(backup)) << "the service wrote the copy";
    {
        test::RunningService restarted(config);
        ASSERT_TRUE(restarted.started()) << restarted.error();
    }
    const std::vector<scoreserver::ScoreRow> rows = rowsInFile(config.databasePath);
    for (const Sent& s : acknowledgedOnes)
        EXPECT_TRUE(holds(rows, s)) << "acknowledged " << s.name << " is not in the file";
    // The guide's restore: the backup in the file's place, the journal beside it removed.
    ASSERT_EQ(std::rename(backup.c_str(), config.databasePath.c_str()), 0);
    ::unlink((config.databasePath + "-wal").c_str());
    ::unlink((config.databasePath + "-shm").c_str());
    test::RunningService restored(config);
    ASSERT_TRUE(restored.started()) << restored.error();
    EXPECT_EQ(test::tableOf(restored.port(), "S").size(), 10u);
}

// Another program makes the schema name a page of the wrong kind, through SQLite and its journal, so that the
// file itself is not written: the service's next statement finds the database damaged, the batch is refused
// and so is every later one, with one error line; a new start refuses the file.
TEST(DatabaseFile, AStatementThatFindsTheFileDamagedStopsSubmissionsUntilTheServiceIsRestarted)
{
    test::TempFolder folder;
    const scoreserver::ServiceConfig config = test::testConfig(folder);
    std::vector<Sent> before;
    std::vector<Sent> after;
    {
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << running.error();
        before = submitStream(running.port(), "Before", 3);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(config.databasePath.c_str(), &other), SQLITE_OK);
        sqlite3_stmt* version = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA schema_version", -1, &version, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
        const std::string bump = "PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage = 1"
                                 " WHERE name = 'tokens'; PRAGMA schema_version = " +
                                 std::to_string(sqlite3_column_int64(version, 0) + 1) + ";";
        sqlite3_finalize(version);
        EXPECT_EQ(sqlite3_exec(other, bump.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
        sqlite3_close(other);
        after = submitStream(running.port(), "After", 3);
        EXPECT_EQ(test::httpStatus(test::rawExchange(running.port(), test::fetchLine("S"))), 200);
    }
    EXPECT_EQ(acknowledged(before), 3);
    EXPECT_EQ(acknowledged(after), 0);
    const std::string log = test::readFile(config.logPath);
    const std::string noticed = "error: the database " + config.databasePath + " is damaged: ";
    EXPECT_NE(log.find(noticed), std::string::npos) << log;
    EXPECT_EQ(log.find(noticed), log.rfind(noticed)) << "one line for the damage\n" << log;
    scoreserver::ServiceLog quiet;
    scoreserver::ScoreService restarted(config, quiet);
    std::string error;
    EXPECT_FALSE(restarted.start(error));
    EXPECT_TRUE(restarted.databaseDamaged()) << error;
}

// The first leaf page of the table of best rows, in key order: the smallest names.
int64_t firstBestLeaf(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = 'best' AND pagetype = 'leaf' ORDER BY path", -1,
                       &page, nullptr);
    const int64_t number = sqlite3_step(page) == SQLITE_ROW ? sqlite3_column_int64(page, 0) : 0;
    sqlite3_finalize(page);
    sqlite3_close(db);
    return number;
}

// A page of the file overwritten with its size and modification time kept, as a failing disk leaves it: no
// look at the file sees it, only a statement that reads the page.
void damageUnseen(const std::string& path, int64_t page)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string garbage(4096, '\x55');
    EXPECT_EQ(::pwrite(fd, garbage.data(), garbage.size(), off_t((page - 1) * 4096)), ssize_t(garbage.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// Another program's commit into the journal, of a row of its own: the service reads its pages afresh.
void commitElsewhere(const std::string& path)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO tokens (game, token, seen) VALUES ('ELSE', 'x', 0)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
}

// The batch's own statements read none of the damaged page (a submission below a full table reads the
// player's place and the ranking), and the look after the commit sees the file as the service left it: the
// refresh of the table, which reads every row, finds the damage, and the batch is not acknowledged.
TEST(DatabaseFile, ABatchWhoseTableRefreshFindsTheFileDamagedIsNotAcknowledged)
{
    test::TempFolder folder;
    const scoreserver::ServiceConfig config = test::testConfig(folder);
    {
        scoreserver::ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        ASSERT_TRUE(database.open(config.databasePath, error)) << error;
        std::vector<scoreserver::Submission> full;
        for (int i = 0; i < scoreserver::kTableRows; ++i)
            full.push_back({"WZLD", "S", "A" + std::to_string(1000 + i) + std::string(40, 'a'),
                            "seed" + std::to_string(i), 1000 + i, 1});
        database.submit(full);
    }
    const int64_t page = firstBestLeaf(config.databasePath);
    ASSERT_GT(page, 1);
    int status = 0;
    {
        test::RunningService running(config);
        ASSERT_TRUE(running.started()) << running.error();
        std::atomic<bool> once{true};
        running.service().setBeforeCommit([&] {
            if (!once.exchange(false))
                return;
            damageUnseen(config.databasePath, page);
            commitElsewhere(config.databasePath);
        });
        status = test::httpStatus(test::rawExchange(running.port(), test::submitLine(test::submitQuery("Zed", 5, 1))));
    }
    EXPECT_EQ(status, 503) << "acknowledged into a damaged file";
    const std::string log = test::readFile(config.logPath);
    EXPECT_NE(log.find("error: the database " + config.databasePath + " is damaged: "), std::string::npos) << log;
}

// Waits until the log holds the text; false when it did not come in the time.
bool logShows(const std::string& log, const std::string& text, std::chrono::seconds time = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + time;
    while (test::readFile(log).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The service in a child process of its own, whose writes can be limited as a full disk limits them; it
// stops on SIGTERM and exits 0 when run() says nothing was lost.
pid_t serviceChild(const scoreserver::ServiceConfig& config, int& port)
{
    int ports[2];
    if (::pipe(ports) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ports[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        bool stored = false;
        {
            scoreserver::ServiceLog log;
            std::string error;
            log.open(config.logPath, error);
            scoreserver::ScoreService service(config, log);
            if (!service.start(error))
                ::_exit(3);
            const int shown = service.port();
            if (::write(ports[1], &shown, sizeof shown) != ssize_t(sizeof shown))
                ::_exit(4);
            std::thread running([&] { stored = service.run(); });
            int signal = 0;
            sigwait(&stop, &signal);
            service.stop();
            running.join();
        }
        ::_exit(stored ? 0 : 1);
    }
    ::close(ports[1]);
    port = 0;
    if (pid > 0 && ::read(ports[0], &port, sizeof port) != ssize_t(sizeof port))
        port = 0;
    ::close(ports[0]);
    return pid;
}

int stopChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The name's file moved to the other name and a symbolic link to it put at the name.
bool linkInstead(const std::string& name, const std::string& other)
{
    return std::rename(name.c_str(), other.c_str()) == 0 && ::symlink(other.c_str(), name.c_str()) == 0;
}

// Another program's connection, such as a backup's, that reads the file and stays open.
sqlite3* openReader(const std::string& path)
{
    sqlite3* reader = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(reader, "SELECT COUNT(*) FROM tokens", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(reader);
    return reader;
}

struct IdleCase {
    const char* name;
    const char* changed;
    bool link;
    // Another program opens the file after the change, and makes an index of its own, while the service
    // deals with it.
    bool reader;
    const char* logged;
};

// With no submission coming, the look between batches notices a journal or an index whose name no longer
// names the one the service holds (removed, or a link to it put there), writes what the journal holds into
// the file and opens it again: submissions are taken again, and a kill afterwards loses no acknowledged score.
TEST(DatabaseFile, TheIdleLookWritesALostJournalOrIndexIntoTheFileAndAKillAfterwardsLosesNothing)
{
    const std::vector<IdleCase> cases{
        {"the journal removed", "-wal", false, false, "error: the journal %s-wal was removed"},
        {"a link at the journal's name", "-wal", true, false,
         "error: the journal %s-wal was replaced by another file"},
        {"the index removed", "-shm", false, false, "error: the index %s-shm was removed"},
        {"the index removed, and another program's made", "-shm", false, true,
         "error: the index %s-shm was replaced by another file"},
        {"a link at the index's name", "-shm", true, false, "error: the index %s-shm was replaced by another file"},
    };
    for (const IdleCase& c : cases) {
        test::TempFolder folder;
        const scoreserver::ServiceConfig config = test::testConfig(folder);
        const std::string& path = config.databasePath;
        const std::string changed = path + c.changed;
        int port = 0;
        const pid_t pid = serviceChild(config, port);
        ASSERT_GT(pid, 0);
        ASSERT_GT(port, 0) << c.name;
        const std::vector<Sent> before = submitStream(port, "Before", 5);
        ASSERT_TRUE(c.link ? linkInstead(changed, folder.file("moved")) : ::unlink(changed.c_str()) == 0) << c.name;
        sqlite3* reader = c.reader ? openReader(path) : nullptr;
        EXPECT_TRUE(logShows(config.logPath, "reopened the database")) << c.name << "\n"
                                                                      << test::readFile(config.logPath);
        const std::vector<Sent> after = submitStream(port, "After", 3);
        sqlite3_close(reader);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        EXPECT_EQ(acknowledged(before), 5) << c.name;
        EXPECT_EQ(acknowledged(after), 3) << c.name;
        std::string logged = c.logged;
        logged.replace(logged.find("%s"), 2, path);
        EXPECT_NE(test::readFile(config.logPath).find(logged), std::string::npos) << c.name;
        const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
        for (const std::vector<Sent>* part : {&before, &after}) {
            for (const Sent& s : *part)
                EXPECT_TRUE(holds(rows, s)) << c.name << ": acknowledged " << s.name << " lost by the kill";
        }
    }
}

struct FullDiskCase {
    const char* name;
    // Room made again before the stop.
    bool roomAgain;
    int exitStatus;
};

// A journal removed while the disk is full (no file can be written past its last pages): the service cannot
// write what it holds into the file, and the file keeps every byte, sound, with the rows of its last
// checkpoint. Once there is room the journal is written and nothing acknowledged is lost; a stop before
// that says what was lost and exits non-zero.
TEST(DatabaseFile, ALostJournalIsNeverWrittenPartlyIntoTheFileWhileTheDiskIsFull)
{
    const std::vector<FullDiskCase> cases{
        {"room again", true, 0},
        {"stopped while the disk is full", false, 1},
    };
    for (const FullDiskCase& c : cases) {
        test::TempFolder folder;
        const scoreserver::ServiceConfig config = test::testConfig(folder);
        const std::string& path = config.databasePath;
        test::fillDatabase(path, 3000);
        struct stat filled {};
        ASSERT_EQ(::stat(path.c_str(), &filled), 0);
        int port = 0;
        const pid_t pid = serviceChild(config, port);
        ASSERT_GT(pid, 0);
        ASSERT_GT(port, 0) << c.name;
        const std::vector<Sent> before = submitStream(port, "Before", 5);
        EXPECT_EQ(acknowledged(before), 5) << c.name;
        const std::string checkpointed = test::readFile(path);
        // Its last two pages and what is past them cannot be written, nor a copy that long.
        const rlimit full{rlim_t(filled.st_size) - 8192, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &full, nullptr), 0);
        ASSERT_EQ(::unlink((path + "-wal").c_str()), 0);
        EXPECT_TRUE(logShows(config.logPath, "yet: ")) << c.name << "\n" << test::readFile(config.logPath);
        EXPECT_TRUE(test::readFile(path) == checkpointed) << c.name << ": the file was written";
        if (c.roomAgain) {
            const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &room, nullptr), 0);
            EXPECT_TRUE(logShows(config.logPath, "reopened the database")) << c.name;
        }
        EXPECT_EQ(stopChild(pid), c.exitStatus) << c.name << "\n" << test::readFile(config.logPath);
        const std::string log = test::readFile(config.logPath);
        EXPECT_EQ(log.find("error: stopped with the journal") != std::string::npos, !c.roomAgain) << c.name << "\n"
                                                                                                 << log;
        const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
        for (const Sent& s : before)
            EXPECT_EQ(holds(rows, s), c.roomAgain) << c.name << ": " << s.name;
        scoreserver::ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        std::vector<scoreserver::ScoreRow> fillRows;
        ASSERT_TRUE(database.open(path, error)) << c.name << ": " << error;
        EXPECT_TRUE(database.table("F2999", "S", fillRows, error)) << error;
        EXPECT_EQ(fillRows.size(), 1u) << c.name;
    }
}

// A file of the rows filled, as test::fillDatabase makes it: its size.
off_t filledFile(const std::string& path, int rows)
{
    test::fillDatabase(path, rows);
    struct stat filled {};
    EXPECT_EQ(::stat(path.c_str(), &filled), 0);
    return filled.st_size;
}

// The body run on a store of the file, opened in a child process of its own whose file-size limit stands for
// a full disk: its exit status (2 when the file could not be opened), -1 when it did not exit.
int exitOfStoreChild(const std::string& path, const std::function<int(scoreserver::ScoreDatabase&)>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        scoreserver::ScoreDatabase database(scoreserver::kTableRows);
        std::string error;
        ::_exit(database.open(path, error) ? body(database) : 2);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// No file can grow past the size any more.
void fillDiskAt(off_t size)
{
    const rlimit full{rlim_t(size), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &full);
}

// A store closed while the disk is full (no file can grow past its size) finds no room
// for the checkpoint of its close and leaves the file as it was, its journal whole beside it: a checkpoint
// cut short would have left the file needing that journal. Opened again with room, it has every row.
TEST(DatabaseFile, AStoreClosedOnAFullDiskLeavesTheFileAsItWasAndItsJournalWhole)
{
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    const off_t filled = filledFile(path, 3000);
    const std::string before = test::readFile(path);
    const int status = exitOfStoreChild(path, [&](scoreserver::ScoreDatabase& database) {
        std::vector<scoreserver::Submission> batch;
        for (int i = 0; i < 200; ++i)
            batch.push_back({"WZLD", "S", "Closed" + std::to_string(i) + std::string(100, 'c'),
                             "closed" + std::to_string(i), 100 + i, 1});
        if (database.submit(batch).front().status != 200)
            return 3;
        fillDiskAt(filled);
        database.close();
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(test::readFile(path) == before) << "the close's checkpoint wrote the file";
    const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(holds(rows, {"Closed" + std::to_string(i) + std::string(100, 'c'), 100 + i, 200})) << i;
}

// A checkpoint falls due while the disk is full (the file cannot grow into the pages the journal adds): it
// is not begun, so that the file keeps every byte, sound without the journal, and the journal keeps the rows.
TEST(DatabaseFile, ACheckpointDueWhileTheDiskIsFullLeavesTheFileAsItWas)
{
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    // Larger than the journal a checkpoint waits for, so that the journal can grow to it.
    const off_t filled = filledFile(path, 40000);
    const std::string before = test::readFile(path);
    const int status = exitOfStoreChild(path, [&](scoreserver::ScoreDatabase& database) {
        fillDiskAt(filled);
        struct stat journal {};
        const std::string journalPath = path + "-wal";
        for (int game = 0; ::stat(journalPath.c_str(), &journal) != 0 || journal.st_size < 1001 * 4120; ++game) {
            std::vector<scoreserver::Submission> batch;
            for (int i = 0; i < 100; ++i)
                batch.push_back({"G" + std::to_string(game), "S", "Due" + std::to_string(i) + std::string(100, 'd'),
                                 "due" + std::to_string(game) + "x" + std::to_string(i), 100 + i, 1});
            if (database.submit(batch).front().status != 200)
                return 3;
        }
        // Killed, as it were: no close, whose own checkpoint would look for room too.
        ::_exit(0);
    });
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(test::readFile(path) == before) << "the checkpoint wrote the file";
    scoreserver::ScoreDatabase database(scoreserver::kTableRows);
    std::string error;
    std::vector<scoreserver::ScoreRow> rows;
    ASSERT_TRUE(database.open(path, error)) << error;
    EXPECT_TRUE(database.table("G0", "S", rows, error)) << error;
    EXPECT_EQ(rows.size(), 100u);
}

// The file a store opens, with rows stored and then its journal moved away: the next look finds it lost.
void openWithLostJournal(scoreserver::ScoreDatabase& database, const std::string& path,
                         const std::string& movedTo)
{
    std::string error;
    ASSERT_TRUE(database.open(path, error)) << error;
    std::vector<scoreserver::Submission> batch;
    for (int i = 0; i < 50; ++i)
        batch.push_back({"WZLD", "S", "Kept" + std::to_string(i), "kept" + std::to_string(i), 100 + i, 1});
    ASSERT_EQ(database.submit(batch).front().status, 200);
    ASSERT_EQ(std::rename((path + "-wal").c_str(), movedTo.c_str()), 0);
    std::string change;
    ASSERT_EQ(database.fileState(change), scoreserver::ScoreDatabase::FileState::JournalLost) << change;
}

// The file a rewrite makes takes the old one's mode, and its owner and group where the service may give it
// them (as root), so that the service's own user can still open it; what a rewrite cut short by a kill left
// beside the file is gone.
TEST(DatabaseFile, TheRewrittenFileKeepsTheFilesModeAndWhereItMayItsOwnerAndGroup)
{
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    scoreserver::ScoreDatabase database(scoreserver::kTableRows);
    openWithLostJournal(database, path, folder.file("moved.wal"));
    for (const char* left : {"-rewritten", "-rewritten-journal"})
        std::ofstream(path + left) << std::string(1000, 'k');
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(database.checkpointAndClose(error)) << error;
    struct stat rewritten {};
    ASSERT_EQ(::stat(path.c_str(), &rewritten), 0);
    EXPECT_EQ(rewritten.st_mode & 07777, 0640u);
    EXPECT_EQ(rewritten.st_uid, owner);
    EXPECT_EQ(rewritten.st_gid, group);
    for (const char* left : {"-rewritten", "-rewritten-journal"})
        EXPECT_NE(::access((path + left).c_str(), F_OK), 0) << left;
    for (const std::string& notice : database.takeNotices())
        EXPECT_EQ(notice.find("warning"), std::string::npos) << notice;
    if (!root)
        GTEST_SKIP() << "only root gives a file to another owner: the owner was kept only as the service's own";
}

struct AfterRewriteCase {
    const char* name;
    // Put at the journal's or the index's name once the rewrite's file has taken the path.
    const char* at;
    bool link;
};

// Between a rewrite and the open of the file it made, a link to the old file's journal or a copy of it (or of
// an index) comes to the names beside the path: it is moved aside, with a notice for the log, and the open
// reads none of it; every row stored before and after is in the file, sound, after the store is closed.
TEST(DatabaseFile, WhatComesBesideTheFileAfterARewriteIsMovedAsideNotRead)
{
    const std::vector<AfterRewriteCase> cases{
        {"a link to the old journal", "-wal", true},
        {"a copy of the old journal", "-wal", false},
        {"a file at the index's name", "-shm", false},
    };
    for (const AfterRewriteCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        const std::string moved = folder.file("moved.wal");
        {
            scoreserver::ScoreDatabase database(scoreserver::kTableRows);
            openWithLostJournal(database, path, moved);
            std::string error;
            ASSERT_TRUE(database.checkpointAndClose(error)) << c.name << ": " << error;
            const std::string name = path + c.at;
            if (c.link)
                ASSERT_EQ(::symlink(moved.c_str(), name.c_str()), 0) << c.name;
            else
                std::ofstream(name, std::ios::binary) << test::readFile(moved);
            ASSERT_TRUE(database.reopen(error)) << c.name << ": " << error;
            const std::vector<std::string> notices = database.takeNotices();
            ASSERT_EQ(notices.size(), 2u) << c.name;
            EXPECT_EQ(notices[0].find("rewrote the database " + path), 0u) << c.name << ": " << notices[0];
            EXPECT_EQ(notices[1].find("moved " + name + " aside to " + name +
                                      ".after-rewrite: it came after the service rewrote the database"),
                      0u)
                << c.name << ": " << notices[1];
            std::string change;
            EXPECT_EQ(database.fileState(change), scoreserver::ScoreDatabase::FileState::InPlace)
                << c.name << ": " << change;
            EXPECT_EQ(database.submit({{"WZLD", "S", "After", "after1", 5000, 1}}).front().status, 200) << c.name;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") << c.name;
        sqlite3_finalize(check);
        sqlite3_close(db);
        const std::vector<scoreserver::ScoreRow> rows = rowsInFile(path);
        EXPECT_TRUE(holds(rows, {"After", 5000, 200})) << c.name;
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(holds(rows, {"Kept" + std::to_string(i), 100 + i, 200})) << c.name << ": " << i;
    }
}

} // namespace
