#pragma once
// A headless application for tests: the App base with a fixed 640x480 configuration, a hand-driven clock
// and a log that the test can read.

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace test {

class FakeApp : public engine::App {
public:
    FakeApp() = default;

    bool createDisplay(bool) override { return false; }
    // With refuseFullScreen set, a request for full screen leaves the window, as a display without a
    // window manager does.
    void setFullScreen(bool fullScreen) override
    {
        m_fullScreenRefused = fullScreen && refuseFullScreen;
        m_fullScreen = fullScreen && !refuseFullScreen;
    }
    bool isFullScreen() override { return m_fullScreen; }
    bool isFullScreenRefused() override { return m_fullScreenRefused; }
    int32_t getWidth() override { return 640; }
    int32_t getHeight() override { return 480; }
    engine::WindowHandle getWindow() override { return nullptr; }
    engine::InstanceHandle getInstanceHandle() override { return nullptr; }
    uint64_t getTicks() override { return ticks; }
    uint64_t getTickFrequency() override { return 1000; }
    float getAverageWorkTime() override { return 0.0f; }
    float getFrameRate() override { return 30.0f; }
    int64_t getBlitRate() override { return 0; }
    void quit(int32_t exitCode) override { quitCodes.push_back(exitCode); }
    engine::Point getMousePosition() override { return mouse; }
    void setCursorPosition(const engine::Point& point) override
    {
        mouse = point;
        cursorMoves.push_back(point);
    }
    void showSystemCursor(bool show) override { cursorShown = show; }
    int32_t callHost(int32_t, int32_t) override { return 0; }

    // Every line logged since the last call, then forgets them.
    std::vector<std::string> takeLog();
    bool logContains(const std::string& text) const;

    uint64_t ticks = 0;
    engine::Point mouse{0, 0};
    // Every point the cursor was put at, and whether the system cursor shows.
    std::vector<engine::Point> cursorMoves;
    bool cursorShown = true;
    std::vector<int32_t> quitCodes;
    std::vector<std::string> logLines;
    bool echoLog = false;
    bool refuseFullScreen = false;

protected:
    void writeLog(const char* text) override;

private:
    // Download threads log too.
    mutable std::mutex m_logLock;
    bool m_fullScreen = false;
    bool m_fullScreenRefused = false;
};

} // namespace test
