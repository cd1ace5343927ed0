/*
 * Takes the game from start to end: run claims the settings store, creates the game and its
 * window, then alternates between queued messages and timed frames until a quit is requested.
 * handleMessage turns window messages into signals, and runFrame fires the update signal and
 * presents the result. An embedded application does not go through run, so m_embedded stays true
 * and quit requests are ignored. The game is held by a raw pointer that is emptied before the game
 * is ended or deleted, which lets the closing paths overlap without ending it twice.
 */
#include "engine/platform/Win32App.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/Exception.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/LostSaveNotice.h"
#include "engine/platform/Thread.h"
#include "engine/platform/Window.h"
#include "engine/os/Clock.h"
#include "engine/os/Desktop.h"
#include "engine/os/DialogService.h"
#include "engine/os/NativeWindow.h"
#include "engine/os/RegistryStore.h"
#include "engine/os/StoreLock.h"
#include "engine/os/Video.h"

namespace engine {

namespace {

Win32App* g_win32App = nullptr;

constexpr int32_t kBackgroundStopMilliseconds = 2000;

// Reached through a function so that a factory installed by another file's static initialiser is never
// overwritten by this one's.
GameFactory& gameFactory()
{
    static GameFactory factory;
    return factory;
}

constexpr float kMaxElapsed = 0.33f;
// Messages handled before the loop looks at the clock again, so a flood of input never starves frames.
constexpr int kMessagesPerTurn = 1000;

} // namespace

void setGameFactory(GameFactory factory)
{
    gameFactory() = std::move(factory);
}

GameBase* createGame()
{
    // Null when no factory is set; Win32App::createGame turns that into an exception.
    return gameFactory() ? gameFactory()() : nullptr;
}

Win32App* createApp()
{
    // The old pointer is overwritten without a delete, so destroyApp has to come before a second
    // call.
    g_win32App = new Win32App;
    setApp(g_win32App);
    return g_win32App;
}

void destroyApp()
{
    // The pointers are cleared after the delete, so code that runs during the destructor can still
    // reach the application through them.
    delete g_win32App;
    g_win32App = nullptr;
    setApp(nullptr);
}

Win32App* getWin32App()
{
    return g_win32App;
}

Win32App::Win32App() : m_clock(&os::systemClock())
{
}

Win32App::~Win32App()
{
    // A game that never reached its tear-down (its configuration or start failed) is still deleted.
    delete std::exchange(m_game, nullptr);
    // The display is released while the window and the video system still exist; closeWindow ends
    // both.
    releaseDisplay();
    closeWindow();
    // The save check captured this object and uses the lock, so it is removed before the members
    // go. A lock that is still here means the check was installed, because a refused claim resets
    // it.
    if (m_storeLock)
        os::RegistryStore::setSaveCheck(nullptr);
}

void Win32App::setClock(os::Clock* clock)
{
    // The clock is borrowed and must outlive its use here; null goes back to the system clock.
    m_clock = clock ? clock : &os::systemClock();
}

void Win32App::createGame()
{
    // The pointer is emptied first, so if the factory throws, the destructor does not delete the
    // old game again.
    delete std::exchange(m_game, nullptr);
    m_game = engine::createGame();
    if (!m_game)
        throw Exception("Win32App::createGame - no game to run.");
    m_game->getConfig(m_config);
    // The frame rate is a divisor in initFrameClock, so zero must not get past here. After a throw
    // the game stays in m_game, and the destructor deletes it.
    if (m_config.title.empty() || m_config.framesPerSecond <= 0 || m_config.width <= 0
        || m_config.height <= 0)
        throw Exception("Invalid configuration.");
}

int32_t Win32App::run(InstanceHandle instance, const char* commandLine)
{
    // From here on quit and WM_CLOSE can end the loop; while embedded they leave that to the host.
    m_embedded = false;
    m_instance = instance;
    m_commandLine.parse(commandLine);
    CrashHandler::instance().startLog();
    const bool screenSaver = m_commandLine.hasOption("s");
    // With "s" present the other three options are ignored.
    const bool answersAndEnds = !screenSaver
        && (m_commandLine.hasOption("p") || m_commandLine.hasOption("l") || m_commandLine.hasOption("c"));
    // What answers and ends keeps no store to itself and loses no save a player would be told of.
    if (!answersAndEnds) {
        // The claim comes before the game is created, so a second copy stops before any code of
        // its game has run.
        if (!claimSettingsStore())
            return 1;
        m_lostSaveNotice = std::make_unique<LostSaveNotice>(loadString(kGameTitleString));
    }
    createGame();

    if (answersAndEnds) {
        answerScreenSaver();
        return 0;
    }
    if (screenSaver) {
        // On failure openWindow has already told the player and deleted the game.
        if (!openWindow())
            return 1;
        m_game->startScreenSaver(this);
    } else {
        if (!openWindow())
            return 1;
        try {
            m_game->init(this);
        } catch (const StartRefused&) {
            // The game may have been partly started, so it gets the full tear-down, terminate
            // included, before the window goes.
            closeGame();
            closeWindow();
            return 1;
        }
    }

    // Started after the game's init, so that loading time does not count towards the first frame's
    // interval.
    initFrameClock();
    const int32_t exitCode = messageLoop();
    // Does nothing when WM_CLOSE has already ended the game.
    closeGame();
    // A save lost at the very end is still told.
    if (m_lostSaveNotice)
        m_lostSaveNotice->showIfDue();
    // This also stops the video system, which the notice's boxes need, so it comes after them.
    closeWindow();
    return exitCode;
}

void Win32App::answerScreenSaver()
{
    // The preview comes first: with it the settings are not shown.
    if (!m_commandLine.hasOption("p") && !m_commandLine.hasOption("l")) {
        // There is no foreground window to own the dialog here: without a value it has no parent.
        const uintptr_t parent = m_commandLine.hasValue("c")
            ? static_cast<uintptr_t>(stringToInt(*m_commandLine.getValue("c")))
            : 0;
        m_game->configureScreenSaver(m_instance, parent);
    }
    delete std::exchange(m_game, nullptr);
}

bool Win32App::claimSettingsStore()
{
    const std::string company = loadString(kCompanyNameString);
    const std::string product = loadString(kProgramNameString);
    m_storeLock = std::make_unique<os::StoreLock>(os::registryFolder(company, product));
    const os::StoreLock::Status status = m_storeLock->status();
    // NoStore also lets the game start: where nothing can be written, two copies cannot overwrite
    // each other's saves.
    if (status == os::StoreLock::Status::Held || status == os::StoreLock::Status::NoStore) {
        // A folder that cannot be made or written now may be later, when another copy may have started: the
        // lock is sought at each save as a lost one is.
        m_storeLockHeld = status == os::StoreLock::Status::Held;
        os::RegistryStore::setSaveCheck([this] { checkStoreLock(); });
        return true;
    }
    const std::string name = loadString(kGameTitleString);
    if (status == os::StoreLock::Status::Taken) {
        refuseStart(name + " is already running. Only one copy of the game can run at a time.");
    } else {
        refuseStart(name + " cannot make sure that it runs only once:\nits lock file " + m_storeLock->path()
            + " cannot be locked (" + getSystemErrorText(m_storeLock->error())
            + ").\nRemove that file, then start the game again.");
    }
    // Dropping the lock tells the destructor that no save check was installed.
    m_storeLock.reset();
    return false;
}

void Win32App::checkStoreLock()
{
    // This runs on the saving thread, which is why m_storeLockHeld is atomic.
    const os::StoreLock::Status status = m_storeLock->renew();
    if (status == os::StoreLock::Status::Held) {
        m_storeLockHeld = true;
        return;
    }
    // True once the lock was ever held, as nothing sets it back. It chooses between the "removed"
    // and "could not make it" wordings, and it lets a store that became unwritable after being
    // held count as a lost lock.
    const bool held = m_storeLockHeld;
    // Still the read-only spell this copy started in, which its failed saves tell.
    if (!m_lostSaveNotice || (!held && status == os::StoreLock::Status::NoStore))
        return;
    const std::string name = loadString(kGameTitleString);
    if (status == os::StoreLock::Status::Taken) {
        m_lostSaveNotice->onLockLost("Another copy of " + name
            + " is running on the same settings and saved progress:\nit took the lock file "
            + m_storeLock->path() + (held ? " after that was removed" : " while this copy could not make it")
            + ".\nClose one of the two, or each may overwrite what the other saves.");
    } else {
        m_lostSaveNotice->onLockLost(name + " cannot make sure any more that it runs only once:\nits lock file "
            + m_storeLock->path() + (held ? " was removed and cannot be locked again (" : " cannot be locked (")
            + getSystemErrorText(m_storeLock->error()) + ").\nAnother copy could now use the same settings "
            + "and saved progress.");
    }
}

void Win32App::refuseStart(const std::string& text)
{
    CrashHandler::instance().startLog();
    // The log gets one line, so the box's line breaks become blanks there.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    logEngine("Win32App::run - %s\n", line.c_str());
    // The box needs the video system, which a standalone start has not begun yet.
    std::string reason;
    // Video is stopped below only if it was started here; a system that openWindow started is left
    // running.
    const bool startedHere = !m_videoStarted && os::startVideo(reason) == os::VideoStatus::Ready;
    os::dialogService().showMessage(loadString(kGameTitleString), text, true);
    if (startedHere)
        os::stopVideo();
}

bool Win32App::openWindow()
{
    std::string reason;
    const bool started = os::startVideo(reason) == os::VideoStatus::Ready;
    // Remembered so that closeWindow stops the video system exactly once for this start.
    m_videoStarted = started;
    if (started) {
        registerWindowClass(m_instance, "Kelvo", m_config.icon);
        m_window = new Window;
        if (!m_window->create(m_instance, m_config.title, m_config.width, m_config.height))
            reason = "the window system refused it";
    }
    // The first test also guards the second: m_window is not set when video did not start.
    if (!started || !m_window->handle()) {
        os::dialogService().showMessage(
            m_config.title, "Win32App::run - unable to open the game window: " + reason + ".", true);
        // Deleted without terminate, because the game's init has not been called yet.
        delete std::exchange(m_game, nullptr);
        closeWindow();
        return false;
    }
    m_outputWindow = m_window->handle();
    m_events.setWindow(m_outputWindow);
    return true;
}

void Win32App::closeWindow()
{
    // Capture is given back only on the application's own window; a host's window is left alone.
    if (m_outputWindow && !m_hostWindow && m_captureMask != 0)
        m_outputWindow->setMouseCapture(false);
    // The event pump and m_outputWindow let go of the window before it is released, and video
    // stops last. A second call finds everything empty and does no harm, as when the destructor
    // follows run.
    m_events.setWindow(nullptr);
    m_outputWindow = nullptr;
    m_window.reset();
    m_hostWindow.reset();
    if (std::exchange(m_videoStarted, false))
        os::stopVideo();
}

int32_t Win32App::messageLoop()
{
    // Due at once, so the first frame does not wait a whole period.
    uint64_t due = getTicks();
    while (!m_quitRequested) {
        os::WindowMessage message;
        for (int i = 0; i < kMessagesPerTurn && !m_quitRequested && m_events.next(message); ++i)
            handleMessage(message.window, message.message, message.wParam, message.lParam);
        // WM_CLOSE may have deleted the game in the loop above, so no frame may run after a quit.
        if (m_quitRequested)
            break;
        const uint64_t now = getTicks();
        if (now < due) {
            // Sleep until about a millisecond before the frame is due, then only yield.
            const uint64_t milliseconds = (due - now) * 1000 / getTickFrequency();
            // With 1000000 ticks a second and 16667 ticks left, milliseconds is 16 and the wait is
            // 15. At 1 or 0 it passes 0, which keeps the subtraction from wrapping.
            m_events.wait(milliseconds > 1 ? static_cast<uint32_t>(milliseconds - 1) : 0);
        } else {
            due = runFrame();
        }
    }
    return m_exitCode;
}

// The period is rounded down to whole ticks: 10000000 ticks a second at 60 frames gives 166666. It
// needs a configuration that createGame has accepted.
void Win32App::initFrameClock()
{
    // Floating-point exceptions stay masked (the SSE default), so an empty history gives an infinite rate.
    m_framePeriod
        = static_cast<uint64_t>(static_cast<int64_t>(getTickFrequency()) / m_config.framesPerSecond);
    m_frameStart = getTicks();
}

uint64_t Win32App::runFrame()
{
    const uint64_t now = getTicks();
    // The ticks are unsigned, so a clock that steps back would otherwise give a huge interval.
    const uint64_t interval = now > m_frameStart ? now - m_frameStart : 0;
    m_intervals.push(interval);
    float elapsed
        = static_cast<float>(static_cast<double>(interval) / static_cast<double>(getTickFrequency()));
    // After a stall of 2 seconds the game moves on by 0.33 seconds, not by 2. The history above
    // keeps the real interval, so the frame rate still shows the stall.
    if (elapsed > kMaxElapsed)
        elapsed = kMaxElapsed;
    m_frameStart = now;

    updateSignal.fire(FrameEvent{Vec2(0.0f, 0.0f), elapsed});
    presentFrame();
    if (m_lostSaveNotice)
        m_lostSaveNotice->showIfDue();

    const uint64_t end = getTicks();
    m_workTimes.push(end > m_frameStart ? end - m_frameStart : 0);
    // Counted from this frame's start, so the work is part of the period. When the work took
    // longer, the result is already past and the next frame follows after one turn of messages;
    // missed frames are not made up.
    return m_frameStart + m_framePeriod;
}

uint64_t Win32App::getTicks()
{
    uint64_t ticks = 0;
    if (m_clock->counter(ticks))
        return ticks;
    // Milliseconds fit the 1000 ticks a second that getTickFrequency falls back to, so both
    // fallbacks belong together.
    return m_clock->milliseconds();
}

uint64_t Win32App::getTickFrequency()
{
    uint64_t frequency = 0;
    if (m_clock->frequency(frequency) && frequency != 0)
        return frequency;
    return 1000;
}

float Win32App::getAverageWorkTime()
{
    // Average ticks over ticks a second gives seconds: 50000 at 10000000 is 0.005.
    return static_cast<float>(m_workTimes.average()) / static_cast<float>(getTickFrequency());
}

float Win32App::getFrameRate()
{
    const int64_t average = m_intervals.average();
    if (average == 0)
        return std::numeric_limits<float>::infinity();
    // An average of 166666 ticks at 10000000 a second gives about 60 frames.
    return static_cast<float>(getTickFrequency()) / static_cast<float>(average);
}

void Win32App::quit(int32_t exitCode)
{
    if (m_embedded)
        return;
    // Only a request: the current message or frame finishes first, and messageLoop then returns
    // the latest exit code.
    m_quitRequested = true;
    m_exitCode = exitCode;
}

int32_t Win32App::callHost(int32_t a, int32_t b)
{
    return m_hostCallback ? m_hostCallback(a, b, m_hostUserData) : 0;
}

void Win32App::setHostWindow(std::unique_ptr<os::NativeWindow> window)
{
    // The move deletes any earlier host window object, so the plain pointer is set anew right
    // after it.
    m_hostWindow = std::move(window);
    m_outputWindow = m_hostWindow.get();
}

void Win32App::setHostCallback(HostCallback callback, int32_t userData)
{
    m_hostCallback = callback;
    m_hostUserData = userData;
}

void Win32App::initGame()
{
    if (m_game)
        m_game->init(this);
}

void Win32App::closeGame()
{
    // Emptied before terminate, so a nested closeGame returns at once, and game() answers null
    // while the game shuts down.
    GameBase* game = std::exchange(m_game, nullptr);
    if (!game)
        return;
    game->terminate();
    shutdownDisplay();
    // Downloads the game started may still run; none may outlive the game or the application.
    stopBackgroundWork(kBackgroundStopMilliseconds);
    delete game;
}

void Win32App::onCloseCommand()
{
    // The game can refuse the close. If it agrees it stays alive until the loop ends, and run then
    // calls closeGame.
    if (m_game && !m_game->confirmClose())
        return;
    quit(0);
}

void Win32App::capture(uint32_t button)
{
    // Each button is one bit, 1 for left and 2 for right. Left down, right down, left up, right up
    // takes the mask through 1, 3, 2 and 0, so capture starts with the first press and ends with
    // the last release.
    if (m_captureMask == 0 && m_outputWindow)
        m_outputWindow->setMouseCapture(true);
    m_captureMask |= button;
}

void Win32App::releaseCapture(uint32_t button)
{
    // A release whose press was not seen here changes nothing.
    if (m_captureMask == 0)
        return;
    m_captureMask &= ~button;
    if (m_captureMask == 0 && m_outputWindow)
        m_outputWindow->setMouseCapture(false);
}

void Win32App::setCursorPosition(const Point& point)
{
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    // The inner max keeps the upper bound from falling below 0, because std::clamp needs its
    // bounds in order.
    m_mousePosition = Point(
        std::clamp(point.x, 0, std::max(width - 1, 0)), std::clamp(point.y, 0, std::max(height - 1, 0)));
    os::warpMouseLogical(m_outputWindow, m_mousePosition.x, m_mousePosition.y, width, height);
}

void Win32App::showSystemCursor(bool show)
{
    os::showCursor(show);
}

Point Win32App::clampPoint(intptr_t lParam)
{
    // The halves are signed: while captured, a drag 5 pixels left of the window arrives as 0xFFFB,
    // which is -5 and becomes 0. Read as unsigned it would be 65531 and land on the right edge.
    Point point(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    if (point.x < 0)
        point.x = 0;
    else if (point.x > width - 1)
        point.x = width - 1;
    if (point.y < 0)
        point.y = 0;
    else if (point.y > height - 1)
        point.y = height - 1;
    m_mousePosition = point;
    return point;
}

intptr_t Win32App::handleMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case os::WM_ACTIVATE:
        // Only the low word holds the activation state; the high word tells whether the window is
        // minimised.
        activateSignal.fire((wParam & 0xFFFF) != os::WA_INACTIVE);
        return 0;
    case os::WM_KILLFOCUS:
        activateSignal.fire(false);
        return 0;
    case os::WM_PAINT:
        restoreDisplay();
        return os::defWindowProc(window, message, wParam, lParam);
    case os::WM_CLOSE:
        // The game ends here, before the loop does. Embedded, the game ends but the host's loop
        // goes on.
        closeGame();
        if (!m_embedded)
            quit(0);
        return 0;
    case os::WM_KEYDOWN:
        // A held key repeats its key-down message, so listeners of keyDownSignal get the first
        // press only. The low 16 bits passed with a repeat are the repeat count.
        if (lParam & os::kKeyWasDown)
            keyRepeatSignal.fire(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam & 0xFFFF));
        else
            keyDownSignal.fire(static_cast<int32_t>(wParam));
        return 0;
    case os::WM_KEYUP:
        keyUpSignal.fire(static_cast<int32_t>(wParam));
        return 0;
    case os::WM_CHAR:
        characterSignal.fire(static_cast<int32_t>(wParam));
        return 0;
    case os::WM_SYSCOMMAND:
        // The system uses the low four bits itself, so they are masked off before comparing:
        // 0xF063 becomes 0xF060.
        switch (wParam & 0xFFF0) {
        case os::SC_CLOSE:
            closeCommandSignal.fire();
            return 0;
        case os::SC_MINIMIZE:
            minimizeCommandSignal.fire();
            return 0;
        case os::SC_MAXIMIZE:
            maximizeCommandSignal.fire();
            return 0;
        case os::SC_RESTORE:
            restoreCommandSignal.fire();
            return 0;
        case os::SC_SCREENSAVE:
            // Answered without the default handling, which would let the system's screen saver
            // start over the game.
            return 0;
        default:
            return os::defWindowProc(window, message, wParam, lParam);
        }
    case os::WM_MOUSEMOVE: {
        const Point point = clampPoint(lParam);
        mouseMoveSignal.fire(point);
        return 0;
    }
    case os::WM_LBUTTONDOWN: {
        // Capture is taken before the signal, so the release is received even if the pointer
        // leaves the window.
        capture(1);
        // This also stores the position, so a listener that asks getMousePosition sees the same
        // point.
        const Point point = clampPoint(lParam);
        leftButtonDownSignal.fire(point);
        return 0;
    }
    case os::WM_LBUTTONUP: {
        releaseCapture(1);
        const Point point = clampPoint(lParam);
        leftButtonUpSignal.fire(point);
        return 0;
    }
    case os::WM_RBUTTONDOWN: {
        capture(2);
        const Point point = clampPoint(lParam);
        rightButtonDownSignal.fire(point);
        return 0;
    }
    case os::WM_RBUTTONUP: {
        releaseCapture(2);
        const Point point = clampPoint(lParam);
        rightButtonUpSignal.fire(point);
        return 0;
    }
    default:
        return os::defWindowProc(window, message, wParam, lParam);
    }
}

std::string joinCommandLine(int argc, char** argv)
{
    std::string text;
    // The first argument, the program's own name, is left out.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i] ? argv[i] : "";
        // An argument that already holds a quote is passed on as it is, since a second pair would
        // break its quoting.
        if (argument.find(' ') != std::string::npos && argument.find('"') == std::string::npos) {
            // An option's value is quoted after its colon, so that the parser reads it as one value.
            const size_t colon = argument.find(':');
            const bool option = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
            // The option -c:my file becomes -c:"my file". When the first blank comes before the
            // colon, the whole argument is quoted instead.
            if (option && colon != std::string::npos && argument.find(' ') > colon)
                argument = argument.substr(0, colon + 1) + '"' + argument.substr(colon + 1) + '"';
            else
                argument = '"' + argument + '"';
        }
        if (!text.empty())
            text += ' ';
        text += argument;
    }
    return text;
}

} // namespace engine
