#pragma once
// Display conditions a test sets: full screen refused or left at the window's size, no renderer, presents
// that fail, and the renderer taken as one that draws on the processor or on a graphics processor.
// Installed for the object's life.

#include <optional>

#include "engine/os/DisplayConditions.h"

namespace test {

class DisplayFaults : public os::DisplayConditions {
public:
    DisplayFaults() { os::setDisplayConditions(this); }
    ~DisplayFaults() override { os::setDisplayConditions(nullptr); }
    DisplayFaults(const DisplayFaults&) = delete;
    DisplayFaults& operator=(const DisplayFaults&) = delete;

    bool grantsFullScreen() override { return !fullScreenRefused; }
    bool coversDesktop(SDL_Window* window) override
    {
        return !fullScreenIgnored && os::DisplayConditions::coversDesktop(window);
    }
    bool grantsRenderer() override { return !rendererRefused; }
    bool presentsFrames() override { return !presentFailing; }
    bool drawsOnProcessor(SDL_Renderer* renderer, std::string& name) override
    {
        const bool onProcessor = os::DisplayConditions::drawsOnProcessor(renderer, name);
        return rendererOnProcessor.value_or(onProcessor);
    }

    bool fullScreenRefused = false;
    bool fullScreenIgnored = false;
    bool rendererRefused = false;
    bool presentFailing = false;
    std::optional<bool> rendererOnProcessor;
};

} // namespace test
