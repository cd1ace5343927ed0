#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/platform/Runnable.h"
#include "engine/platform/Win32Thread.h"
#include "engine/platform/CrashDumpFormat.h"
#include "engine/platform/CrashHandler.h"
#include "support/Unprivileged.h"

// Exported, so that the report can name them.
extern "C" __attribute__((noinline)) void crashTestSegfault()
{
    volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
}

extern "C" __attribute__((noinline)) int crashTestRecurse(int depth)
{
    if (depth > (1 << 30))
        return depth;
    volatile char frame[512];
    frame[0] = char(depth);
    return crashTestRecurse(depth + 1) + frame[0];
}

namespace {

namespace fs = std::filesystem;
using engine::CrashHandler;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void boxToStandardError(const char* caption, const char* text)
{
    const std::string line = std::string("BOX[") + caption + "]: " + text + "\n";
    ssize_t written = ::write(2, line.data(), line.size());
    (void)written;
}

void faultingBox(const char*, const char*)
{
    crashTestSegfault();
}

void previousHandler(int)
{
    static const char text[] = "previous handler ran\n";
    ssize_t written = ::write(2, text, sizeof text - 1);
    (void)written;
    _exit(42);
}

// In the forked child: the sanitizer's handlers go, so that whatever was there before the crash handler is
// the default action (or the given handler), and the crash files go to the test's folder.
// The folder of the crash files when the user's state folder is the test's.
fs::path crashFolder(const fs::path& folder)
{
    return folder / "state" / "Vantaro" / "OttumDash!";
}

void prepareChild(const fs::path& folder, void (*previous)(int) = SIG_DFL)
{
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    CrashHandler& handler = CrashHandler::instance();
    handler.removeSignalHandlers();
    for (int signal : kCrashSignals)
        std::signal(signal, signal == SIGSEGV ? previous : SIG_DFL);
    handler.installSignalHandlers();
    handler.setProgramPath((crashFolder(folder) / "game.exe").string());
    handler.setMessageBoxHook(&boxToStandardError);
}

class SegfaultJob : public engine::Object, public engine::Runnable {
public:
    int32_t run() override
    {
        crashTestSegfault();
        return 0;
    }
};

class CrashDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        folder = fs::path(::testing::TempDir()) /
                 ("crash-death-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string log() const { return readFile(crashFolder(folder) / "game.log"); }

    fs::path folder;
};

TEST_F(CrashDeathTest, SegfaultLeavesAReportADumpAndTheGamesMessage)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            CrashHandler& handler = CrashHandler::instance();
            handler.setVersionText("1.2.3 beta");
            handler.setDumpMessage("Crashed.%nDump %1, log %2, version %3");
            handler.setNoDumpMessage("No dump. Log %1, version %2");
            crashTestSegfault();
        },
        ::testing::KilledBySignal(SIGSEGV),
        "BOX\\[Exception\\]: Crashed\\.\nDump .*/game\\.dmp, log .*/game\\.log, version 1\\.2\\.3 beta");

    const std::string report = log();
    EXPECT_EQ(report.rfind("Log file created at\n", 0), 0u);
    EXPECT_NE(report.find("Mini-dump written to " + (crashFolder(folder) / "game.dmp").string() + "\n"), std::string::npos);
    EXPECT_NE(report.find("//=====================================================\n"
                          "Exception code: C0000005 ACCESS_VIOLATION\n"
                          "Fault address:  "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nRegisters:\nRAX:"), std::string::npos);
    EXPECT_NE(report.find("\nCS:RIP:"), std::string::npos);
    EXPECT_NE(report.find("\nCall stack:\n"), std::string::npos);
    EXPECT_NE(report.find("  crashTestSegfault+"), std::string::npos) << report;
    EXPECT_NE(report.find("returning EXCEPTION_EXECUTE_HANDLER\n"), std::string::npos);

    engine::CrashDumpHeader header;
    std::vector<engine::CrashDumpRecord> records;
    ASSERT_TRUE(engine::parseCrashDump(readFile(crashFolder(folder) / "game.dmp"), header, records));
    EXPECT_EQ(header.signal, SIGSEGV);
    EXPECT_EQ(header.signalCode, SEGV_MAPERR);
    EXPECT_EQ(header.exceptionCode, 0xC0000005u);
    EXPECT_EQ(header.faultAddress, 8u);
    std::vector<engine::CrashDumpRecordType> types;
    for (const auto& record : records) {
        types.push_back(record.type);
        EXPECT_FALSE(record.data.empty()) << int(record.type);
    }
    using Type = engine::CrashDumpRecordType;
    EXPECT_EQ(types, (std::vector<Type>{Type::Registers, Type::CallStack, Type::MemoryMap, Type::StackWindow}));
    EXPECT_NE(records[2].data.find("[stack]"), std::string::npos);
}

TEST_F(CrashDeathTest, CrashOnABackgroundThreadIsReportedFromThatThread)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            engine::Ref<engine::Win32Thread> thread = new engine::Win32Thread(new SegfaultJob);
            thread->start();
            for (int i = 0; i < 1000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = log();
    EXPECT_NE(report.find("Exception code: C0000005 ACCESS_VIOLATION\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  crashTestSegfault+"), std::string::npos);
    EXPECT_NE(report.find("Win32Thread"), std::string::npos) << report;
}

TEST_F(CrashDeathTest, WithoutTheUnwinderTheStackComesFromTheFrameChain)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            CrashHandler::instance().setSymbolicWalk(false);
            crashTestSegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "We're sorry\\.  An unexpected internal error");
    const std::string report = log();
    EXPECT_NE(report.find("\nCall stack:\nAddress           Frame             Logical addr"), std::string::npos)
        << report;
    // The faulting frame and at least its caller.
    const size_t stack = report.find("Logical addr");
    ASSERT_NE(stack, std::string::npos);
    EXPECT_GE(std::count(report.begin() + long(stack), report.end(), '\n'), 3);
}

