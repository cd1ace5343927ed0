// The service as an operator starts it: the program's --help and --version, its refusal of a damaged
// database, the descriptors its connections need (the limit, the process's table, and what it holds under a
// crowd), and the systemd unit it ships with.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScoreDatabase.h"

#include "ScoreServiceSupport.h"
#include "support/ShellCommand.h"

namespace {

// The slots of this process's descriptor table ("FDSize" of /proc/self/status); 0 when it is not known.
size_t descriptorTableSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("FDSize:", 0) == 0)
            return size_t(std::stoul(line.substr(7)));
    }
    return 0;
}

// The program started by the shell with its output read, stopped with SIGTERM; under a limit of the size of
// the files it writes when one is given, and with every signal's action as a service manager leaves it.
class Program {
public:
    explicit Program(const std::string& command, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{fileSizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::dup2(out[1], 1);
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Program()
    {
        stop();
        if (m_out >= 0)
            ::close(m_out);
    }
    pid_t pid() const { return m_pid; }
    // The port of the first line of output, "scoreserver listening on 127.0.0.1:PORT", waited for however long
    // the start takes on a busy machine; 0 when the program ends (or hangs) without it.
    int port()
    {
        std::string line;
        char c = 0;
        pollfd ready{m_out, POLLIN, 0};
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::milliseconds(test::kEventLimitMilliseconds);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || ::poll(&ready, 1, int(left)) != 1 || ::read(m_out, &c, 1) != 1)
                break;
            line += c;
        }
        const size_t colon = line.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    }
    // Ends it at once, as an OOM kill or systemd's SIGKILL after its stop timeout does.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    // The exit status, -1 when it did not exit by itself.
    int stop()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
};

// Starts the program and waits for it to report its port or to end: the exit status of a start that ended
// without one, -1 for one that started (it is stopped then).
int startRefusedWith(const std::string& command)
{
    Program program(command + " 2>/dev/null");
    if (program.port() > 0)
        return -1;
    return program.stop();
}

struct ProgramCase {
    const char* args;
    int status;
    const char* output;
};

TEST(ServiceProgram, HelpAndVersionPrintAndExitZero)
{
    const std::vector<ProgramCase> cases{
        {"--help", 0, "usage: scoreserver --db FILE"},
        {"-h", 0, "usage: scoreserver --db FILE"},
        {"--version", 0, "scoreserver 0."},
        {"--frobnicate", 2, "scoreserver: unknown option or missing value: --frobnicate"},
    };
    for (const ProgramCase& c : cases) {
        std::string output;
        const std::string program = test::programFolder() + "/scoreserver ";
        EXPECT_EQ(test::runShell("timeout 10 " + program + c.args, output), c.status) << c.args;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.args << ": " << output;
    }
}

struct DamageCase {
    const char* name;
    // Done to a sound database file of some rows, closed.
    void (*damage)(const std::string& path);
};

// A sound database file of some rows, closed.
void makeDatabase(const std::string& path)
{
    scoreserver::ScoreDatabase database(scoreserver::kTableRows);
    std::string error;
    ASSERT_TRUE(database.open(path, error)) << error;
    std::vector<scoreserver::Submission> batch;
    for (int i = 0; i < 300; ++i)
        batch.push_back({"WZLD", i % 2 ? "S" : "R", "Player" + std::to_string(i), std::to_string(i) + "x1x2",
                         100 + i, 1});
    database.submit(batch);
}

void overwritePage(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(4096, '\x55');
}

// A page of the tokens table that no statement of the start reads (it looks tokens up by their age).
void overwriteATokensPage(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_open(path.c_str(), &db);
    const char* leaves = "SELECT pageno FROM dbstat WHERE name = 'tokens' AND pagetype = 'leaf' LIMIT 1"
                         " OFFSET 1";
    sqlite3_prepare_v2(db, leaves, -1, &page, nullptr);
    const int64_t number = sqlite3_step(page) == SQLITE_ROW ? sqlite3_column_int64(page, 0) : 0;
    sqlite3_finalize(page);
    sqlite3_close(db);
    ASSERT_GT(number, 1);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((number - 1) * 4096);
    file << std::string(4096, '\x55');
}

void cutShort(const std::string& path)
{
    std::filesystem::resize_file(path, 4096 + 1000);
}

void cutToNothing(const std::string& path)
{
    std::filesystem::resize_file(path, 0);
}

void writeText(const std::string& path)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, 't');
}

