#pragma once
// Display conditions a test sets: a window manager that drops requests to show the window, full screen
// refused, left at the window's size or without a window manager to ask, no renderer, presents that fail, the
// renderer taken as one that draws on the processor or on a graphics processor, and an offer that only a
// made renderer can tell of. Installed for the object's life.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/os/DisplayConditions.h"

namespace test {

class DisplayFaults : public os::DisplayConditions {
public:
    DisplayFaults() { os::setDisplayConditions(this); }
    ~DisplayFaults() override { os::setDisplayConditions(nullptr); }
    DisplayFaults(const DisplayFaults&) = delete;
    DisplayFaults& operator=(const DisplayFaults&) = delete;

    bool requestShow(SDL_Window* window) override
    {
        ++showRequests;
        if (whenShowRequested)
            whenShowRequested();
        return showRequestsDropped > 0 || os::DisplayConditions::requestShow(window);
    }
    bool isShown(SDL_Window* window) override
    {
        return showRequests > showRequestsDropped && os::DisplayConditions::isShown(window);
    }
    void pause(uint32_t milliseconds) override { waitedMilliseconds += milliseconds; }
    bool grantsFullScreen() override { return !fullScreenRefused; }
    bool hasWindowManager(SDL_Window* window) override
    {
        return !windowManagerMissing && os::DisplayConditions::hasWindowManager(window);
    }
    bool coversDesktop(SDL_Window* window) override
    {
        ++desktopChecks;
        return !fullScreenIgnored && os::DisplayConditions::coversDesktop(window);
    }
    bool grantsRenderer() override { return !rendererRefused; }
    bool presentsFrames() override { return !presentFailing; }
    std::optional<bool> offerDrawsOnProcessor(SDL_Window* window, std::string& name) override
    {
        const std::optional<bool> known = os::DisplayConditions::offerDrawsOnProcessor(window, name);
        if (offerUnknown)
            return std::nullopt;
        return rendererOnProcessor ? rendererOnProcessor : known;
    }
    bool drawsOnProcessor(SDL_Renderer* renderer, std::string& name) override
    {
        ++renderersAsked;
        const bool onProcessor = os::DisplayConditions::drawsOnProcessor(renderer, name);
        return rendererOnProcessor.value_or(onProcessor);
    }

    // The requests to show the window that the window manager drops before it answers one, and the requests
    // made; no time passes while the display waits for the answer, and the time it would have is counted.
    int32_t showRequestsDropped = 0;
    int32_t showRequests = 0;
    uint32_t waitedMilliseconds = 0;
    // What happens meanwhile, at each request (a signal, say).
    std::function<void()> whenShowRequested;
    bool fullScreenRefused = false;
    bool fullScreenIgnored = false;
    bool windowManagerMissing = false;
    // The times a window in full screen was checked for the desktop's size.
    int32_t desktopChecks = 0;
    bool rendererRefused = false;
    bool presentFailing = false;
    std::optional<bool> rendererOnProcessor;
    // Only a renderer made to be asked tells what it draws on, as on a desktop with a graphics driver.
    bool offerUnknown = false;
    // The renderers made only to be asked what they draw on.
    int32_t renderersAsked = 0;
};

} // namespace test
