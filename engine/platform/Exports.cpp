/*
 * Carries a host's calls into one application object, which KelvoBegin creates and KelvoEnd
 * destroys. The calls in between look it up afresh each time, as nothing is kept here. Their work
 * on it runs inside guarded, which turns an exception into a logged line and -1.
 */
#include "engine/platform/Exports.h"

#include <cstdio>
#include <exception>
#include <string>

#include "engine/platform/CrashHandler.h"
#include "engine/platform/Win32App.h"
#include "engine/os/NativeWindow.h"

using engine::Win32App;

namespace {

constexpr int32_t kFailed = -1;

// Standard error is the fallback because a start can fail before there is an application to log
// through.
void logFailure(const char* where, const char* what)
{
    if (engine::App* app = engine::getApp())
        app->logEngine("%s - %s\n", where, what);
    else
        std::fprintf(stderr, "%s - %s\n", where, what);
}

// Runs the call with the application, turning every exception into a logged failure.
template <typename Call>
int32_t guarded(const char* where, Call&& call)
{
    try {
        call();
        return 0;
    } catch (const std::exception& e) {
        logFailure(where, e.what());
    } catch (...) {
        logFailure(where, "unknown exception");
    }
    return kFailed;
}

} // namespace

extern "C" {

int32_t KelvoBegin(void* hostWindow, const char* baseDirectory, KelvoHostCallback callback, int32_t userData)
{
    // Checked outside guarded and returned at once: going on to the destroyApp below would tear
    // down the game that is running.
    if (engine::getWin32App()) {
        logFailure("KelvoBegin", "the game is already running");
        return kFailed;
    }
    const int32_t result = guarded("KelvoBegin", [&] {
        Win32App* app = engine::createApp();
        engine::CrashHandler::instance().startLog();
        if (!app->claimSettingsStore())
            throw engine::StartRefused("another running game holds the settings store");
        app->createGame();
        app->setHostWindow(os::NativeWindow::adopt(static_cast<SDL_Window*>(hostWindow)));
        app->setBaseDirectory(baseDirectory ? baseDirectory : "");
        app->setHostCallback(callback, userData);
        app->initGame();
        app->initFrameClock();
    });
    // The reason was logged inside guarded, while the application could still take it; only then
    // is the half-started one removed.
    if (result != 0)
        engine::destroyApp();
    return result;
}

int32_t KelvoEnd(void)
{
    Win32App* app = engine::getWin32App();
    if (!app)
        return kFailed;
    const int32_t result = guarded("KelvoEnd", [&] { app->closeGame(); });
    // Reached even when closeGame threw, and the host still gets that -1.
    engine::destroyApp();
    return result;
}

int32_t KelvoMessage(void*, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result)
{
    Win32App* app = engine::getWin32App();
    // Stays 0 when handleMessage throws, and is stored through result even then.
    intptr_t answer = 0;
    int32_t status = 0;
    if (app)
        status = guarded(
            "KelvoMessage", [&] { answer = app->handleMessage(app->getWindow(), message, wParam, lParam); });
    else
        answer = os::defWindowProc(nullptr, message, wParam, lParam);
    if (result)
        *result = answer;
    return status;
}

int32_t KelvoNotify(int32_t a, int32_t b)
{
    Win32App* app = engine::getWin32App();
    if (!app)
        return kFailed;
    return guarded("KelvoNotify", [&] { app->notifySignal.fire(a, b); });
}

int32_t KelvoUpdate(uint64_t* nextFrameDue)
{
    Win32App* app = engine::getWin32App();
    if (!app || !nextFrameDue)
        return kFailed;
    // When runFrame throws, the assignment is skipped and the host's previous due tick stays as it
    // was.
    return guarded("KelvoUpdate", [&] { *nextFrameDue = app->runFrame(); });
}
}