// A damaged file is refused at start with its own exit status (which the unit does not restart), the reason
// and what to do, on stderr and in the log; the file is left as it was.
TEST(ServiceProgram, TheStartOnADamagedDatabaseIsRefusedWithItsStatus)
{
    const std::vector<DamageCase> cases{
        {"a page overwritten", &overwritePage},
        {"a page only the check reads overwritten", &overwriteATokensPage},
        {"the file cut short", &cutShort},
        {"the file cut to nothing", &cutToNothing},
        {"not a database", &writeText},
    };
    for (const DamageCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        makeDatabase(path);
        c.damage(path);
        const std::string damaged = test::readFile(path);
        std::string output;
        const int status = test::runShell("timeout 20 " + test::programFolder() + "/scoreserver --db " + path +
                                   " --listen 127.0.0.1:0 --log " + folder.file("service.log"),
                               output);
        EXPECT_EQ(status, 3) << c.name << ": " << output;
        const std::string refused = "cannot open the database " + path + ": the file is damaged (";
        EXPECT_NE(output.find(refused), std::string::npos)
            << c.name << ": " << output;
        EXPECT_NE(output.find("restore a backup"), std::string::npos) << c.name << ": " << output;
        EXPECT_EQ(output.find("listening"), std::string::npos) << c.name << ": " << output;
        const std::string log = test::readFile(folder.file("service.log"));
        EXPECT_NE(log.find("the file is damaged"), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(test::readFile(path), damaged) << c.name << ": the start wrote into the damaged file";
    }
}

// A sound database file the service's user may read but not write is refused at start with the reason and
// a failed status, rather than opened to answer every submission with 500; the file is left as it was.
// Root writes any file: a program that must meet a file it may not write runs as nobody then, still able to
// find and read what it needs in the test's private folders, and to write what their modes let anyone write.
// The words that start it so in as; false with the reason when that cannot be done here.
bool asUserWhoWritesOnlyWhatModesAllow(std::string& as, std::string& why)
{
    as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=+dac_read_search "
                            "--ambient-caps=+dac_read_search "
                          : "";
    if (as.empty() || test::runShell(as + "true", why) == 0)
        return true;
    why = "running as root, and setpriv cannot run a program as nobody here: " + why;
    return false;
}

TEST(ServiceProgram, TheStartOnADatabaseItMayNotWriteIsRefusedWithTheReason)
{
    std::string output;
    std::string as;
    if (!asUserWhoWritesOnlyWhatModesAllow(as, output))
        GTEST_SKIP() << output;
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    makeDatabase(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const std::string before = test::readFile(path);
    const int status = test::runShell("timeout 20 " + as + test::programFolder() + "/scoreserver --db " + path +
                                          " --listen 127.0.0.1:0 --log " + folder.file("service.log"),
                                      output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("cannot open the database " + path + ": the service may not write the file"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    EXPECT_EQ(test::readFile(path), before);
}

struct JournalCase {
    const char* name;
    void (*change)(const std::string& journal);
};

void removeJournal(const std::string& journal)
{
    ASSERT_EQ(::unlink(journal.c_str()), 0);
}

void replaceJournal(const std::string& journal)
{
    const std::string copy = journal + ".copy";
    std::ofstream(copy, std::ios::binary) << test::readFile(journal);
    ASSERT_EQ(std::rename(copy.c_str(), journal.c_str()), 0);
}

// The journal beside the database removed or replaced while the service runs, then the service killed: the
// service noticed it, wrote the journal it held into the file and opened the file again, so a new start finds
// every score it acknowledged, before the change and after it, each token among those seen.
TEST(ServiceProgram, EveryScoreAcknowledgedAroundALostJournalOutlivesAKill)
{
    const std::vector<JournalCase> cases{
        {"the journal removed", &removeJournal},
        {"the journal replaced", &replaceJournal},
    };
    for (const JournalCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        const std::string command = "env SCORESERVER_TOKEN_KEY=" + std::string(test::kTestKey) + " " + test::programFolder() +
                                    "/scoreserver --db " + path + " --listen 127.0.0.1:0 --peer-submit-burst 1000 --log " +
                                    folder.file("service.log");
        std::vector<std::string> submitted;
        std::vector<std::string> acknowledged;
        const auto submit = [&](int port, const std::string& name) {
            const std::string request = test::submitLine(test::submitQuery(name, 100 + int32_t(submitted.size()), 1));
            submitted.push_back(request);
            const int status = test::statusOf(port, request);
            EXPECT_TRUE(status == 200 || status == 503) << c.name << ": " << name << " got " << status;
            if (status == 200)
                acknowledged.push_back(name);
        };
        {
            Program program(command);
            const int port = program.port();
            ASSERT_GT(port, 0) << c.name << ": " << test::readFile(folder.file("service.log"));
            for (int i = 0; i < 5; ++i)
                submit(port, "Before" + std::to_string(i));
            c.change(path + "-wal");
            for (int i = 0; i < 5; ++i)
                submit(port, "After" + std::to_string(i));
            program.kill();
        }
        EXPECT_GE(acknowledged.size(), 9u) << c.name;
        const std::string log = test::readFile(folder.file("service.log"));
        EXPECT_NE(log.find("error: the journal " + path + "-wal "), std::string::npos) << c.name << "\n" << log;
        Program restarted(command);
        const int port = restarted.port();
        ASSERT_GT(port, 0) << c.name;
        std::vector<std::string> names;
        for (const test::Row& row : test::tableOf(port, "S"))
            names.push_back(row.name);
        for (const std::string& name : acknowledged)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << c.name << ": " << name << " lost";
        int seen = 0;
        for (const std::string& request : submitted)
            seen += test::statusOf(port, request) == 409 ? 1 : 0;
        EXPECT_GE(seen, int(acknowledged.size())) << c.name << ": acknowledged tokens not seen after the kill";
        EXPECT_EQ(restarted.stop(), 0) << c.name;
    }
}

// A second service on the file a running one serves is refused at start (it would take the first one's
// checkpoints for a write by another program); the first goes on undisturbed, and once it has stopped the
// file may be served again.
TEST(ServiceProgram, ASecondServiceOnAFileInUseIsRefusedAtStart)
{
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    const std::string program = "env SCORESERVER_TOKEN_KEY=" + std::string(test::kTestKey) + " " +
                                test::programFolder() + "/scoreserver --db " + path + " --listen 127.0.0.1:0";
    Program first(program + " --log " + folder.file("first.log"));
    const int port = first.port();
    ASSERT_GT(port, 0) << test::readFile(folder.file("first.log"));
    EXPECT_EQ(test::statusOf(port, test::submitLine(test::submitQuery("Ann", 700, 2))), 200);

    EXPECT_EQ(startRefusedWith(program + " --log " + folder.file("second.log")), 1);
    const std::string refused = test::readFile(folder.file("second.log"));
    EXPECT_NE(refused.find("the database " + path + " is in use: another service holds its lock file " + path +
                           ".lock"),
              std::string::npos)
        << refused;

    EXPECT_EQ(test::statusOf(port, test::submitLine(test::submitQuery("Bob", 800, 3))), 200);
    EXPECT_EQ(first.stop(), 0);
    const std::string log = test::readFile(folder.file("first.log"));
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    Program again(program + " --log " + folder.file("again.log"));
    const int againPort = again.port();
    ASSERT_GT(againPort, 0) << test::readFile(folder.file("again.log"));
    EXPECT_EQ(test::tableOf(againPort, "S"), (std::vector<test::Row>{{"Bob", 800, 3}, {"Ann", 700, 2}}));
}

// Waits until the log holds the text; false when it did not come in the time.
bool logShows(const std::string& log, const std::string& text)
{
    return test::waitUntil([&] { return test::readFile(log).find(text) != std::string::npos; });
}

struct NameCase {
    const char* name;
    // The journal removed first, so that the service writes the file anew, before the other name is made.
    bool rewritten;
};

// A second service on another name of the file a running one serves (a hard link to it, made before or after
// the first one wrote the file anew) is refused at start: each would keep its own journal of the one file and
// lose what the other acknowledged. Once the first has stopped, the file may be served by the other name.
TEST(ServiceProgram, ASecondServiceOnAnotherNameOfTheFileIsRefusedAtStart)
{
    const std::vector<NameCase> cases{{"a hard link", false}, {"a hard link to the rewritten file", true}};
    for (const NameCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        const std::string other = folder.file("other.db");
        const std::string program = "env SCORESERVER_TOKEN_KEY=" + std::string(test::kTestKey) + " " +
                                    test::programFolder() + "/scoreserver --listen 127.0.0.1:0 --db ";
        const std::string firstLog = folder.file("first.log");
        Program first(program + path + " --log " + firstLog);
        const int port = first.port();
        ASSERT_GT(port, 0) << c.name << ": " << test::readFile(firstLog);
        EXPECT_EQ(test::statusOf(port, test::submitLine(test::submitQuery("Ann", 700, 2))), 200) << c.name;
        if (c.rewritten) {
            ASSERT_EQ(::unlink((path + "-wal").c_str()), 0) << c.name;
            ASSERT_TRUE(logShows(firstLog, "reopened the database")) << c.name << ": " << test::readFile(firstLog);
            EXPECT_NE(test::readFile(firstLog).find("rewrote the database " + path), std::string::npos) << c.name;
        }
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0) << c.name;

        EXPECT_EQ(startRefusedWith(program + other + " --log " + folder.file("second.log")), 1) << c.name;
        const std::string refused = test::readFile(folder.file("second.log"));
        EXPECT_NE(refused.find("cannot open the database " + other +
                               ": the file is in use: another service holds it, by this name or another"),
                  std::string::npos)
            << c.name << ": " << refused;

        EXPECT_EQ(test::statusOf(port, test::submitLine(test::submitQuery("Bob", 800, 3))), 200) << c.name;
        EXPECT_EQ(first.stop(), 0) << c.name;
        const std::string log = test::readFile(firstLog);
        EXPECT_EQ(log.find("damaged"), std::string::npos) << c.name << ": " << log;
        Program again(program + other + " --log " + folder.file("again.log"));
        const int againPort = again.port();
        ASSERT_GT(againPort, 0) << c.name << ": " << test::readFile(folder.file("again.log"));
        EXPECT_EQ(test::tableOf(againPort, "S"), (std::vector<test::Row>{{"Bob", 800, 3}, {"Ann", 700, 2}}))
            << c.name;
    }
}

struct LockFileCase {
    const char* name;
    // Done at the lock file's place before the start.
    void (*prepare)(const std::string& path);
    // The reason the start is refused; null when it starts.
    const char* refused;
};

void leaveNothing(const std::string&) {}

void makeReadOnlyFile(const std::string& path)
{
    std::ofstream(path).close();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

void makeFolder(const std::string& path)
{
    ASSERT_TRUE(std::filesystem::create_directory(path));
}

// The lock is had on a lock file made at the first start or left by an earlier one, even a read-only one; a
// start that cannot have one says why and opens no database. While a service holds it, another start on the
// file is refused.
TEST(ServiceProgram, TheStartTakesTheDatabaseLockOrSaysWhyNot)
{
    const std::vector<LockFileCase> cases{
        {"no lock file yet", &leaveNothing, nullptr},
        {"a read-only lock file", &makeReadOnlyFile, nullptr},
        {"a folder at the lock file's place", &makeFolder, "it is no regular file"},
    };
    for (const LockFileCase& c : cases) {
        test::TempFolder folder;
        const scoreserver::ServiceConfig config = test::testConfig(folder);
        const std::string lock = config.databasePath + ".lock";
        c.prepare(lock);
        test::RunningService running(config);
        if (c.refused) {
            EXPECT_FALSE(running.started()) << c.name;
            EXPECT_NE(running.error().find("cannot open the lock file " + lock + " beside the database " +
                                           config.databasePath + ": " + c.refused),
                      std::string::npos)
                << c.name << ": " << running.error();
            EXPECT_FALSE(std::filesystem::exists(config.databasePath)) << c.name << ": the database was opened";
            continue;
        }
        ASSERT_TRUE(running.started()) << c.name << ": " << running.error();
        test::RunningService second(config);
        EXPECT_FALSE(second.started()) << c.name;
        EXPECT_NE(second.error().find("another service holds its lock file " + lock), std::string::npos)
            << c.name << ": " << second.error();
        EXPECT_EQ(test::tableOf(running.port(), "S"), std::vector<test::Row>{}) << c.name;
    }
}

// A lock file the service's user may not write (left by a start as another user) is locked all the same; a
// folder it may not write, where the lock file cannot be made, refuses the start with the reason.
TEST(ServiceProgram, TheLockIsHadOnALockFileItMayOnlyReadButNeverWithoutOne)
{
    std::string output;
    std::string as;
    if (!asUserWhoWritesOnlyWhatModesAllow(as, output))
        GTEST_SKIP() << output;
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    const std::string program = as + test::programFolder() + "/scoreserver --db " + path + " --listen 127.0.0.1:0";
    makeDatabase(path);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_EQ(test::runShell("timeout 120 " + program, output), 1) << output;
    EXPECT_NE(output.find("cannot open the lock file " + path + ".lock beside the database " + path +
                          ": Permission denied (give the service's user write access to the folder)"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;

    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    makeReadOnlyFile(path + ".lock");
    {
        Program readOnlyLock(program + " --log " + folder.file("service.log"));
        EXPECT_GT(readOnlyLock.port(), 0);
        EXPECT_EQ(startRefusedWith(program + " --log " + folder.file("second.log")), 1);
        const std::string refused = test::readFile(folder.file("second.log"));
        EXPECT_NE(refused.find("another service holds its lock file " + path + ".lock"), std::string::npos)
            << refused;
    }
}

// As root, a program that must meet a file it may neither write nor read runs as nobody without the right to
// read every file.
bool asUserWhoReadsOnlyWhatModesAllow(std::string& as, std::string& why)
{
    if (::geteuid() != 0) {
        why = "only root can make a lock file its user may not read";
        return false;
    }
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (test::runShell(as + "true", why) == 0)
        return true;
    why = "setpriv cannot run a program as nobody here: " + why;
    return false;
}

// The folders above a test's folder (the test program's own temporary ones) searchable by every user while it
// lives, so that a program run as nobody reaches the folder.
class SearchableByAll {
public:
    explicit SearchableByAll(const std::string& folder)
    {
        for (std::filesystem::path above = std::filesystem::path(folder).parent_path(); above.has_relative_path();
             above = above.parent_path()) {
            struct stat info {};
            if (::stat(above.c_str(), &info) == 0 && (info.st_mode & 0011) != 0011 &&
                ::chmod(above.c_str(), (info.st_mode & 07777) | 0011) == 0)
                m_changed.push_back({above.string(), info.st_mode & 07777});
        }
    }
    ~SearchableByAll()
    {
        for (const auto& [folder, mode] : m_changed)
            ::chmod(folder.c_str(), mode);
    }
    SearchableByAll(const SearchableByAll&) = delete;
    SearchableByAll& operator=(const SearchableByAll&) = delete;

private:
    std::vector<std::pair<std::string, mode_t>> m_changed;
};

// A lock file left by another user that the service's user may neither write nor read refuses the start with
// the file's owner and mode, not with advice about the folder, which it may write.
TEST(ServiceProgram, ALockFileTheServiceMayNotReadIsRefusedWithItsOwnerAndMode)
{
    std::string output;
    std::string as;
    if (!asUserWhoReadsOnlyWhatModesAllow(as, output))
        GTEST_SKIP() << output;
    test::TempFolder folder;
    const SearchableByAll reachable(folder.path());
    const std::string path = folder.file("scores.db");
    makeDatabase(path);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    std::ofstream(path + ".lock").close();
    ASSERT_EQ(::chmod((path + ".lock").c_str(), 0600), 0);
    const std::string program = as + test::programFolder() + "/scoreserver --db " + path + " --listen 127.0.0.1:0";
    EXPECT_EQ(test::runShell("timeout 120 " + program, output), 1) << output;
    EXPECT_NE(output.find("cannot open the lock file " + path + ".lock beside the database " + path +
                          ": Permission denied (it has user root, group root, mode 0600, and the service's user "
                          "may neither write nor read it"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("write access to the folder"), std::string::npos) << output;
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;
}

// The size a file has now.
off_t sizeOf(const std::string& path)
{
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 ? file.st_size : 0;
}

struct SizeLimitCase {
    const char* name;
    // The limit of the size of the files it writes it starts under.
    rlim_t fromStart;
    // Five scores stored first, and then the limit put at the size of the journal.
    bool whileRunning;
};

// A size limit of the files the program writes (LimitFSIZE=, ulimit -f) is met as a full disk is: what cannot
// be stored gets 500 with the reason in the log, and the program goes on; once the limit is lifted it stores
// again, stops with status 0, and a start afterwards has every score it acknowledged. A start that meets the
// limit says so and exits 1.
TEST(ServiceProgram, UnderAFileSizeLimitTheProgramGoesOnAsOnAFullDisk)
{
    const std::vector<SizeLimitCase> cases{
        {"a limit met while it runs", RLIM_INFINITY, true},
        {"a limit from the start", 40000, false},
    };
    for (const SizeLimitCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        const std::string log = folder.file("service.log");
        const std::string command = "env SCORESERVER_TOKEN_KEY=" + std::string(test::kTestKey) + " " +
                                    test::programFolder() + "/scoreserver --db " + path +
                                    " --listen 127.0.0.1:0 --peer-submit-burst 1000 --log " + log;
        std::vector<test::Row> acknowledged;
        int refused = 0;
        {
            Program program(command, c.fromStart);
            const int port = program.port();
            ASSERT_GT(port, 0) << c.name << ": " << test::readFile(log);
            const auto submit = [&](const std::string& name) {
                const int32_t points = 100 + int32_t(acknowledged.size()) + refused;
                const int status = test::statusOf(port, test::submitLine(test::submitQuery(name, points, 1)));
                EXPECT_TRUE(status == 200 || status == 500) << c.name << ": " << name << " got " << status;
                if (status == 200)
                    acknowledged.push_back({name, points, 1});
                refused += status == 500 ? 1 : 0;
                return status;
            };
            if (c.whileRunning) {
                for (int i = 0; i < 5; ++i)
                    EXPECT_EQ(submit("Before" + std::to_string(i)), 200) << c.name;
                const rlimit limit{rlim_t(sizeOf(path + "-wal")), RLIM_INFINITY};
                ASSERT_EQ(::prlimit(program.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
            }
            for (int i = 0, status = 200; i < 40 && status == 200; ++i)
                status = submit("Limited" + std::to_string(i));
            EXPECT_EQ(refused, 1) << c.name;
            EXPECT_EQ(test::statusOf(port, test::fetchLine("S")), 200) << c.name;
            EXPECT_TRUE(logShows(log, "the scores could not be committed: disk I/O error")) << c.name;
            EXPECT_NE(test::readFile(log).find("; the service may write no file past "), std::string::npos)
                << c.name << ": " << test::readFile(log);
            const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
            ASSERT_EQ(::prlimit(program.pid(), RLIMIT_FSIZE, &lifted, nullptr), 0);
            EXPECT_EQ(submit("Lifted"), 200) << c.name;
            EXPECT_EQ(program.stop(), 0) << c.name << ": " << test::readFile(log);
        }
        Program restarted(command);
        const int port = restarted.port();
        ASSERT_GT(port, 0) << c.name;
        const std::vector<test::Row> table = test::tableOf(port, "S");
        for (const test::Row& row : acknowledged)
            EXPECT_NE(std::find(table.begin(), table.end(), row), table.end()) << c.name << ": " << row.name;
    }
    test::TempFolder folder;
    const std::string path = folder.file("scores.db");
    makeDatabase(path);
    std::string output;
    // Too small for the index beside the file, which the start makes.
    EXPECT_EQ(test::runShell("ulimit -f 8 && timeout 120 " + test::programFolder() + "/scoreserver --db " + path +
                                 " --listen 127.0.0.1:0",
                             output),
              1)
        << output;
    EXPECT_NE(output.find("cannot open the database " + path + ": disk I/O error (File too large)"),
              std::string::npos)
        << output;
}

struct FullStopCase {
    const char* name;
    // The limit lifted before the stop.
    bool roomAgain;
    int exitStatus;
};

// The journal removed while the program cannot write a file as long as the database (a size limit, met as a
// full disk): it cannot write the file anew with the journal it holds, and says so. Once the limit is lifted
// it does, and stops with status 0; a stop before that says what was lost and exits 1. Either way the next
// start takes the file.
TEST(ServiceProgram, AStopThatCannotWriteALostJournalExitsOne)
{
    const std::vector<FullStopCase> cases{
        {"room again", true, 0},
        {"stopped while the disk is full", false, 1},
    };
    for (const FullStopCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scores.db");
        const std::string log = folder.file("service.log");
        test::fillDatabase(path, 3000);
        const std::string command = "env SCORESERVER_TOKEN_KEY=" + std::string(test::kTestKey) + " " +
                                    test::programFolder() + "/scoreserver --db " + path +
                                    " --listen 127.0.0.1:0 --log " + log;
        std::vector<test::Row> stored;
        {
            Program program(command);
            const int port = program.port();
            ASSERT_GT(port, 0) << c.name << ": " << test::readFile(log);
            for (int i = 0; i < 5; ++i) {
                stored.push_back({"Held" + std::to_string(i), 100 + i, 1});
                const std::string request = test::submitLine(test::submitQuery(stored.back().name, 100 + i, 1));
                EXPECT_EQ(test::statusOf(port, request), 200) << c.name;
            }
            // Its last two pages and what is past them cannot be written, nor a copy that long.
            const rlimit full{rlim_t(sizeOf(path)) - 8192, RLIM_INFINITY};
            ASSERT_EQ(::prlimit(program.pid(), RLIMIT_FSIZE, &full, nullptr), 0);
            ASSERT_EQ(::unlink((path + "-wal").c_str()), 0);
            EXPECT_TRUE(logShows(log, "yet: ")) << c.name << ": " << test::readFile(log);
            if (c.roomAgain) {
                const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
                ASSERT_EQ(::prlimit(program.pid(), RLIMIT_FSIZE, &room, nullptr), 0);
                EXPECT_TRUE(logShows(log, "reopened the database")) << c.name << ": " << test::readFile(log);
            }
            EXPECT_EQ(program.stop(), c.exitStatus) << c.name << ": " << test::readFile(log);
        }
        const bool lost = test::readFile(log).find("error: stopped with the journal") != std::string::npos;
        EXPECT_EQ(lost, !c.roomAgain) << c.name << ": " << test::readFile(log);
        Program restarted(command);
        const int port = restarted.port();
        ASSERT_GT(port, 0) << c.name << ": " << test::readFile(log);
        const std::vector<test::Row> table = test::tableOf(port, "S");
        for (const test::Row& row : stored)
            EXPECT_EQ(std::find(table.begin(), table.end(), row) != table.end(), c.roomAgain)
                << c.name << ": " << row.name;
        EXPECT_EQ(restarted.stop(), 0) << c.name;
    }
}

// A soft descriptor limit below what the connections need is raised at start; a hard limit below it refuses
// the start with the reason.
TEST(ServiceProgram, TheDescriptorLimitFitsTheConnectionsOrTheStartIsRefused)
{
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max == RLIM_INFINITY || original.rlim_max < 1024)
        GTEST_SKIP() << "the hard descriptor limit here is " << original.rlim_max;
    {
        test::TempFolder folder;
        scoreserver::ServiceConfig config = test::testConfig(folder);
        config.maxConnections = 600;
        rlimit lowered = original;
        lowered.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        {
            test::RunningService running(config);
            EXPECT_TRUE(running.started()) << running.error();
            rlimit raised{};
            ::getrlimit(RLIMIT_NOFILE, &raised);
            EXPECT_GE(raised.rlim_cur, 600u);
        }
        ::setrlimit(RLIMIT_NOFILE, &original);
        const std::string log = test::readFile(config.logPath);
        EXPECT_NE(log.find("raised the file descriptor limit from 256 to "), std::string::npos) << log;
    }
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = size_t(original.rlim_max);
    scoreserver::ServiceLog log;
    scoreserver::ScoreService service(config, log);
    std::string error;
    EXPECT_FALSE(service.start(error));
    EXPECT_NE(error.find("--max-connections " + std::to_string(original.rlim_max) + " needs "), std::string::npos)
        << error;
    EXPECT_NE(error.find("file descriptors, but at most " + std::to_string(original.rlim_max)), std::string::npos)
        << error;
}

// The table holds every connection's descriptor from the start, so that a first crowd never waits for the
// kernel to grow it.
TEST(ServiceProgram, TheDescriptorTableHoldsTheConnectionsFromTheStart)
{
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    const size_t before = descriptorTableSize();
    if (before == 0)
        GTEST_SKIP() << "no FDSize in /proc/self/status here";
    const size_t connections = std::max<size_t>(2 * before, 2048);
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < connections + 1024)
        GTEST_SKIP() << "the hard descriptor limit here is " << original.rlim_max;
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = connections;
    {
        test::RunningService running(config);
        EXPECT_TRUE(running.started()) << running.error();
        EXPECT_GE(descriptorTableSize(), connections) << "before the start: " << before;
    }
    ::setrlimit(RLIMIT_NOFILE, &original);
}

// A crowd of 12 peers, each holding all 16 connections it may (half of them kept idle after a fetch, half
// with a head that never ends) and connecting again whenever the service closes one, against a service of
// 32 connections that runs under a descriptor limit of exactly what it computes it needs: it never runs
// out, and a player from another address is served all along.
TEST(ServiceProgram, UnderACrowdTheServiceHoldsNoMoreDescriptorsThanItComputes)
{
    std::string output;
    if (test::runShell("command -v prlimit", output) != 0)
        GTEST_SKIP() << "prlimit is not installed here";
    test::TempFolder folder;
    scoreserver::ServiceConfig config = test::testConfig(folder);
    config.maxConnections = 32;
    config.eventLoops = 4;
    const size_t needed = scoreserver::ScoreService::descriptorsNeeded(config, 1);
    const std::string limit = std::to_string(needed);
    Program program("prlimit --nofile=" + limit + ":" + limit + " " + test::programFolder() + "/scoreserver --db " +
                    config.databasePath + " --log " + config.logPath +
                    " --listen 127.0.0.1:0 --max-connections 32 --event-loops 4 --peer-connections 16"
                    " --peer-request-burst 100000 --peer-requests-per-minute 100000 --request-timeout 5");
    const int port = program.port();
    ASSERT_GT(port, 0) << test::readFile(config.logPath);

    std::atomic<bool> done{false};
    std::atomic<size_t> most{0};
    std::thread counting([&] {
        while (!done.load()) {
            most = std::max(most.load(), test::openDescriptors(program.pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> crowd;
    for (int part = 0; part < 4; ++part) {
        crowd.emplace_back([&, part] {
            std::vector<int> fds(3 * 16, -1);
            const std::string fetch = test::fetchLine("S");
            while (!done.load()) {
                for (size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] >= 0)
                        continue;
                    fds[i] = test::connectFrom(port, "127.0.1." + std::to_string(1 + part * 3 + int(i / 16)));
                    const std::string bytes = i % 2 ? fetch : std::string("GET /glo");
                    if (fds[i] >= 0)
                        ::send(fds[i], bytes.data(), bytes.size(), MSG_NOSIGNAL);
                }
                std::vector<pollfd> watched;
                for (const int fd : fds)
                    watched.push_back({fd, POLLIN, 0});
                ::poll(watched.data(), watched.size(), 10);
                for (size_t i = 0; i < fds.size(); ++i) {
                    char bytes[4096];
                    if (fds[i] >= 0 && (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                        ::recv(fds[i], bytes, sizeof bytes, MSG_DONTWAIT) <= 0) {
                        ::close(fds[i]);
                        fds[i] = -1;
                    }
                }
            }
            for (const int fd : fds)
                ::close(fd);
        });
    }
    int served = 0;
    int asked = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
         std::chrono::steady_clock::now() < until; ++asked) {
        const std::string reply = test::rawExchange(port, test::fetchLine("S"), "127.0.0.1", 3000);
        served += test::httpStatus(reply) == 200 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    done = true;
    for (std::thread& part : crowd)
        part.join();
    counting.join();
    EXPECT_EQ(program.stop(), 0);
    const std::string log = test::readFile(config.logPath);
    EXPECT_EQ(log.find("out of file descriptors"), std::string::npos) << "limit " << needed << "\n" << log;
    EXPECT_LE(most.load(), needed);
    EXPECT_EQ(served, asked);
    EXPECT_TRUE(log.find("connections with 503") != std::string::npos ||
                log.find("unfinished request heads") != std::string::npos)
        << "the crowd did not fill the service\n" << log;
}

std::string sourceFile(const std::string& path)
{
    return test::readFile(std::string(OTTUM_TEST_SOURCE_DIR) + "/../../../" + path);
}

// An operator file as installed: the program's place filled in.
std::string installed(std::string text, const std::string& program)
{
    const std::string placeholder = "@SCORESERVER_PROGRAM@";
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), program);
    return text;
}

struct DropInCase {
    const char* name;
    std::string dropIn;
    bool verifies;
};

// The unit as installed (naming the built program) passes systemd's own check without a remark, alone and
// with the shipped drop-in beside it; a drop-in that names a second command without emptying the first is
// refused, so the check does read the drop-in. The operator's guide gives the drop-in as shipped.
TEST(ServiceProgram, TheSystemdUnitVerifiesAloneAndWithItsDropIn)
{
    std::string output;
    if (test::runShell("command -v systemd-analyze", output) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed here";
    const std::string program = test::programFolder() + "/scoreserver";
    const std::string unit = installed(sourceFile("tools/scoreserver/operator/scoreserver.service.in"), program);
    const std::string dropIn = sourceFile("tools/scoreserver/operator/behind-a-proxy.conf.in");
    ASSERT_FALSE(unit.empty());
    ASSERT_FALSE(dropIn.empty());
    for (const char* wanted : {"DynamicUser=yes", "StateDirectory=scoreserver", "ProtectSystem=strict",
                               "LoadCredential=token-key:", "Restart=on-failure", "RestartPreventExitStatus=3",
                               "--token-key-file %d/token-key"})
        EXPECT_NE(unit.find(wanted), std::string::npos) << wanted;
    std::string twoCommands = dropIn;
    twoCommands.erase(twoCommands.find("ExecStart=\n"), 11);
    const std::vector<DropInCase> cases{
        {"the unit alone", "", true},
        {"with the shipped drop-in", installed(dropIn, program), true},
        {"with a drop-in naming a second command", installed(twoCommands, program), false},
    };
    for (const DropInCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("scoreserver.service");
        std::ofstream(path) << unit;
        if (!c.dropIn.empty()) {
            std::filesystem::create_directory(folder.file("scoreserver.service.d"));
            std::ofstream(folder.file("scoreserver.service.d/behind-a-proxy.conf")) << c.dropIn;
        }
        EXPECT_EQ(test::runShell("systemd-analyze verify " + path, output) == 0, c.verifies)
            << c.name << ": " << output;
        if (c.verifies) {
            EXPECT_EQ(output, "") << c.name;
        } else {
            EXPECT_NE(output.find("more than one ExecStart="), std::string::npos) << c.name << ": " << output;
        }
    }
    const std::string guide = sourceFile("docs/score-service.md");
    std::istringstream lines(installed(dropIn, "/usr/libexec/ottumdash/scoreserver"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            EXPECT_NE(guide.find(line + "\n"), std::string::npos) << "the guide lacks the drop-in's line " << line;
        }
    }
}

} // namespace
