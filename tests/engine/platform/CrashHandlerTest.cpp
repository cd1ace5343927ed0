#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/platform/CrashHandler.h"
#include "engine/core/CrashText.h"
#include "engine/os/CrashSignals.h"
#include "support/FakeApp.h"
#include "support/CaseName.h"
#include "support/OddFiles.h"

namespace {

namespace fs = std::filesystem;
using engine::CrashHandler;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct PathCase {
    const char* program;
    const char* log;
    const char* dump;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.program;
}

class CrashFilePathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(CrashFilePathTable, ReplacesOrAppendsTheExtensionInsideTheFileName)
{
    EXPECT_EQ(CrashHandler::crashFilePath(GetParam().program, "log"), GetParam().log);
    EXPECT_EQ(CrashHandler::crashFilePath(GetParam().program, "dmp"), GetParam().dump);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CrashFilePathTable,
    ::testing::Values(PathCase{"/opt/game/game.exe", "/opt/game/game.log", "/opt/game/game.dmp"},
                      PathCase{"/opt/game/OttumDash", "/opt/game/OttumDash.log", "/opt/game/OttumDash.dmp"},
                      PathCase{"/opt/my.games/OttumDash", "/opt/my.games/OttumDash.log", "/opt/my.games/OttumDash.dmp"},
                      PathCase{"/opt/game/run.sh", "/opt/game/run.sh.log", "/opt/game/run.sh.dmp"},
                      PathCase{"/opt/game/.hidden", "/opt/game/.hidden.log", "/opt/game/.hidden.dmp"},
                      PathCase{"/opt/game/game.x86_64", "/opt/game/game.log", "/opt/game/game.dmp"},
                      PathCase{"game.exe", "game.log", "game.dmp"}, PathCase{"game", "game.log", "game.dmp"}),
    test::PrintedCaseName());

struct SignalCase {
    int signal;
    int code;
    uintptr_t faultAddress;
    uint32_t exceptionCode;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << "signal " << c.signal << " code " << c.code << " -> " << c.name;
}

class CrashExceptionTable : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CrashExceptionTable, MapsSignalAndCodeOntoTheReportsNames)
{
    const SignalCase& c = GetParam();
    const uintptr_t stackPointer = 0x7FFF00000000;
    const uint32_t code = os::crashExceptionCode(c.signal, c.code, c.faultAddress, stackPointer);
    EXPECT_EQ(code, c.exceptionCode);
    const char* name = CrashHandler::exceptionName(code);
    EXPECT_STREQ(name ? name : os::signalDescription(c.signal), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashExceptionTable,
    ::testing::Values(SignalCase{SIGSEGV, SEGV_MAPERR, 8, 0xC0000005, "ACCESS_VIOLATION"},
                      SignalCase{SIGSEGV, SEGV_ACCERR, 0x401000, 0xC0000005, "ACCESS_VIOLATION"},
                      SignalCase{SIGSEGV, SEGV_MAPERR, 0x7FFF00000000 - 8, 0xC00000FD, "STACK_OVERFLOW"},
                      SignalCase{SIGSEGV, SEGV_BNDERR, 8, 0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
                      SignalCase{SIGBUS, BUS_ADRALN, 3, 0x80000002, "DATATYPE_MISALIGNMENT"},
                      SignalCase{SIGBUS, BUS_ADRERR, 8, 0xC0000006, "IN_PAGE_ERROR"},
                      SignalCase{SIGILL, ILL_ILLOPC, 8, 0xC000001D, "ILLEGAL_INSTRUCTION"},
                      SignalCase{SIGILL, ILL_PRVOPC, 8, 0xC0000096, "PRIV_INSTRUCTION"},
                      SignalCase{SIGFPE, FPE_INTDIV, 8, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
                      SignalCase{SIGFPE, FPE_INTOVF, 8, 0xC0000095, "INT_OVERFLOW"},
                      SignalCase{SIGFPE, FPE_FLTDIV, 8, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
                      SignalCase{SIGFPE, FPE_FLTOVF, 8, 0xC0000091, "FLT_OVERFLOW"},
                      SignalCase{SIGFPE, FPE_FLTUND, 8, 0xC0000093, "FLT_UNDERFLOW"},
                      SignalCase{SIGFPE, FPE_FLTRES, 8, 0xC000008F, "FLT_INEXACT_RESULT"},
                      SignalCase{SIGFPE, FPE_FLTINV, 8, 0xC0000090, "FLT_INVALID_OPERATION"},
                      SignalCase{SIGABRT, SI_TKILL, 0, 0xE0000006, "Aborted"},
                      SignalCase{SIGSEGV, SI_USER, 0, 0xE000000B, "Segmentation fault"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) {
        return test::caseName(std::to_string(info.param.signal) + "_" + std::to_string(info.param.code) + "_"
            + info.param.name);
    });

struct TemplateCase {
    const char* templateText;
    bool formats;
    const char* text;
};

void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << '"' << c.templateText << '"';
}

class CrashTemplateTable : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(CrashTemplateTable, FillsOnlyTheInsertsGiven)
{
    const char* inserts[] = {"/opt/game/game.dmp", "/opt/game/game.log", "1.2.3"};
    char buffer[64];
    engine::CrashText out(buffer, sizeof buffer);
    EXPECT_EQ(engine::formatCrashTemplate(GetParam().templateText, inserts, 3, out), GetParam().formats);
    if (GetParam().formats) {
        EXPECT_STREQ(out.c_str(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CrashTemplateTable,
    ::testing::Values(TemplateCase{"Version %3", true, "Version 1.2.3"},
                      TemplateCase{"%2%n%1", true, "/opt/game/game.log\n/opt/game/game.dmp"},
                      TemplateCase{"100%% sure%.", true, "100% sure."}, TemplateCase{"%1!s! x", true, "/opt/game/game.dmp x"},
                      TemplateCase{"cut%0 here", true, "cut"}, TemplateCase{"%4", false, ""},
                      TemplateCase{"%99", false, ""}, TemplateCase{"%1!d!", false, ""}, TemplateCase{"%q", false, ""},
                      TemplateCase{"50%", false, ""}, TemplateCase{"%s%d", false, ""},
                      TemplateCase{"%1 %1 %1 %1 %1", false, ""}),
    test::PrintedCaseName());

TEST(CrashText, CutsAtItsCapacity)
{
    char buffer[8];
    engine::CrashText text(buffer, sizeof buffer);
    text.addHex(0xBEEF, 8);
    EXPECT_STREQ(text.c_str(), "0000BEE");
    EXPECT_TRUE(text.isCut());
    text.clear();
    text.add("-1234").addChar('x').add("yz", 2);
    EXPECT_STREQ(text.c_str(), "-1234xy");
}

TEST(CrashExceptionNames, FollowTheTable)
{
    EXPECT_STREQ(CrashHandler::exceptionName(0xC0000005), "ACCESS_VIOLATION");
    EXPECT_STREQ(CrashHandler::exceptionName(0x80000001), "GUARD_PAGE");
    EXPECT_STREQ(CrashHandler::exceptionName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_EQ(CrashHandler::exceptionName(0xC0000001), nullptr);
}

// Logs the way the application does, through the crash handler's log file.
class LoggingApp : public test::FakeApp {
protected:
    void writeLog(const char* text) override { engine::App::writeLog(text); }
};

class CrashLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(::testing::TempDir()) /
                 ("crash-log-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        previousStateHome = os::environmentValue("XDG_STATE_HOME");
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    }
    void TearDown() override
    {
        if (previousStateHome.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", previousStateHome.c_str(), 1);
        CrashHandler::instance().setProgramPath(os::programPath());
        fs::remove_all(folder);
    }

    fs::path stateFolder() const { return folder / "state" / "Vantaro" / "OttumDash!"; }

    fs::path folder;
    std::string previousStateHome;
};

TEST_F(CrashLogTest, ReplacesAnOldLogInTheStateFolderAndReceivesEveryAppLogLine)
{
    fs::create_directories(stateFolder());
    {
        std::ofstream old(stateFolder() / "game.log");
        old << "an old run\n";
    }
    CrashHandler& handler = CrashHandler::instance();
    handler.setProgramPath((folder / "bin" / "game.exe").string());
    EXPECT_EQ(handler.logPath(), (stateFolder() / "game.log").string());
    EXPECT_EQ(handler.dumpPath(), (stateFolder() / "game.dmp").string());
    ASSERT_TRUE(handler.isLogOpen());
    {
        LoggingApp app;
        app.log("Loaded %d levels\n", 12);
        app.logEngine("Failed to open file: %s\n", "res/x.xml");
    }
    handler.write("written\n");
    handler.printf("%s=%d\n", "frames", 30);

    const std::string log = readFile(stateFolder() / "game.log");
    EXPECT_EQ(log.rfind("Log file created at\n", 0), 0u) << log;
    EXPECT_EQ(log.find("an old run"), std::string::npos);
    EXPECT_NE(log.find("\n\nLoaded 12 levels\nFailed to open file: res/x.xml\nwritten\nframes=30\n"),
              std::string::npos)
        << log;
}

TEST_F(CrashLogTest, StateFolderThatCannotBeMadeLeavesTheFilesBesideTheProgram)
{
    {
        std::ofstream notAFolder(folder / "blocked");
    }
    setenv("XDG_STATE_HOME", (folder / "blocked" / "state").c_str(), 1);
    CrashHandler& handler = CrashHandler::instance();
    handler.setProgramPath((folder / "OttumDash").string());
    EXPECT_EQ(handler.logPath(), (folder / "OttumDash.log").string());
    EXPECT_EQ(handler.dumpPath(), (folder / "OttumDash.dmp").string());
    EXPECT_TRUE(handler.isLogOpen());
    EXPECT_EQ(readFile(handler.logPath()).rfind("Log file created at\n", 0), 0u);
}

// A second copy of the program (or one asked only for its version) must not wipe the log of the copy
// that is running: the held log stays whole and the newcomer runs without one; once let go it is replaced.
TEST_F(CrashLogTest, ALogHeldByARunningCopyIsLeftWholeAndReplacedOnceLetGo)
{
    fs::create_directories(stateFolder());
    const fs::path logPath = stateFolder() / "game.log";
    const int running = open(logPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(os::writeAll(running, "the running copy\n", 17));

    CrashHandler& handler = CrashHandler::instance();
    handler.setProgramPath((folder / "bin" / "game.exe").string());
    EXPECT_FALSE(handler.isLogOpen());
    handler.write("from the second copy\n");
    EXPECT_EQ(readFile(logPath), "the running copy\n");

    close(running);
    handler.setProgramPath((folder / "bin" / "game.exe").string());
    ASSERT_TRUE(handler.isLogOpen());
    EXPECT_EQ(readFile(logPath).rfind("Log file created at\n", 0), 0u);
    EXPECT_EQ(readFile(logPath).find("the running copy"), std::string::npos);
}

TEST_F(CrashLogTest, LogThatCannotOpenTakesNothing)
{
    fs::create_directories(stateFolder() / "game.log");
    CrashHandler& handler = CrashHandler::instance();
    handler.setProgramPath((folder / "game.exe").string());
    EXPECT_FALSE(handler.isLogOpen());
    LoggingApp app;
    app.log("nowhere\n");
    handler.write("nothing\n");
}

class OddLogFile : public CrashLogTest, public ::testing::WithParamInterface<test::OddFile> {};

// A pipe, a device or a folder where the log belongs never holds the start: the game plays on without a log,
// and the crash files are refused the same way.
TEST_P(OddLogFile, IsRefusedAtOnceAndTheGamePlaysOnWithoutALog)
{
    fs::create_directories(stateFolder());
    ASSERT_TRUE(test::makeOddFile(GetParam(), (stateFolder() / "game.log").string()));
    ASSERT_TRUE(test::makeOddFile(GetParam(), (stateFolder() / "game.dmp").string()));
    const std::string program = (folder / "bin" / "game.exe").string();
    const std::string dump = (stateFolder() / "game.dmp").string();
    auto dumpFile = std::make_shared<int>(0);
    const bool ended = test::finishesWithin(std::chrono::seconds(10), [program, dump, dumpFile] {
        CrashHandler::instance().setProgramPath(program);
        *dumpFile = os::createCrashFile(dump.c_str());
    });
    ASSERT_TRUE(ended) << "opening the log never ended";
    CrashHandler& handler = CrashHandler::instance();
    EXPECT_FALSE(handler.isLogOpen());
    EXPECT_EQ(*dumpFile, -1);
    LoggingApp app;
    app.log("plays on\n");
    handler.write("nothing\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddLogFile,
    ::testing::Values(test::OddFile::Fifo, test::OddFile::LinkToZero, test::OddFile::Folder),
    [](const ::testing::TestParamInfo<test::OddFile>& info) { return std::string(test::oddFileName(info.param)); });

// A pipe that somebody reads is no log either: its reader would get the lines and the report of a crash.
TEST_F(CrashLogTest, APipeWithAReaderIsNoLog)
{
    fs::create_directories(stateFolder());
    const fs::path log = stateFolder() / "game.log";
    ASSERT_TRUE(test::makeOddFile(test::OddFile::Fifo, log.string()));
    const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    CrashHandler::instance().setProgramPath((folder / "bin" / "game.exe").string());
    EXPECT_FALSE(CrashHandler::instance().isLogOpen());
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reached the pipe";
    close(reader);
}

} // namespace
