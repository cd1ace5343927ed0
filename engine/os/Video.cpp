/*
 * Starts and stops SDL's video and event subsystems as a pair and decides whether the driver SDL
 * ended up with shows anything. startVideo compares that driver with the SDL_VIDEODRIVER list to
 * tell a requested headless run from a missing display.
 */
#include "engine/os/Video.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>

namespace os {

namespace {

bool isHeadlessDriver(const char* driver)
{
    return driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

bool listNames(const char* list, const char* name)
{
    std::string names = list;
    size_t start = 0;
    // A list has at most one more item than it has characters, which bounds the loop.
    for (size_t guard = 0; guard <= names.size(); ++guard) {
        const size_t end = names.find(',', start);
        const std::string item
            = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (strcasecmp(item.c_str(), name) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

bool isHeadlessChoice(const char* currentDriver, const char* requestedDrivers)
{
    if (!isHeadlessDriver(currentDriver))
        return false;
    // With "x11,dummy" requested and dummy running the answer is false, because the environment
    // named it.
    return !requestedDrivers || !listNames(requestedDrivers, currentDriver);
}

VideoStatus startVideo(std::string& message)
{
    // Closing the window is the close command, which the game may answer by staying; only a request to end
    // from outside the window (SIGTERM) is a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        message = std::string("the video system could not start: ") + SDL_GetError();
        return VideoStatus::Failed;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isHeadlessChoice(driver, std::getenv("SDL_VIDEODRIVER"))) {
        message = "no display is available (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=dummy to run "
                  "without one)";
        // The start succeeded but the caller owes no stopVideo for this status, so it is undone
        // here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return VideoStatus::NoDisplay;
    }
    return VideoStatus::Ready;
}

void stopVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool hasVisibleDisplay()
{
    // A null driver name does not count as headless, so the SDL_WasInit test must rule out stopped
    // video.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !isHeadlessDriver(SDL_GetCurrentVideoDriver());
}

} // namespace os
