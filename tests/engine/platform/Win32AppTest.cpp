/*
 * Drives the application with a fake game, a fake clock and real settings files in a temporary
 * folder, and checks frames, input, options, closing, the store's lock and full screen. Some tests
 * call startEmbedded and then step the application themselves through runFrame or send; others
 * install a game with hooks and call run, which loops until the game quits. The game writes its
 * calls into a record shared with the fixture, so they can be read after the game is deleted.
 * Tests that change folder permissions do so in a child process, which reports through its exit
 * code.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Exception.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/RegistryKey.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Win32App.h"
#include "engine/os/Clock.h"
#include "engine/os/CrashSignals.h"
#include "engine/os/DialogService.h"
#include "engine/os/NativeWindow.h"
#include "engine/os/RegistryStore.h"
#include "engine/os/StoreLock.h"
#include "engine/os/Video.h"
#include "engine/os/WindowMessages.h"
#include "support/CaseName.h"
#include "support/CommitRecorder.h"
#include "support/FakeGame.h"
#include "support/DialogRecorder.h"
#include "support/DisplayFaults.h"
#include "support/Unprivileged.h"

namespace {

using namespace os;
using test::FakeGame;

// A clock that moves only when a test moves it. It counts 1000 ticks a second, so a tick is a
// millisecond, and a frame period of 33 ticks is 1000 / 30 cut to a whole number.
class FakeClock : public os::Clock {
public:
    bool counter(uint64_t& out) override
    {
        // The value is handed out even when the call reports failure, so the application has to go
        // by the returned flag and not by what is in out.
        out = ticks;
        return counterWorks;
    }
    bool frequency(uint64_t& out) override
    {
        out = 1000;
        return frequencyWorks;
    }
    uint32_t milliseconds() override { return milliTicks; }

    uint64_t ticks = 0;
    uint32_t milliTicks = 0;
    bool counterWorks = true;
    bool frequencyWorks = true;
};

// The log writer is a plain function pointer and can capture nothing, so it finds the running
// test's list through this global; while it is null, lines are dropped.
std::vector<std::string>* g_logLines = nullptr;

void collectLog(const char* text)
{
    if (g_logLines)
        g_logLines->emplace_back(text);
}

// Everything each signal received, in order.
struct SignalLog : engine::SignalReceiver {
    // Connects the receiver to the signals the tests look at. Called after the start, so the list
    // begins with the first message a test sends.
    void attach(engine::App& app)
    {
        app.activateSignal.connect(this, &SignalLog::onActivate);
        app.keyDownSignal.connect(this, &SignalLog::onKeyDown);
        app.keyRepeatSignal.connect(this, &SignalLog::onKeyRepeat);
        app.keyUpSignal.connect(this, &SignalLog::onKeyUp);
        app.characterSignal.connect(this, &SignalLog::onCharacter);
        app.leftButtonDownSignal.connect(this, &SignalLog::onLeftDown);
        app.mouseMoveSignal.connect(this, &SignalLog::onMove);
        app.closeCommandSignal.connect(this, &SignalLog::onClose);
        app.minimizeCommandSignal.connect(this, &SignalLog::onMinimize);
        app.notifySignal.connect(this, &SignalLog::onNotify);
    }
    void onActivate(bool active) { events.push_back(active ? "activate" : "deactivate"); }
    void onKeyDown(int32_t key) { events.push_back("down " + std::to_string(key)); }
    void onKeyRepeat(int32_t key, int32_t count)
    {
        events.push_back("repeat " + std::to_string(key) + " " + std::to_string(count));
    }
    void onKeyUp(int32_t key) { events.push_back("up " + std::to_string(key)); }
    void onCharacter(int32_t c) { events.push_back("char " + std::to_string(c)); }
    void onLeftDown(const engine::Point& p) { events.push_back("left " + p.toString()); }
    void onMove(const engine::Point& p)
    {
        events.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void onClose() { events.push_back("close"); }
    void onMinimize() { events.push_back("minimize"); }
    void onNotify(int32_t a, int32_t b)
    {
        events.push_back("notify " + std::to_string(a) + " " + std::to_string(b));
    }

    std::vector<std::string> events;
};

class Win32AppTest : public ::testing::Test {
protected:
    Win32AppTest() : record(std::make_shared<FakeGame::Record>())
    {
        g_logLines = &logLines;
        engine::setLogFileWriter(&collectLog);
    }
    // The application goes first, while the clock, the hooks and the log list that its game may
    // still use exist. The log writer is taken out before the list it writes to, and the members,
    // the temporary folder among them, go after this body.
    ~Win32AppTest() override
    {
        if (engine::getWin32App())
            engine::destroyApp();
        FakeGame::uninstall();
        engine::setLogFileWriter(nullptr);
        g_logLines = nullptr;
    }

    // An embedded application with a started game and the fake clock.
    engine::Win32App& startEmbedded(engine::AppConfig config = FakeGame::standardConfig())
    {
        // The hooks are handed over here, so a test must assign setUp before it calls
        // startEmbedded.
        FakeGame::install(record, config, setUp);
        engine::Win32App* app = engine::createApp();
        // Set ahead of initFrameClock, so the frame clock starts from the fake tick 0 and the
        // first frame falls due at 33.
        app->setClock(&clock);
        app->createGame();
        app->initGame();
        app->initFrameClock();
        return *app;
    }

    intptr_t send(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        // Hands the message straight to the handler, past the queue, so its effects and its result
        // are there when the call returns.
        engine::Win32App* app = engine::getWin32App();
        return app->handleMessage(app->getWindow(), message, wParam, lParam);
    }

    // Declared first and therefore destroyed last, after the other members of the fixture.
    test::TempFolder folder;
    FakeClock clock;
    std::shared_ptr<FakeGame::Record> record;
    std::function<void(FakeGame&)> setUp;
    std::vector<std::string> logLines;
};

TEST_F(Win32AppTest, FramePeriodIsFrequencyOverFrameRate)
{
    engine::Win32App& app = startEmbedded();
    // The first frame is due at tick 33. It returns the tick at which the next one is due, 33 + 33
    // = 66, and the game is given 33 / 1000 = 0.033 seconds.
    clock.ticks = 33;
    EXPECT_EQ(app.runFrame(), 66u);
    ASSERT_EQ(record->updates.size(), 1u);
    EXPECT_FLOAT_EQ(record->updates[0], 0.033f);
}

TEST_F(Win32AppTest, AStallAdvancesAtMostAThirdOfASecond)
{
    engine::Win32App& app = startEmbedded();
    // Two seconds pass without a frame. The game is moved on by 0.33 seconds instead of 2.0, and
    // the next frame is due at 2000 + 33, so missed frames are not made up for.
    clock.ticks = 2000;
    EXPECT_EQ(app.runFrame(), 2033u);
    clock.ticks = 2033;
    app.runFrame();
    ASSERT_EQ(record->updates.size(), 2u);
    EXPECT_FLOAT_EQ(record->updates[0], 0.33f);
    EXPECT_FLOAT_EQ(record->updates[1], 0.033f);
}

TEST_F(Win32AppTest, FrameRateIsInfiniteUntilTheHistoryFills)
{
    engine::Win32App& app = startEmbedded();
    // No time has been recorded yet, and a rate over a total of zero comes out as infinity. Thirty
    // frames of 33 ticks then give 1000 / 33, about 30.3 frames a second.
    EXPECT_TRUE(std::isinf(app.getFrameRate()));
    EXPECT_GT(app.getFrameRate(), 0.0f);
    for (int i = 0; i < 30; ++i) {
        clock.ticks += 33;
        app.runFrame();
    }
    EXPECT_NEAR(app.getFrameRate(), 1000.0f / 33.0f, 1e-3);
    // The clock stands still while the game updates, so no work time is measured.
    EXPECT_FLOAT_EQ(app.getAverageWorkTime(), 0.0f);
}

TEST_F(Win32AppTest, EarlyFramesAreDilutedByTheEmptyHistory)
{
    engine::Win32App& app = startEmbedded();
    // One frame of 30 ticks is spread over the 30 places of the history, 29 of them still zero:
    // the average is 1 tick, and 1000 / 1 gives a rate of 1000.
    clock.ticks = 30;
    app.runFrame();
    EXPECT_NEAR(app.getFrameRate(), 1000.0f, 1e-3);
}

TEST_F(Win32AppTest, ClocksFallBackEachOnItsOwn)
{
    engine::Win32App& app = startEmbedded();
    clock.ticks = 5000;
    clock.milliTicks = 77;
    // With just the counter failing, ticks come from the millisecond clock, 77. With just the
    // frequency failing, the counter's 5000 still counts and 1000 stands in for the frequency.
    clock.counterWorks = false;
    EXPECT_EQ(app.getTicks(), 77u);
    EXPECT_EQ(app.getTickFrequency(), 1000u);
    clock.counterWorks = true;
    clock.frequencyWorks = false;
    EXPECT_EQ(app.getTicks(), 5000u);
    EXPECT_EQ(app.getTickFrequency(), 1000u);
}

TEST_F(Win32AppTest, RepeatBitMakesKeyRepeats)
{
    startEmbedded();
    SignalLog log;
    log.attach(*engine::getApp());
    // The low part of the last argument is the repeat count and kKeyWasDown tells a held key from
    // a new press, so the third message, with count 3, is logged as "repeat 65 3".
    send(WM_KEYDOWN, 'A', 1);
    send(WM_KEYDOWN, 'A', 1 | kKeyWasDown);
    send(WM_KEYDOWN, 'A', 3 | kKeyWasDown);
    send(WM_KEYUP, 'A', 1 | kKeyWasDown | kKeyReleased);
    send(WM_CHAR, 13, 1);
    EXPECT_EQ(
        log.events, (std::vector<std::string>{"down 65", "repeat 65 1", "repeat 65 3", "up 65", "char 13"}));
}

TEST_F(Win32AppTest, SystemKeysAndScreenSaverAreSilent)
{
    startEmbedded();
    SignalLog log;
    log.attach(*engine::getApp());
    // These messages are answered with 0 and raise no signal.
    EXPECT_EQ(send(WM_SYSKEYDOWN, 'X', 1), 0);
    EXPECT_EQ(send(WM_SYSKEYUP, 'X', 1), 0);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_TRUE(log.events.empty());
    // The low four bits of a system command belong to the system, so they have to be masked off
    // before the comparison; with the added 0x2 this must still count as minimize.
    send(WM_SYSCOMMAND, SC_MINIMIZE | 0x2, 0);
    send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"minimize", "close"}));
}

TEST_F(Win32AppTest, ActivationFollowsTheLowWord)
{
    startEmbedded();
    SignalLog log;
    log.attach(*engine::getApp());
    send(WM_ACTIVATE, WA_INACTIVE, 0);
    // Losing the focus is reported as a deactivation of its own, even right after another one;
    // repeats are not merged.
    send(WM_KILLFOCUS, 0, 0);
    // The high word carries the minimized state. Read as a whole, the value would match none of
    // the activation codes, so only the low word may be compared.
    send(WM_ACTIVATE, WA_CLICKACTIVE | 0x10000, 0);
    send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"deactivate", "deactivate", "activate", "activate"}));
}

TEST_F(Win32AppTest, CaptureLastsUntilBothButtonsAreUp)
{
    engine::Win32App& app = startEmbedded();
    send(WM_LBUTTONDOWN, MK_LBUTTON, makePointParam(10, 10));
    // Bit 1 stands for the left button and bit 2 for the right, so both together make 3, and
    // releasing the left one leaves 2.
    EXPECT_EQ(app.captureMask(), 1u);
    send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, makePointParam(10, 10));
    EXPECT_EQ(app.captureMask(), 3u);
    send(WM_LBUTTONUP, MK_RBUTTON, makePointParam(10, 10));
    EXPECT_EQ(app.captureMask(), 2u);
    send(WM_RBUTTONUP, 0, makePointParam(10, 10));
    EXPECT_EQ(app.captureMask(), 0u);
    // A release with no press before it leaves the mask at 0.
    send(WM_LBUTTONUP, 0, makePointParam(10, 10));
    EXPECT_EQ(app.captureMask(), 0u);
}

TEST_F(Win32AppTest, MousePointsAreClampedToTheClientArea)
{
    engine::Win32App& app = startEmbedded();
    SignalLog log;
    log.attach(app);
    // The client area is 640 by 480, so x ends at 639 and y at 479. The two halves of the
    // parameter must be read as signed 16-bit numbers: -5 read as unsigned would be 65531 and
    // would be clamped to 639 instead of 0.
    send(WM_MOUSEMOVE, 0, makePointParam(-5, 700));
    EXPECT_EQ(app.getMousePosition(), engine::Point(0, 479));
    send(WM_MOUSEMOVE, 0, makePointParam(900, -1));
    EXPECT_EQ(app.getMousePosition(), engine::Point(639, 0));
    send(WM_MOUSEMOVE, 0, makePointParam(320, 240));
    EXPECT_EQ(app.getMousePosition(), engine::Point(320, 240));
    EXPECT_EQ(log.events, (std::vector<std::string>{"move 0,479", "move 639,0", "move 320,240"}));
}

TEST_F(Win32AppTest, CloseTearsTheGameDownOnce)
{
    engine::Win32App& app = startEmbedded();
    EXPECT_EQ(send(WM_CLOSE, 0, 0), 0);
    // The second message and the direct closeGame find no game any more, so terminate is called
    // once and the game deleted once. Being embedded, the application does not ask for a quit
    // either.
    EXPECT_EQ(send(WM_CLOSE, 0, 0), 0);
    app.closeGame();
    EXPECT_EQ(record->count("terminate"), 1);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(app.game(), nullptr);
    EXPECT_FALSE(app.isQuitRequested());
}

TEST_F(Win32AppTest, EmbeddedQuitDoesNothing)
{
    engine::Win32App& app = startEmbedded();
    app.quit(3);
    EXPECT_FALSE(app.isQuitRequested());
}

TEST_F(Win32AppTest, CloseCommandQuitsOnceTheDisplayIsAsked)
{
    FakeGame::install(record);
    engine::Win32App* app = engine::createApp();
    app->createGame();
    // The first call connects a handler to the close command. The second must not connect another,
    // or one close would be handled twice, so the count stays at 1.
    EXPECT_FALSE(app->createDisplay(false));
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_EQ(app->closeCommandSignal.delegateCount(), 1u);
    EXPECT_FALSE(app->createDisplay(false));
    EXPECT_EQ(app->closeCommandSignal.delegateCount(), 1u);
}

int32_t returnSeven(int32_t a, int32_t b, int32_t userData)
{
    // Gives 7 only when both arguments and the user value arrive in their places; a mix-up shows
    // as -1, apart from the 0 of a missing callback.
    return a == 1 && b == 2 && userData == 99 ? 7 : -1;
}

TEST_F(Win32AppTest, CallHostAsksTheHostCallback)
{
    engine::Win32App& app = startEmbedded();
    EXPECT_EQ(app.callHost(1, 2), 0);
    app.setHostCallback(&returnSeven, 99);
    EXPECT_EQ(app.callHost(1, 2), 7);
}

struct BadConfig {
    const char* what;
    engine::AppConfig config;
};

// The test framework finds this overload through the argument's namespace and prints the case by
// its description; without it, the raw bytes of the struct would be printed.
void PrintTo(const BadConfig& c, std::ostream* os)
{
    *os << testing::PrintToString(c.what);
}

// Starts from the standard configuration and applies one change, so each case is wrong in a single
// respect.
engine::AppConfig with(std::function<void(engine::AppConfig&)> change)
{
    engine::AppConfig config = FakeGame::standardConfig();
    change(config);
    return config;
}

class InvalidConfiguration : public Win32AppTest, public ::testing::WithParamInterface<BadConfig> {};

TEST_P(InvalidConfiguration, EndsStartUpBeforeAnyWindow)
{
    FakeGame::install(record, GetParam().config);
    engine::Win32App* app = engine::createApp();
    try {
        app->run(nullptr, "");
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid configuration.");
    }
    // The one call shows that the configuration is checked before the game's init and before a
    // window is made.
    EXPECT_EQ(record->calls, std::vector<std::string>{"getConfig"});
    EXPECT_EQ(app->getWindow(), nullptr);
    // Destroyed here so that the deletion can be counted; the fixture's destructor then finds no
    // application and skips its own call.
    engine::destroyApp();
    EXPECT_EQ(record->deleted, 1);
}

INSTANTIATE_TEST_SUITE_P(Configs, InvalidConfiguration,
    ::testing::Values(BadConfig{"no frame rate", with([](engine::AppConfig& c) { c.framesPerSecond = 0; })},
        BadConfig{"no title", with([](engine::AppConfig& c) { c.title.clear(); })},
        BadConfig{"negative frame rate", with([](engine::AppConfig& c) { c.framesPerSecond = -30; })},
        BadConfig{"no width", with([](engine::AppConfig& c) { c.width = 0; })}),
    test::PrintedCaseName());

// A command line, the parent window number the game should be given, and the call expected after
// getConfig; an empty call means that the game is asked nothing more.
struct ScreenSaverLine {
    const char* line;
    uintptr_t parent;
    const char* call;
};

void PrintTo(const ScreenSaverLine& c, std::ostream* os)
{
    *os << testing::PrintToString(c.line);
}

class ScreenSaverOptions : public Win32AppTest, public ::testing::WithParamInterface<ScreenSaverLine> {};

// A game that reads its settings for its configuration, as the Game does: on a fresh store that makes
// their key, which a start that goes on writes.
class SettingsReadingGame : public FakeGame {
public:
    using FakeGame::FakeGame;
    void getConfig(engine::AppConfig& config) override
    {
        FakeGame::getConfig(config);
        engine::Ref<engine::Settings> settings(new engine::Settings("Vantaro", "OttumDash!"));
        settings->load();
    }
};

// The game is made before the options are asked, so its configuration opens (and on a fresh store makes)
// the settings key, and the log of the run begins; no lock is taken for what answers and ends.
TEST_P(ScreenSaverOptions, EndAtOnceWithExitCodeZero)
{
    // No log open, as at a fresh start: the one the handler would take is held by another copy until the
    // run.
    const std::string previousStateHome = os::environmentValue("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", folder.file("state").c_str(), 1);
    const std::filesystem::path logFolder = folder.file("state/Vantaro/OttumDash!");
    std::filesystem::create_directories(logFolder);
    // A lock made by flock belongs to this opening of the file, so another opening is refused even
    // in the same process. The descriptor can therefore play the part of a second copy until it is
    // closed.
    const int otherCopy = ::open((logFolder / "game.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(otherCopy, 0);
    ASSERT_EQ(::flock(otherCopy, LOCK_EX | LOCK_NB), 0);
    engine::CrashHandler& handler = engine::CrashHandler::instance();
    // The handler is pointed at the new state folder while the log there is locked, which leaves
    // it with no log open, as the next assertion confirms.
    handler.setProgramPath(folder.file("game"));
    ASSERT_FALSE(handler.isLogOpen());
    ::close(otherCopy);

    // The factory is set directly because the subclass has to be made here; the lambda keeps its
    // own shared hold on the record.
    engine::setGameFactory([record = record]() -> engine::GameBase* { return new SettingsReadingGame(record); });
    engine::Win32App* app = engine::createApp();
    EXPECT_EQ(app->run(nullptr, GetParam().line), 0);
    EXPECT_TRUE(handler.isLogOpen()) << "the run's log begins";
    EXPECT_TRUE(std::filesystem::exists(folder.file("user.reg"))) << "the settings key is made";
    // The settings file is written without a lock file beside it: a run that answers an option and
    // ends does not take the store's lock.
    EXPECT_FALSE(std::filesystem::exists(folder.file(os::StoreLock::kFileName)));
    if (previousStateHome.empty())
        ::unsetenv("XDG_STATE_HOME");
    else
        ::setenv("XDG_STATE_HOME", previousStateHome.c_str(), 1);
    // The handler is one instance for the whole process, so it is pointed back at the real program
    // before the temporary folder is removed.
    handler.setProgramPath(os::programPath());
    std::vector<std::string> expected{"getConfig"};
    if (*GetParam().call)
        expected.push_back(GetParam().call);
    EXPECT_EQ(record->calls, expected);
    EXPECT_EQ(record->screenSaverParent, GetParam().parent);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(app->getWindow(), nullptr);
}

// The number after -c: reaches the game as the parent window, and /c alone gives 0. In "/p /c:5"
// the preview is recognised ahead of the settings, so the game is not asked to configure anything.
INSTANTIATE_TEST_SUITE_P(Lines, ScreenSaverOptions,
    ::testing::Values(ScreenSaverLine{"-p", 0, ""}, ScreenSaverLine{"/l", 0, ""},
        ScreenSaverLine{"/p 1234", 0, ""}, ScreenSaverLine{"-c:1234", 1234, "configureScreenSaver"},
        ScreenSaverLine{"/c", 0, "configureScreenSaver"}, ScreenSaverLine{"/p /c:5", 0, ""}),
    test::PrintedCaseName());

TEST_F(Win32AppTest, RunLoopsUntilTheWindowIsClosed)
{
    setUp = [](FakeGame& game) {
        // The counter lives inside the lambda, hence mutable. The third frame posts the close
        // message, and the loop handles it before a fourth update, so exactly 3 updates are
        // recorded.
        game.onUpdate = [frames = 0](engine::App&, float) mutable {
            if (++frames == 3)
                engine::getWin32App()->postMessage(WindowMessage{nullptr, WM_CLOSE, 0, 0});
        };
    };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    engine::Win32App* app = engine::createApp();
    EXPECT_EQ(app->run(nullptr, ""), 0);
    EXPECT_EQ(record->count("init"), 1);
    EXPECT_EQ(record->count("terminate"), 1);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(record->updates.size(), 3u);
    EXPECT_FALSE(app->isEmbedded());
    EXPECT_EQ(app->getWindow(), nullptr);
}

TEST_F(Win32AppTest, ClosingTheWindowQuitsOnlyWhenTheGameAgrees)
{
    setUp = [](FakeGame& game) {
        // Refuses the first question, when the counter becomes 1, and agrees to the second.
        game.onConfirmClose = [answers = 0]() mutable { return ++answers > 1; };
        // The close command is posted in frames 1 and 3. Unlike the bare close message in the test
        // above, it leads to the game being asked.
        game.onUpdate = [frames = 0](engine::App&, float) mutable {
            if (++frames == 1 || frames == 3)
                engine::getWin32App()->postMessage(WindowMessage{nullptr, WM_SYSCOMMAND, SC_CLOSE, 0});
        };
    };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    engine::Win32App* app = engine::createApp();
    EXPECT_EQ(app->run(nullptr, ""), 0);
    EXPECT_EQ(record->count("confirmClose"), 2);
    EXPECT_GE(record->updates.size(), 3u) << "the first close was refused and the game ran on";
    EXPECT_EQ(record->count("terminate"), 1);
}

TEST_F(Win32AppTest, RunReturnsTheQuitCode)
{
    setUp = [](FakeGame& game) { game.onUpdate = [](engine::App& app, float) { app.quit(7); }; };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    engine::Win32App* app = engine::createApp();
    // The option is not one of the screen saver's, so the game starts as usual; its first update
    // asks for the quit with 7, and run hands that code back.
    EXPECT_EQ(app->run(nullptr, "-x:1"), 7);
    EXPECT_EQ(record->updates.size(), 1u);
    EXPECT_EQ(record->count("terminate"), 1);
    EXPECT_EQ(record->deleted, 1);
}

class ScreenSaverMode : public Win32AppTest, public ::testing::WithParamInterface<const char*> {};

// "s" is asked first: given with the preview or the settings, the screen saver runs.
TEST_P(ScreenSaverMode, RunsFramesWithoutADisplay)
{
    setUp = [](FakeGame& game) { game.onUpdate = [](engine::App& app, float) { app.quit(0); }; };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    engine::Win32App* app = engine::createApp();
    EXPECT_EQ(app->run(nullptr, GetParam()), 0);
    // startScreenSaver stands where an ordinary run has init. The quit from the first update ends
    // the loop, and terminate still follows.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"getConfig", "startScreenSaver", "terminate"}));
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreenSaverMode, ::testing::Values("/s", "-s -p", "/p /s", "-l -s", "-s -c:5"),
    test::PrintedCaseName());

TEST_F(Win32AppTest, NoDisplayEndsRunWithAMessageAndAnError)
{
    // With a display at hand the window could be made and the failure looked for here would not
    // occur.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "a display is available";
    // The value is copied before the variable is removed, as the pointer would not outlast it. It
    // is put back before the checks, so a failed assertion cannot leave later tests without their
    // driver.
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    ::unsetenv("SDL_VIDEODRIVER");
    struct Dialogs : os::DialogService {
        void showMessage(const std::string& title, const std::string& text, bool isError) override
        {
            shown.push_back(title + "|" + text + (isError ? "|error" : ""));
        }
        std::vector<std::string> shown;
    } dialogs;
    os::setDialogService(&dialogs);
    FakeGame::install(record);
    engine::Win32App* app = engine::createApp();
    const int32_t exitCode = app->run(nullptr, "");
    // The service is a local object, so it is taken out before an assertion can leave the
    // function.
    os::setDialogService(nullptr);
    if (!driver.empty())
        ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(record->calls, std::vector<std::string>{"getConfig"});
    EXPECT_EQ(record->deleted, 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this is a prefix test; what
    // follows "no display" is left open.
    EXPECT_EQ(
        dialogs.shown[0].rfind("Ottum Dash!|Win32App::run - unable to open the game window: no display", 0),
        0u);
    EXPECT_NE(dialogs.shown[0].find("|error"), std::string::npos);
}

// Takes the place of the system's lock call and fails as on a file system that offers no locks,
// with ENOLCK.
int failLockWithoutLocks(int, int)
{
    errno = ENOLCK;
    return -1;
}

// A second game on the same store, and a lock file that cannot be locked (so that nothing would keep two
// games apart: a link, or a file system without locks), each refuse the start with one box that says why,
// before the game is even made; only a lock another holder has is "already running".
TEST_F(Win32AppTest, ASecondGameOrALockFileThatCannotBeLockedRefusesTheStart)
{
    const std::string lock = folder.path() + "/" + os::StoreLock::kFileName;
    // Builds the box for a lock file that cannot be locked; the reason is the system's own text
    // for the error.
    const auto named = [&lock](const std::string& reason) {
        return "Ottum Dash!|Ottum Dash! cannot make sure that it runs only once:\nits lock file " + lock
            + " cannot be locked (" + reason + ").\nRemove that file, then start the game again.";
    };
    // What stands in the way at the start: a symbolic link in place of the lock file, another
    // holder, or a lock call that fails. The last field is the one box expected.
    const struct {
        const char* what;
        bool link;
        bool running;
        os::StoreLock::LockCall lockCall;
        std::string told;
    } cases[] = {
        {"another game", false, true, nullptr,
            "Ottum Dash!|Ottum Dash! is already running. Only one copy of the game can run at a time."},
        {"a link", true, false, nullptr, named("Too many levels of symbolic links")},
        {"a file system without locks", false, false, &failLockWithoutLocks, named("No locks available")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<os::StoreLock> running;
        ::unlink(lock.c_str());
        if (c.link) {
            // The target need not exist. The link itself is refused, and the system's text for
            // that error is the "Too many levels of symbolic links" expected above.
            ASSERT_EQ(::symlink("elsewhere", lock.c_str()), 0);
        }
        if (c.running) {
            // The holder lives in this same process, yet it counts as another copy, since a second
            // StoreLock on the folder is refused. It lets go at the end of the pass.
            ASSERT_EQ(running.emplace(folder.path()).status(), os::StoreLock::Status::Held);
        }
        test::DialogRecorder dialogs;
        // Not reached when the start is refused. Should the game start after all, it quits at
        // once, so the test fails instead of running on.
        setUp = [](FakeGame& game) { game.onInit = [](engine::App& app) { app.quit(0); }; };
        FakeGame::install(record, FakeGame::standardConfig(), setUp);
        engine::Win32App* app = engine::createApp();
        // Exchanged after the other holder has its lock, so that one uses the real call. The
        // exchange holds for the whole process and is undone right after the run; null brings the
        // real call back.
        os::StoreLock::setLockCall(c.lockCall);
        EXPECT_EQ(app->run(nullptr, ""), 1);
        os::StoreLock::setLockCall(nullptr);
        engine::destroyApp();
        EXPECT_TRUE(record->calls.empty()) << "the game is not even made";
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{c.told});
    }
    ::unlink(lock.c_str());
}

// A lock file removed while the game runs, alone or with the whole settings folder, would let a second game
// start on the same store: the next save takes the lock again. When another copy took the new file first,
// the player is told once, however many saves follow.
TEST_F(Win32AppTest, ALockFileRemovedWhileTheGameRunsIsTakenAgainAtTheNextSave)
{
    const std::string lock = folder.path() + "/" + os::StoreLock::kFileName;
    const std::string shared = "Ottum Dash!|Another copy of Ottum Dash! is running on the same settings and "
        "saved progress:\nit took the lock file " + lock + " after that was removed.\nClose one of the two, or "
        "each may overwrite what the other saves.";
    const struct {
        const char* what;
        bool wholeFolder;
        bool anotherTakesIt;
    } cases[] = {
        {"the lock file removed", false, false},
        {"the whole folder removed", true, false},
        {"another copy took the new file", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::DialogRecorder dialogs;
        std::optional<os::StoreLock> other;
        // Begins with a value the check does not accept, so a hook that never ran cannot pass for
        // a taken lock.
        os::StoreLock::Status second = os::StoreLock::Status::NoStore;
        setUp = [&](FakeGame& game) {
            game.onInit = [&](engine::App& app) {
                if (c.wholeFolder)
                    std::filesystem::remove_all(folder.path());
                else
                    ::unlink(lock.c_str());
                // Taken before the game's next save, so that save finds a new file locked by
                // somebody else.
                if (c.anotherTakesIt)
                    other.emplace(folder.path());
                engine::Ref<engine::RegistryKey> key(
                    app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro\\OttumDash!"));
                ASSERT_NE(key, nullptr);
                // Three saves show that the box comes once and not once per save. Each still
                // succeeds, even when another copy holds the lock.
                for (int32_t save = 1; save <= 3; ++save)
                    EXPECT_TRUE(key->setInt("Saves", save));
                // The temporary tries for the lock and is gone at the end of the statement. Taken
                // means that somebody, this game or the other copy, holds the file now at that
                // path.
                second = os::StoreLock(folder.path()).status();
                app.quit(0);
            };
        };
        FakeGame::install(record, FakeGame::standardConfig(), setUp);
        engine::Win32App* app = engine::createApp();
        EXPECT_EQ(app->run(nullptr, ""), 0);
        engine::destroyApp();
        // The game's run must not have disturbed the other copy's hold.
        if (c.anotherTakesIt) {
            EXPECT_EQ(other->status(), os::StoreLock::Status::Held);
        }
        EXPECT_EQ(second, os::StoreLock::Status::Taken) << "a second game would start on the store";
        EXPECT_EQ(dialogs.shown, c.anotherTakesIt ? std::vector<std::string>{shared} : std::vector<std::string>{});
    }
}

// A lock that cannot be made while the folder cannot be written (its file removed while the game runs, or
// missing when a copy starts in a read-only folder) is sought again at every save, so once the folder can be
// written the next save takes it and a second game cannot start on the store. The store cannot be written
// meanwhile either; the player is told that once, and once that the lock is lost, or that another copy took
// it first.
TEST_F(Win32AppTest, ALockThatCannotBeMadeAgainIsSoughtAtTheNextSaves)
{
    // In this style the child is a fresh start of the test program that runs forward to the
    // statement, instead of a bare fork, which is unreliable once the process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string lock = folder.path() + "/" + os::StoreLock::kFileName;
    const struct {
        const char* what;
        // When set, the folder is read-only before the run, so the lock is never had at first;
        // otherwise the game starts with its lock and loses file and write access inside onInit.
        bool readOnlyAtStart;
        bool anotherStarts;
        std::string lockBox; // none when empty
    } cases[] = {
        {"the lock file removed", false, false,
            "Ottum Dash!|Ottum Dash! cannot make sure any more that it runs only once:\nits lock file " + lock
                + " was removed and cannot be locked again (Permission denied).\nAnother copy could now use "
                  "the same settings and saved progress."},
        {"started read-only", true, false, ""},
        {"started read-only, another copy takes the lock", true, true,
            "Ottum Dash!|Another copy of Ottum Dash! is running on the same settings and saved progress:\nit "
            "took the lock file " + lock + " while this copy could not make it.\nClose one of the two, or each "
            "may overwrite what the other saves."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole statement runs in the child, so the lowered user id and the folder modes do
        // not touch the test process. Checks are gathered as text and decide the exit code,
        // because an expectation failing inside the child would not count as a failure here.
        EXPECT_EXIT(
            {
                // The key exists from an earlier run: opening it writes nothing.
                std::ofstream(folder.file("user.reg"), std::ios::binary)
                    << "OttumRegistry 1\nK :Software\\Vantaro\\OttumDash!\n";
                ::unlink(lock.c_str());
                if (!test::becomeUnprivileged(folder.path()))
                    test::endChild("no unprivileged user\n");
                if (c.readOnlyAtStart)
                    ::chmod(folder.path().c_str(), 0555);
                test::ChildChecks check;
                test::DialogRecorder dialogs;
                std::optional<os::StoreLock> other;
                os::StoreLock::Status second = os::StoreLock::Status::NoStore;
                setUp = [&](FakeGame& game) {
                    game.onInit = [&](engine::App& app) {
                        // Asked for first, so the run also ends when the key does not open and the
                        // hook returns early.
                        app.quit(0);
                        engine::Ref<engine::RegistryKey> key(
                            app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro\\OttumDash!"));
                        check(key != nullptr, "the key opens");
                        if (!key)
                            return;
                        if (!c.readOnlyAtStart) {
                            ::unlink(lock.c_str());
                            ::chmod(folder.path().c_str(), 0555);
                        }
                        // The folder's mode stops an ordinary user but not root, which is why the
                        // child gave up its rights before.
                        check(!key->setInt("Saves", 1), "a save into a read-only folder fails");
                        check(!key->setInt("Saves", 2), "and the next one too");
                        ::chmod(folder.path().c_str(), 0755);
                        // The other copy steps in after the folder can be written again and before
                        // the save, the gap in which this game has no lock.
                        if (c.anotherStarts)
                            check(other.emplace(folder.path()).status() == os::StoreLock::Status::Held,
                                "the other copy takes the lock");
                        // This save both writes the settings and seeks the lock; the one after it
                        // must bring no further box.
                        check(key->setInt("Saves", 3), "a save into the writable folder succeeds");
                        check(key->setInt("Saves", 4), "and the next one too");
                        // Asked while the game still runs, after both writes, so the answer shows
                        // who holds the store during play.
                        second = os::StoreLock(folder.path()).status();
                    };
                };
                FakeGame::install(record, FakeGame::standardConfig(), setUp);
                engine::Win32App* app = engine::createApp();
                check(app->run(nullptr, "") == 0, "the run ends with 0");
                engine::destroyApp();
                check(second == os::StoreLock::Status::Taken, "a second game finds the lock taken");
                const size_t lockBoxes = c.lockBox.empty() ? 0 : 1;
                check(static_cast<size_t>(std::count(dialogs.shown.begin(), dialogs.shown.end(), c.lockBox))
                        == lockBoxes,
                    "the lock is told once, when it is lost or another copy took it");
                check(dialogs.shown.size() == 1 + lockBoxes, "with the one lost save");
                for (const std::string& box : dialogs.shown)
                    check.failures += check.failures.empty() ? "" : "box: " + box + "\n";
                test::endChild(check.failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// An embedded run has no box to tell a lost save in: the changes that still wait to be written when the game
// ends are logged as lost.
TEST_F(Win32AppTest, AnEmbeddedRunLogsTheChangesStillNotWrittenWhenItEnds)
{
    test::DialogRecorder dialogs;
    test::CommitRecorder commits;
    // Lives outside the hooks, so the key opened at the start stays open for the length of the
    // game.
    engine::Ref<engine::RegistryKey> key;
    setUp = [&key](FakeGame& game) {
        game.onInit = [&key](engine::App& app) {
            key = app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro\\OttumDash!");
            ASSERT_NE(key, nullptr);
            // From here each commit fails as on a read-only file system. The two saves are kept as
            // waiting changes, which is where the 2 in the expected log line comes from.
            test::CommitRecorder::failing = EROFS;
            EXPECT_FALSE(key->setInt("Saves", 1));
            EXPECT_FALSE(key->setInt("Saves", 2));
        };
        // The key is let go while the application still exists; holding on to it longer would keep
        // a registry key beyond the game's end.
        game.onTerminate = [&key](engine::App&) { key = nullptr; };
    };
    engine::Win32App& app = startEmbedded();
    app.closeGame();
    const std::string lost
        = "Registry store " + folder.file("user.reg") + ": 2 changes still not written, lost.";
    // Counts the lines that contain the text, whatever stands before it, and wants exactly one:
    // not a line for each change and not a repeat at teardown.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                  [&lost](const std::string& line) { return line.find(lost) != std::string::npos; }),
        1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// A copy that starts out of reach of its lock (its settings folder cannot be made yet, or is read-only) takes
// the lock at its first save that can write and holds it from then on: a second copy finds it taken, a copy
// that took it first is told, and a lock this copy took and then lost to another copy is told as lost.
TEST_F(Win32AppTest, ALockOutOfReachAtTheStartIsTakenAtTheFirstSaveThatCanWrite)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child makes the parent folder and leaves "settings" below it missing. Making that needs
    // write access to the parent, so taking this away puts the store out of reach.
    const std::string parent = folder.file("config");
    const std::string missing = parent + "/settings";
    // The box about another copy; "how" tells whether this copy never had the lock or had it and
    // lost the file.
    const auto sharedBox = [](const std::string& store, const char* how) {
        return "Ottum Dash!|Another copy of Ottum Dash! is running on the same settings and saved "
               "progress:\nit took the lock file "
            + store + "/" + os::StoreLock::kFileName + how
            + ".\nClose one of the two, or each may overwrite what the other saves.";
    };
    // What happens once the folder can be written: nothing else, another copy locks ahead of the
    // first save, or the lock file is removed after that save and another copy takes a new one.
    enum class Then { Saves, AnotherTakesItFirst, AnotherTakesItWhenRemoved };
    const struct {
        const char* what;
        bool folderMissing; // else read-only
        Then then;
        // The complete list of boxes in order. No box about a failed save belongs in it, since the
        // folder is made writable before the first save.
        std::vector<std::string> told;
    } cases[] = {
        {"no folder, then saves", true, Then::Saves, {}},
        {"no folder, another copy takes the lock first", true, Then::AnotherTakesItFirst,
            {sharedBox(missing, " while this copy could not make it")}},
        {"no folder, the lock taken then removed", true, Then::AnotherTakesItWhenRemoved,
            {sharedBox(missing, " after that was removed")}},
        {"read-only, the lock taken then removed", false, Then::AnotherTakesItWhenRemoved,
            {sharedBox(folder.path(), " after that was removed")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                const std::string store = c.folderMissing ? missing : folder.path();
                const std::string lock = store + "/" + os::StoreLock::kFileName;
                ::unlink(lock.c_str());
                std::filesystem::remove_all(parent);
                ::mkdir(parent.c_str(), 0700);
                ::setenv("OTTUM_REGISTRY_DIR", store.c_str(), 1);
                // The key exists from an earlier run in a folder that does: opening it writes nothing.
                if (!c.folderMissing)
                    std::ofstream(folder.file("user.reg"), std::ios::binary)
                        << "OttumRegistry 1\nK :Software\\Vantaro\\OttumDash!\n";
                if (!test::becomeUnprivileged(folder.path()))
                    test::endChild("no unprivileged user\n");
                const std::string outOfReach = c.folderMissing ? parent : store;
                ::chmod(outOfReach.c_str(), 0500);
                test::ChildChecks check;
                test::DialogRecorder dialogs;
                std::optional<os::StoreLock> other;
                const auto anotherTakes = [&] {
                    // The other copy is kept in the optional outside the hook, so it goes on
                    // holding the lock until the child ends.
                    check(other.emplace(store).status() == os::StoreLock::Status::Held,
                        "the other copy takes the lock");
                };
                os::StoreLock::Status second = os::StoreLock::Status::NoStore;
                setUp = [&](FakeGame& game) {
                    game.onInit = [&](engine::App& app) {
                        app.quit(0);
                        ::chmod(outOfReach.c_str(), 0700);
                        // Before the key is opened and saved to, so this copy's first attempt at
                        // the lock already comes too late.
                        if (c.then == Then::AnotherTakesItFirst)
                            anotherTakes();
                        engine::Ref<engine::RegistryKey> key(
                            app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro\\OttumDash!"));
                        // Written even when another copy has the lock: losing it is told to the
                        // player but does not hold back the save.
                        check(key != nullptr && key->setInt("Saves", 1), "the first save is written");
                        if (key && c.then == Then::AnotherTakesItWhenRemoved) {
                            ::unlink(lock.c_str());
                            // The other copy locks a new file at the same path, while this copy's
                            // lock still belongs to the removed one. The next save has to notice
                            // the difference.
                            anotherTakes();
                            check(key->setInt("Saves", 2), "the next save is written");
                        }
                        // Taken in each case, whichever of the two copies holds the lock.
                        second = os::StoreLock(store).status();
                    };
                };
                FakeGame::install(record, FakeGame::standardConfig(), setUp);
                engine::Win32App* app = engine::createApp();
                check(app->run(nullptr, "") == 0, "the run ends with 0");
                engine::destroyApp();
                check(second == os::StoreLock::Status::Taken, "a second game finds the lock taken");
                check(dialogs.shown == c.told, "the boxes told");
                for (const std::string& box : dialogs.shown)
                    check.failures += check.failures.empty() ? "" : "box: " + box + "\n";
                test::endChild(check.failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A lock file removed while the game runs that cannot be locked again (a file system without locks) is told
// as a lock that cannot be had, never as another copy's.
TEST_F(Win32AppTest, ALockThatCannotBeLockedAgainIsToldAsSuchNotAsAnotherCopys)
{
    const std::string lock = folder.path() + "/" + os::StoreLock::kFileName;
    test::DialogRecorder dialogs;
    setUp = [&lock](FakeGame& game) {
        game.onInit = [&lock](engine::App& app) {
            ::unlink(lock.c_str());
            // Exchanged after the start, so the game had a working lock at first and fails only
            // when it tries to lock the new file.
            os::StoreLock::setLockCall(&failLockWithoutLocks);
            engine::Ref<engine::RegistryKey> key(
                app.openRegistryKey(engine::RegistryRoot::CurrentUser, "Vantaro\\OttumDash!"));
            ASSERT_NE(key, nullptr);
            // Both saves succeed without the lock, and the list expected below holds one box for
            // the two.
            EXPECT_TRUE(key->setInt("Saves", 1));
            EXPECT_TRUE(key->setInt("Saves", 2));
            os::StoreLock::setLockCall(nullptr);
            app.quit(0);
        };
    };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    engine::Win32App* app = engine::createApp();
    EXPECT_EQ(app->run(nullptr, ""), 0);
    engine::destroyApp();
    // Needed when an assertion left the hook before its own reset; otherwise later tests would
    // keep the failing call.
    os::StoreLock::setLockCall(nullptr);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Ottum Dash!|Ottum Dash! cannot make sure any more that it "
        "runs only once:\nits lock file " + lock + " was removed and cannot be locked again (No locks "
        "available).\nAnother copy could now use the same settings and saved progress."});
}

// A request for full screen that the display cannot grant (refused outright, taken by an X server without
// a window manager and left at the window's size, or not made where no window manager runs) leaves the game
// in its window and says it was refused, until the window is asked for or full screen is had.
TEST_F(Win32AppTest, AFullScreenTheDisplayCannotGrantIsToldAsRefusedAndTheWindowStays)
{
    // Each seam is a pointer to one of the flags in DisplayFaults, so the same steps can be run
    // with whichever fault the pass names.
    const std::pair<const char*, bool test::DisplayFaults::*> seams[] = {
        {"refused", &test::DisplayFaults::fullScreenRefused},
        {"no window manager", &test::DisplayFaults::fullScreenIgnored},
        {"no window manager told of", &test::DisplayFaults::windowManagerMissing},
    };
    for (const auto& [what, fault] : seams) {
        SCOPED_TRACE(what);
        test::DisplayFaults faults;
        // The flag's pointer is copied by an init capture, because C++17 does not let a lambda
        // capture a structured binding by name.
        const auto seam = [&faults, fault = fault](bool on) { faults.*fault = on; };
        std::vector<std::string> seen;
        setUp = [&seen, seam](FakeGame& game) {
            game.onInit = [&seen, seam](engine::App& app) {
                const auto note = [&seen, &app](const char* step) {
                    // Notes the step, then "full" or "window", then "refused" if the application
                    // says so. A refusal at the start reads "start window refused".
                    seen.push_back(std::string(step) + (app.isFullScreen() ? " full" : " window")
                        + (app.isFullScreenRefused() ? " refused" : ""));
                };
                seam(true);
                app.createDisplay(true);
                note("start");
                app.setFullScreen(true);
                note("asked again");
                // Asking for the window withdraws the earlier wish, so the refusal is forgotten:
                // "window window".
                app.setFullScreen(false);
                note("window");
                app.setFullScreen(true);
                note("asked");
                // The fault ends here, and the same request that was just refused is granted and
                // clears the refusal.
                seam(false);
                app.setFullScreen(true);
                note("granted");
                app.quit(0);
            };
        };
        FakeGame::install(record, FakeGame::standardConfig(), setUp);
        engine::Win32App* app = engine::createApp();
        EXPECT_EQ(app->run(nullptr, ""), 0);
        engine::destroyApp();
        EXPECT_EQ(seen, (std::vector<std::string>{"start window refused", "asked again window refused",
                            "window window", "asked window refused", "granted full"}));
    }
}

TEST_F(Win32AppTest, TheRunningGameHoldsItsSettingsStoreUntilItEnds)
{
    bool refused = false;
    setUp = [&refused](FakeGame& game) {
        game.onInit = [&refused](engine::App& app) {
            // Asked from inside the running game. The fixture's folder variable makes
            // registryFolder return the temporary folder, the one checked again after the game has
            // gone.
            refused = os::StoreLock(os::registryFolder("Vantaro", "OttumDash!")).status()
                == os::StoreLock::Status::Taken;
            app.quit(0);
        };
    };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    EXPECT_EQ(engine::createApp()->run(nullptr, ""), 0);
    EXPECT_TRUE(refused);
    engine::destroyApp();
    // With the application destroyed a new lock succeeds, so the game let go of its own.
    EXPECT_EQ(os::StoreLock(folder.path()).status(), os::StoreLock::Status::Held);
}

// SIGTERM or SIGINT while the window waits for a window manager that is starting: the wait ends, and the run
// ends as a closed window's does before any frame, with the game torn down and the settings store let go.
TEST_F(Win32AppTest, AnEndAskedForBeforeTheFirstFrameEndsTheRunCleanly)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        test::DisplayFaults faults;
        // No request to show the window gets through, so the wait for it would go on until
        // something ends it.
        faults.showRequestsDropped = std::numeric_limits<int32_t>::max();
        bool caught = false;
        // Runs in the middle of the start, at the moment the window is asked to show, which places
        // the signal inside the wait.
        faults.whenShowRequested = [&caught, sig] {
            struct sigaction action {};
            // The signal is raised only if a handler is in place; under the default action it
            // would kill the test program. Without a handler the game is told to quit, and the
            // assertion on caught reports it.
            caught = sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_DFL
                && action.sa_handler != SIG_IGN;
            if (caught)
                raise(sig);
            else
                engine::getWin32App()->quit(0);
        };
        // A fresh record for each signal, so the second pass does not count the first one's calls.
        record = std::make_shared<FakeGame::Record>();
        // A way out should a frame run after all; the check for no updates would then fail instead
        // of the loop going on.
        FakeGame::install(record, FakeGame::standardConfig(),
            [](FakeGame& game) { game.onUpdate = [](engine::App& app, float) { app.quit(0); }; });
        EXPECT_EQ(engine::createApp()->run(nullptr, ""), 0);
        engine::destroyApp();
        ASSERT_TRUE(caught) << "SDL catches the signal while the game starts";
        // The wait has to end at once, without a single millisecond spent.
        EXPECT_EQ(0u, faults.waitedMilliseconds);
        EXPECT_TRUE(record->updates.empty());
        EXPECT_EQ(record->calls, (std::vector<std::string>{"getConfig", "init", "terminate"}));
        EXPECT_EQ(record->deleted, 1);
        EXPECT_EQ(os::StoreLock(folder.path()).status(), os::StoreLock::Status::Held);
    }
}

TEST_F(Win32AppTest, AGameThatRefusesToStartEndsTheRunWithStatusOne)
{
    setUp = [](FakeGame& game) {
        // The refusal is an exception out of init. run catches it and returns 1, and the game is
        // still terminated and deleted.
        game.onInit = [](engine::App&) { throw engine::StartRefused("the data is missing"); };
    };
    FakeGame::install(record, FakeGame::standardConfig(), setUp);
    EXPECT_EQ(engine::createApp()->run(nullptr, ""), 1);
    EXPECT_EQ(record->calls, (std::vector<std::string>{"getConfig", "init", "terminate"}));
    EXPECT_EQ(record->deleted, 1);
}

TEST(HeadlessChoice, OnlyAnAskedForHeadlessDriverCounts)
{
    // The answer is true when the first name is a headless driver and the second does not name it.
    // "offscreen" against "x11" counts, but against the list "x11,offscreen" it does not, and an
    // ordinary driver never does.
    EXPECT_TRUE(os::isHeadlessChoice("offscreen", nullptr));
    EXPECT_TRUE(os::isHeadlessChoice("dummy", nullptr));
    EXPECT_TRUE(os::isHeadlessChoice("offscreen", "x11"));
    EXPECT_FALSE(os::isHeadlessChoice("dummy", "dummy"));
    EXPECT_FALSE(os::isHeadlessChoice("offscreen", "x11,offscreen"));
    EXPECT_FALSE(os::isHeadlessChoice("x11", nullptr));
    EXPECT_FALSE(os::isHeadlessChoice("wayland", "x11"));
}

struct ArgumentsCase {
    std::vector<const char*> arguments;
    const char* line;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::to_string(c.arguments.size()) + " arguments");
}

class JoinCommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(JoinCommandLine, QuotesArgumentsWithBlanks)
{
    // The program's own name comes first, as in main, and must not appear in the joined line. The
    // casts only satisfy the type of argv.
    std::vector<char*> argv{const_cast<char*>("game")};
    for (const char* argument : GetParam().arguments)
        argv.push_back(const_cast<char*>(argument));
    EXPECT_EQ(engine::joinCommandLine(static_cast<int>(argv.size()), argv.data()), GetParam().line);
}

// For an option with a value the quotes go after the colon, so "-f:a b" becomes -f:"a b"; a plain
// argument with a blank is quoted as a whole. Arguments are joined by one blank, and none at all
// give an empty line.
INSTANTIATE_TEST_SUITE_P(Cases, JoinCommandLine,
    ::testing::Values(ArgumentsCase{{}, ""}, ArgumentsCase{{"-s"}, "-s"},
        ArgumentsCase{{"-c:1234", "/x"}, "-c:1234 /x"}, ArgumentsCase{{"-f:a b"}, "-f:\"a b\""},
        ArgumentsCase{{"two words"}, "\"two words\""}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return test::caseName(info.param.line); });

// A game that works 10 ticks in each frame: the next frame is still due one period after the frame began, and
// the work shows in the work-time average.
TEST_F(Win32AppTest, FramesAreDueFromTheirStartAndTheirWorkIsTimed)
{
    // Moving the clock inside the update makes the frame appear to take 10 ticks of work.
    setUp = [this](FakeGame& game) { game.onUpdate = [this](engine::App&, float) { clock.ticks += 10; }; };
    engine::Win32App& app = startEmbedded();
    for (uint64_t frame = 1; frame <= 30; ++frame) {
        clock.ticks = frame * 33;
        // Frame 1 begins at 33 and ends at 43, yet the next is due at 66 and not 76: the work is
        // not added to the period.
        EXPECT_EQ(app.runFrame(), (frame + 1) * 33) << "frame " << frame;
    }
    // 10 ticks of 1000 a second are 0.010 seconds, and after 30 frames the history holds nothing
    // else.
    EXPECT_FLOAT_EQ(app.getAverageWorkTime(), 0.010f);
    EXPECT_NEAR(app.getFrameRate(), 1000.0f / 33.0f, 1e-3);
}

// Dragging with both buttons keeps the window's capture until the second button comes up.
TEST_F(Win32AppTest, TheWindowKeepsTheMouseUntilBothButtonsAreUp)
{
    std::string message;
    // A real window is used here, so the video system has to be running before it is made.
    ASSERT_EQ(os::VideoStatus::Ready, os::startVideo(message)) << message;
    engine::Win32App& app = startEmbedded();
    std::string error;
    std::unique_ptr<os::NativeWindow> window = os::NativeWindow::create("capture", 640, 480, error);
    ASSERT_TRUE(window) << error;
    // Ownership passes to the application on the next line; this plain pointer is good until
    // destroyApp.
    os::NativeWindow* native = window.get();
    app.setHostWindow(std::move(window));
    send(WM_LBUTTONDOWN, MK_LBUTTON, makePointParam(10, 10));
    EXPECT_TRUE(native->isMouseCaptureWanted());
    send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, makePointParam(10, 10));
    send(WM_LBUTTONUP, MK_RBUTTON, makePointParam(10, 10));
    EXPECT_TRUE(native->isMouseCaptureWanted()) << "the right button is still down";
    send(WM_RBUTTONUP, 0, makePointParam(10, 10));
    EXPECT_FALSE(native->isMouseCaptureWanted());
    // The application owns the window, so it goes before the video system is stopped. The
    // fixture's destructor then finds no application left.
    engine::destroyApp();
    os::stopVideo();
}

} // namespace
