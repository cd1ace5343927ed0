/*
 * Drives the Kelvo exports as a host program would: KelvoBegin starts a fake game, KelvoUpdate,
 * KelvoMessage and KelvoNotify feed it, and KelvoEnd takes it down. The fixture gathers the log
 * lines in a vector while the fake game writes its life in a shared record, so a test can check
 * return values, log and record together. The exports share one application for the whole process,
 * so a test must not leave it running for the next one; the fixture's destructor ends it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Exception.h"
#include "engine/io/InputStream.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Exports.h"
#include "engine/platform/Win32App.h"
#include "engine/os/Clock.h"
#include "engine/os/NativeWindow.h"
#include "engine/os/Video.h"
#include "engine/os/WindowMessages.h"
#include "support/FakeGame.h"

namespace {

using test::FakeGame;

// The log writer is a plain function without a context argument, so it finds the current test's
// lines through this pointer. It is null while no fixture exists.
std::vector<std::string>* g_lines = nullptr;

void collect(const char* text)
{
    // A line logged between two tests is dropped.
    if (g_lines)
        g_lines->emplace_back(text);
}

class StepClock : public os::Clock {
public:
    bool counter(uint64_t& out) override
    {
        out = ticks;
        return true;
    }
    bool frequency(uint64_t& out) override
    {
        out = 1000;
        return true;
    }
    uint32_t milliseconds() override { return 0; }
    uint64_t ticks = 100;
};

struct NotifyLog : engine::SignalReceiver {
    void onNotify(int32_t a, int32_t b) { pairs.emplace_back(a, b); }
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

// The fixed answer lets a test see that callHost really reached the function given to KelvoBegin.
int32_t hostSeven(int32_t, int32_t, int32_t)
{
    return 7;
}

class Exports : public ::testing::Test {
protected:
    Exports() : record(std::make_shared<FakeGame::Record>())
    {
        // Opened first, as a program opens it when its application is made: the log's lines then come here.
        engine::CrashHandler::instance().startLog();
        // Set before the writer is installed, so its first line already has a place to go.
        g_lines = &lines;
        engine::setLogFileWriter(&collect);
    }
    // KelvoEnd comes first, so that lines logged while the game ends still reach the vector. Its
    // result is ignored, because a test may have ended the game itself.
    ~Exports() override
    {
        KelvoEnd();
        FakeGame::uninstall();
        engine::setLogFileWriter(nullptr);
        g_lines = nullptr;
    }
    // Searches all lines since the fixture was made, so a text logged earlier in the same test
    // matches too.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    test::TempFolder folder;
    // Shared with the fake game, so its counts can still be read after the game is deleted.
    std::shared_ptr<FakeGame::Record> record;
    std::vector<std::string> lines;
};

TEST_F(Exports, CallsBeforeBeginDoNothing)
{
    // The start values show who writes: KelvoMessage sets result to 0 even with no game, while
    // KelvoUpdate leaves due at 5.
    intptr_t result = -1;
    EXPECT_EQ(KelvoMessage(nullptr, os::WM_KEYDOWN, 'A', 1, &result), 0);
    EXPECT_EQ(result, 0);
    uint64_t due = 5;
    EXPECT_NE(KelvoUpdate(&due), 0);
    EXPECT_EQ(due, 5u);
    EXPECT_NE(KelvoNotify(1, 2), 0);
    EXPECT_NE(KelvoEnd(), 0);
    EXPECT_EQ(engine::getApp(), nullptr);
}

TEST_F(Exports, BeginStartsTheGameEmbeddedAndASecondBeginIsRefused)
{
    FakeGame::install(record);
    ASSERT_EQ(KelvoBegin(nullptr, "data/", &hostSeven, 1), 0);
    engine::Win32App* app = engine::getWin32App();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(engine::getApp(), app);
    EXPECT_TRUE(app->isEmbedded());
    EXPECT_EQ(app->baseDirectory(), "data/");
    EXPECT_EQ(app->callHost(0, 0), 7);
    EXPECT_EQ(record->calls, (std::vector<std::string>{"getConfig", "init"}));

    // The refused call must not disturb the running game: the application pointer is the same
    // afterwards.
    EXPECT_NE(KelvoBegin(nullptr, "", nullptr, 0), 0);
    EXPECT_TRUE(logged("KelvoBegin - the game is already running"));
    EXPECT_EQ(engine::getWin32App(), app);

    NotifyLog notes;
    app->notifySignal.connect(&notes, &NotifyLog::onNotify);
    EXPECT_EQ(KelvoNotify(3, 4), 0);
    EXPECT_EQ(notes.pairs, (std::vector<std::pair<int32_t, int32_t>>{{3, 4}}));

    EXPECT_EQ(KelvoEnd(), 0);
    EXPECT_EQ(engine::getApp(), nullptr);
    EXPECT_EQ(record->count("terminate"), 1);
    EXPECT_EQ(record->deleted, 1);
}

// The host owns its window: a game that asks for full screen, at start or later, keeps it a window.
TEST_F(Exports, AnEmbeddedDisplayIsNeverFullScreen)
{
    // The last argument 0 keeps a driver already chosen in the environment; otherwise the dummy
    // driver lets the test run without a screen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string message;
    ASSERT_EQ(os::VideoStatus::Ready, os::startVideo(message)) << message;
    std::string error;
    std::unique_ptr<os::NativeWindow> host = os::NativeWindow::create("host", 640, 480, error);
    ASSERT_TRUE(host) << error;
    engine::AppConfig config = FakeGame::standardConfig();
    config.fullScreen = true;
    FakeGame::install(record, config);
    ASSERT_EQ(KelvoBegin(host->sdlWindow(), "", nullptr, 0), 0);
    engine::Win32App* app = engine::getWin32App();
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_TRUE(logged("Win32App::createDisplay - a display in a host's window is never full screen."));
    app->setFullScreen(true);
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_TRUE(logged("Win32App::setFullScreen - a display in a host's window is never full screen."));
    app->setFullScreen(false);
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_EQ(KelvoEnd(), 0);
    // The window goes after the game that displays in it and before the video system it belongs
    // to.
    host.reset();
    os::stopVideo();
}

TEST_F(Exports, UpdatesReportTheNextDueTick)
{
    FakeGame::install(record);
    ASSERT_EQ(KelvoBegin(nullptr, nullptr, nullptr, 0), 0);
    StepClock clock;
    engine::getWin32App()->setClock(&clock);
    engine::getWin32App()->initFrameClock();
    uint64_t due = 0;
    clock.ticks = 150;
    EXPECT_EQ(KelvoUpdate(&due), 0);
    // The due tick counts from the time of the update: 150 + 33 = 183, and below 1000 + 33 = 1033.
    EXPECT_EQ(due, 183u);
    clock.ticks = 1000;
    EXPECT_EQ(KelvoUpdate(&due), 0);
    EXPECT_EQ(due, 1033u);
    // The first step is 150 - 100 = 50 ticks, or 0.05 seconds. The second is 850 ticks, but the
    // game is handed 0.33 instead of 0.85, so a long pause does not become one huge step.
    EXPECT_EQ(record->updates, (std::vector<float>{0.05f, 0.33f}));
    EXPECT_NE(KelvoUpdate(nullptr), 0);
    // Ends the game while clock still exists. The fixture's destructor runs after the test's
    // locals are gone, too late for an application that was given the clock's address.
    KelvoEnd();
}

TEST_F(Exports, ForwardedCloseEndsTheGameAtOnce)
{
    FakeGame::install(record);
    ASSERT_EQ(KelvoBegin(nullptr, "", nullptr, 0), 0);
    intptr_t result = -1;
    EXPECT_EQ(KelvoMessage(nullptr, os::WM_CLOSE, 0, 0, &result), 0);
    EXPECT_EQ(result, 0);
    // The game is terminated and deleted inside the message call, without a quit request, yet the
    // application itself remains until KelvoEnd.
    EXPECT_EQ(record->count("terminate"), 1);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_FALSE(engine::getWin32App()->isQuitRequested());
    uint64_t due = 0;
    EXPECT_EQ(KelvoUpdate(&due), 0);
    EXPECT_EQ(KelvoEnd(), 0);
    // Still 1: KelvoEnd does not terminate again a game that the close has already ended.
    EXPECT_EQ(record->count("terminate"), 1);
}

TEST_F(Exports, AFailedBeginLeavesNothingRunning)
{
    engine::AppConfig config = FakeGame::standardConfig();
    // A frame rate of zero makes the configuration invalid, which is the first of two ways to
    // fail; the second is an exception from the game's init.
    config.framesPerSecond = 0;
    FakeGame::install(record, config);
    EXPECT_NE(KelvoBegin(nullptr, "", nullptr, 0), 0);
    EXPECT_TRUE(logged("KelvoBegin - Invalid configuration."));
    EXPECT_EQ(engine::getWin32App(), nullptr);
    EXPECT_EQ(engine::getApp(), nullptr);
    EXPECT_EQ(record->deleted, 1);

    FakeGame::install(record, FakeGame::standardConfig(),
        [](FakeGame& game) { game.onInit = [](engine::App&) { throw engine::Exception("init failed"); }; });
    EXPECT_NE(KelvoBegin(nullptr, "", nullptr, 0), 0);
    EXPECT_TRUE(logged("KelvoBegin - init failed"));
    EXPECT_EQ(engine::getWin32App(), nullptr);
    // The record is shared by both attempts, so deleted adds up: one game from each failed begin.
    EXPECT_EQ(record->deleted, 2);

    FakeGame::install(record);
    // A normal begin succeeds after both failures, which it could not if either had left an
    // application behind.
    EXPECT_EQ(KelvoBegin(nullptr, "", nullptr, 0), 0);
}

TEST_F(Exports, RelativeDiskPathsAreTakenFromTheBaseDirectory)
{
    std::filesystem::create_directories(folder.file("game/res"));
    std::ofstream(folder.file("game/res/a.txt")) << "x";
    FakeGame::install(record);
    // The base directory is passed with its closing slash, as in the "data/" above.
    ASSERT_EQ(KelvoBegin(nullptr, (folder.file("game") + "/").c_str(), nullptr, 0), 0);
    engine::App* app = engine::getApp();
    EXPECT_TRUE(app->platformFileExists("res/a.txt"));
    // A backslash works as a separator as well.
    EXPECT_TRUE(app->platformFileExists("res\\a.txt"));
    // The file exists only below res, so the path is joined to the base directory and not searched
    // for in its subfolders.
    EXPECT_FALSE(app->platformFileExists("a.txt"));
    engine::Ref<engine::SeekableInputStream> stream(app->platformOpenFile("res/a.txt"));
    EXPECT_TRUE(stream);
}

TEST_F(Exports, NoExceptionCrossesAnExport)
{
    FakeGame::install(record, FakeGame::standardConfig(), [](FakeGame& game) {
        game.onUpdate = [](engine::App&, float) { throw engine::Exception("update failed"); };
    });
    ASSERT_EQ(KelvoBegin(nullptr, "", nullptr, 0), 0);
    uint64_t due = 0;
    // The exception becomes a nonzero result and a log line. The game is still there afterwards,
    // and KelvoEnd succeeds.
    EXPECT_NE(KelvoUpdate(&due), 0);
    EXPECT_TRUE(logged("KelvoUpdate - update failed"));
    EXPECT_EQ(KelvoEnd(), 0);
}

} // namespace
