// App's HTTP request and thread factories, and the end of background work at exit.

#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/App.h"
#include "engine/platform/WinInetHttpRequest.h"
#include "engine/platform/Win32Thread.h"
#include "engine/os/CurlTransfer.h"
#include "engine/os/Threads.h"

namespace engine {

namespace {

constexpr int32_t kExitBoundMilliseconds = 2000;

// The session lives for the rest of the run once opened, like the internet handle it stands for.
os::HttpSession* g_session = nullptr;

void stopAtExit()
{
    stopBackgroundWork(kExitBoundMilliseconds);
}

// Whatever the application did not stop itself is stopped before static destruction.
void registerExitStop()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(&stopAtExit); });
}

} // namespace

os::HttpSession* httpSession()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::string error;
        g_session = os::HttpSession::open("Tarvex Game", error);
        if (!g_session && getApp())
            getApp()->logEngine("Failed to initialise HTTP : %s\n", error.c_str());
    });
    return g_session;
}

HttpRequest* App::createHttpRequest(const std::string& url)
{
    registerExitStop();
    return new WinInetHttpRequest(httpSession(), url);
}

Thread* App::createThread(Runnable* runnable)
{
    registerExitStop();
    return new Win32Thread(runnable);
}

bool stopBackgroundWork(int32_t boundMilliseconds)
{
    os::abortAllTransfers();
    return os::joinThreads(boundMilliseconds);
}

} // namespace engine
