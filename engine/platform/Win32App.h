#pragma once
// The one application object: the window, the game, the frame clock and the window messages that become
// the App signals, standalone (run) or embedded in a host's window (the exports). Runs on SDL2 here.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/FrameTimeHistory.h"
#include "engine/platform/GameBase.h"
#include "engine/os/EventPump.h"

namespace os {
class Clock;
class StoreLock;
}

namespace engine {

class DDrawDisplay;
class LostSaveNotice;
class Window;

class Win32App : public App {
public:
    using HostCallback = int32_t (*)(int32_t, int32_t, int32_t);

    Win32App();
    ~Win32App() override;

    // Standalone: parses the options, creates the game, opens the window and loops until quit. Returns the
    // exit code; a window that cannot be opened, a settings store that another running game holds and a
    // game that refuses to start (StartRefused) end it at once with 1.
    int32_t run(InstanceHandle instance, const char* commandLine);
    // Keeps the settings store to this one running game while the application lives; false, after telling
    // the player, when another game holds it or when its lock file cannot be locked although the store
    // could be written (two games would then write one store). Before each save the lock is checked and,
    // when its file was removed or could not be made at the start (a read-only folder), sought again
    // (checkStoreLock).
    bool claimSettingsStore();
    // Logs the reason a start cannot go on (beginning the log when the start has not) and tells the player
    // in an error box, starting the video system for it when the start has not; the caller then ends the
    // start.
    void refuseStart(const std::string& text);
    // Throws "Invalid configuration." when the game gives no title, a frame rate or size that is not
    // positive.
    void createGame();
    void initFrameClock();
    // Runs one frame and returns the tick at which the next one is due.
    uint64_t runFrame();
    intptr_t handleMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool createDisplay(bool fullScreen) override;
    void setFullScreen(bool fullScreen) override;
    bool isFullScreen() override;
    bool isFullScreenRefused() override;
    int32_t getWidth() override { return m_config.width; }
    int32_t getHeight() override { return m_config.height; }
    WindowHandle getWindow() override { return m_outputWindow; }
    InstanceHandle getInstanceHandle() override { return m_instance; }
    uint64_t getTicks() override;
    uint64_t getTickFrequency() override;
    float getAverageWorkTime() override;
    float getFrameRate() override;
    int64_t getBlitRate() override;
    void quit(int32_t exitCode) override;
    Point getMousePosition() override { return m_mousePosition; }
    void setCursorPosition(const Point& point) override;
    void showSystemCursor(bool show) override;
    int32_t callHost(int32_t a, int32_t b) override;

    // Embedding: the host's window (kept by the host), its callback, and the game's start and end.
    void setHostWindow(std::unique_ptr<os::NativeWindow> window);
    void setHostCallback(HostCallback callback, int32_t userData);
    void initGame();
    // Terminates the game, shuts the display down and deletes the game; nothing once the game is gone.
    void closeGame();

    bool isEmbedded() const { return m_embedded; }
    GameBase* game() const { return m_game; }
    const AppConfig& config() const { return m_config; }
    const CommandLine& commandLine() const { return m_commandLine; }

    // Seams for tests: another clock, a message as if the system had sent it, the quit request.
    void setClock(os::Clock* clock);
    void postMessage(const os::WindowMessage& message) { m_events.post(message); }
    bool isQuitRequested() const { return m_quitRequested; }
    uint32_t captureMask() const { return m_captureMask; }

private:
    // The screen saver's preview ("p", "l") and settings ("c") once the game is made: the game is asked
    // and deleted, and the start ends with 0.
    void answerScreenSaver();
    // Before a save, on the saving thread: the lock's file taken again when it was removed or never made;
    // when another copy took it or it cannot be locked, a standalone run tells the player once.
    void checkStoreLock();
    bool openWindow();
    void closeWindow();
    int32_t messageLoop();
    void onCloseCommand();
    void capture(uint32_t button);
    void releaseCapture(uint32_t button);
    Point clampPoint(intptr_t lParam);

    // The display's part of the application (Win32AppDisplay.cpp).
    void presentFrame();
    void restoreDisplay();
    void shutdownDisplay();
    void releaseDisplay();

    InstanceHandle m_instance = nullptr;
    CommandLine m_commandLine;
    AppConfig m_config;
    bool m_embedded = true;
    GameBase* m_game = nullptr;
    Ref<Window> m_window;
    std::unique_ptr<os::NativeWindow> m_hostWindow;
    WindowHandle m_outputWindow = nullptr;
    DDrawDisplay* m_display = nullptr; // one reference, taken and dropped in Win32AppDisplay.cpp
    uint64_t m_frameStart = 0;
    uint64_t m_framePeriod = 0;
    FrameTimeHistory<30> m_intervals;
    FrameTimeHistory<30> m_workTimes;
    uint32_t m_captureMask = 0;
    Point m_mousePosition{0, 0};
    HostCallback m_hostCallback = nullptr;
    int32_t m_hostUserData = 0;

    os::Clock* m_clock;
    os::EventPump m_events;
    std::unique_ptr<os::StoreLock> m_storeLock;
    std::atomic<bool> m_storeLockHeld{false}; // once held, a lock that is missing was lost
    std::unique_ptr<LostSaveNotice> m_lostSaveNotice; // a standalone run's
    bool m_videoStarted = false;
    bool m_closeHandlerConnected = false;
    bool m_quitRequested = false;
    int32_t m_exitCode = 0;
};

// Creates the application and makes it both the App singleton and the one the exports reach.
Win32App* createApp();
// Deletes it and clears both pointers.
void destroyApp();
Win32App* getWin32App();

// The arguments joined back into one command-line text, quoting those that hold blanks.
std::string joinCommandLine(int argc, char** argv);

} // namespace engine
