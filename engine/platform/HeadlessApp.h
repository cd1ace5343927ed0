#pragma once
// An application without a window, a display or a clock, for command-line tools, benchmarks and fuzzers: the
// engine's file, XML, picture and archive code runs as it does in the game. Log lines go to standard error.

#include "engine/core/App.h"

namespace engine {

class HeadlessApp : public App {
public:
    // The size is what getWidth and getHeight report, for code that lays itself out on the screen.
    explicit HeadlessApp(int32_t width = 0, int32_t height = 0)
        : m_width(width)
        , m_height(height)
    {
    }

    bool createDisplay(bool) override { return false; }
    void setFullScreen(bool) override { }
    bool isFullScreen() override { return false; }
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    WindowHandle getWindow() override { return nullptr; }
    InstanceHandle getInstanceHandle() override { return nullptr; }
    uint64_t getTicks() override { return 0; }
    uint64_t getTickFrequency() override { return 1; }
    float getAverageWorkTime() override { return 0.0f; }
    float getFrameRate() override { return 0.0f; }
    int64_t getBlitRate() override { return 0; }
    void quit(int32_t) override { }
    Point getMousePosition() override { return { 0, 0 }; }
    int32_t callHost(int32_t, int32_t) override { return 0; }

private:
    int32_t m_width;
    int32_t m_height;
};

} // namespace engine