TEST_F(CrashDeathTest, UncaughtExceptionOnAThreadIsReported)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            std::thread([] { throw engine::Exception("Invalid configuration."); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string report = log();
    EXPECT_NE(report.find("Exception code: E06D7363 uncaught exception engine::Exception: Invalid configuration.\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nCall stack:\n"), std::string::npos);
}

TEST_F(CrashDeathTest, HandlerThatWasThereBeforeIsCalledAfterTheReport)
{
    EXPECT_EXIT(
        {
            prepareChild(folder, &previousHandler);
            crashTestSegfault();
        },
        ::testing::ExitedWithCode(42), "calling previous filter\n(.|\n)*previous handler ran");
    EXPECT_NE(log().find("Exception code: C0000005"), std::string::npos);
}

TEST_F(CrashDeathTest, StackOverflowIsReportedFromTheAlternateStack)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            crashTestRecurse(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(log().find("Exception code: C00000FD STACK_OVERFLOW\n"), std::string::npos) << log();
}

TEST_F(CrashDeathTest, DumpThatCannotBeCreatedGivesTheNoDumpMessage)
{
    fs::create_directories(crashFolder(folder) / "game.dmp");
    EXPECT_EXIT(
        {
            prepareChild(folder);
            CrashHandler& handler = CrashHandler::instance();
            handler.setVersionText("1.2.3");
            handler.setNoDumpMessage("See %1 (%2)");
            crashTestSegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "BOX\\[Exception\\]: See .*/game\\.log \\(1\\.2\\.3\\)");
    EXPECT_NE(log().find("Could not create file for mini-dump " + (crashFolder(folder) / "game.dmp").string() + ".\n"),
              std::string::npos);
    EXPECT_NE(log().find("Exception code: C0000005"), std::string::npos);
}

TEST_F(CrashDeathTest, MessageWithAnInsertBeyondThoseGivenShowsNoBox)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            CrashHandler::instance().setDumpMessage("Version %9");
            CrashHandler::instance().setMessageBoxHook(&boxToStandardError);
            crashTestSegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "returning EXCEPTION_EXECUTE_HANDLER\n$");
    EXPECT_NE(log().find("Exception code: C0000005"), std::string::npos);
}

TEST_F(CrashDeathTest, FaultInsideTheHandlerTakesTheDefaultActionAtOnce)
{
    EXPECT_EXIT(
        {
            prepareChild(folder);
            CrashHandler::instance().setMessageBoxHook(&faultingBox);
            std::thread([] { throw engine::Exception("late"); }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The box comes last: the report was complete before it faulted.
    const std::string report = log();
    EXPECT_NE(report.find("uncaught exception engine::Exception: late\n"), std::string::npos) << report;
    EXPECT_NE(report.find("returning EXCEPTION_EXECUTE_HANDLER\n"), std::string::npos);
}

mode_t modeOf(const fs::path& path)
{
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 ? file.st_mode & 07777 : 0;
}

class CrashUmask : public CrashDeathTest, public ::testing::WithParamInterface<mode_t> {};

// Under any umask the log and the dump are their owner's to read and write, so that the next start logs
// again and a second crash writes its dump; a file that exists keeps its mode.
TEST_P(CrashUmask, TheNextStartLogsAndASecondCrashWritesItsDump)
{
    const mode_t mask = GetParam();
    const fs::path logPath = crashFolder(folder) / "game.log";
    const fs::path dumpPath = crashFolder(folder) / "game.dmp";
    for (const int run : {1, 2, 3}) {
        const bool existing = run == 3;
        if (existing) {
            fs::permissions(logPath, fs::perms(0640));
            fs::permissions(dumpPath, fs::perms(0640));
        }
        EXPECT_EXIT(
            {
                if (!test::becomeUnprivileged(folder.string()))
                    test::endChild("no unprivileged user\n");
                ::umask(mask);
                prepareChild(folder);
                CrashHandler::instance().setDumpMessage("Dump written");
                CrashHandler::instance().printf("run %d\n", run);
                crashTestSegfault();
            },
            ::testing::KilledBySignal(SIGSEGV), "BOX\\[Exception\\]: Dump written");
        EXPECT_EQ(log().rfind("Log file created at\n", 0), 0u) << log();
        EXPECT_NE(log().find("\nrun " + std::to_string(run) + "\n"), std::string::npos) << log();
        EXPECT_NE(log().find("Mini-dump written to " + dumpPath.string() + "\n"), std::string::npos);
        engine::CrashDumpHeader header;
        std::vector<engine::CrashDumpRecord> records;
        EXPECT_TRUE(engine::parseCrashDump(readFile(dumpPath), header, records));
        for (const fs::path& path : {logPath, dumpPath}) {
            EXPECT_EQ(modeOf(path), existing ? 0640u : (0644u & ~mask) | 0600u) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, CrashUmask,
    ::testing::Values(mode_t(0222), mode_t(0277), mode_t(0777), mode_t(0000)),
    [](const ::testing::TestParamInfo<mode_t>& info) { return test::umaskName(info.param); });

} // namespace
