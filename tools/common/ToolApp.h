#pragma once
// The application object of a command-line tool: no window, no display and no clock, so that the engine's
// file and archive code runs as it does in the game. Log lines go to standard error.

#include "engine/core/App.h"

namespace tools {

class ToolApp : public engine::App {
public:
    bool createDisplay(bool) override { return false; }
    void setFullScreen(bool) override { }
    bool isFullScreen() override { return false; }
    int32_t getWidth() override { return 0; }
    int32_t getHeight() override { return 0; }
    engine::WindowHandle getWindow() override { return nullptr; }
    engine::InstanceHandle getInstanceHandle() override { return nullptr; }
    uint64_t getTicks() override { return 0; }
    uint64_t getTickFrequency() override { return 1; }
    float getAverageWorkTime() override { return 0.0f; }
    float getFrameRate() override { return 0.0f; }
    int64_t getBlitRate() override { return 0; }
    void quit(int32_t) override { }
    engine::Point getMousePosition() override { return { 0, 0 }; }
    int32_t callHost(int32_t, int32_t) override { return 0; }
};

} // namespace tools
