// A host program for the embedding exports: loads a game library, lends it a window of its own, forwards
// that window's messages, runs the frames the game asks for and ends it. Prints what went wrong and exits
// non-zero on any failure. With --base the library is a real game that reads its data from DIR and does
// not report to its host, so only the exports' own answers are checked.
//
//     kelvo_host LIBRARY [FRAMES] [--base DIR]

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using HostCallback = int32_t (*)(int32_t, int32_t, int32_t);
using BeginFn = int32_t (*)(void*, const char*, HostCallback, int32_t);
using EndFn = int32_t (*)();
using MessageFn = int32_t (*)(void*, uint32_t, uintptr_t, intptr_t, intptr_t*);
using NotifyFn = int32_t (*)(int32_t, int32_t);
using UpdateFn = int32_t (*)(uint64_t*);

constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;

int g_failures = 0;
int g_started = 0;
int g_lastFrame = 0;
int32_t g_userData = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "kelvo_host: FAILED: %s\n", what);
        ++g_failures;
    }
}

int32_t onHostCall(int32_t a, int32_t b, int32_t userData)
{
    g_userData = userData;
    if (a == 0)
        ++g_started;
    else if (a == 1)
        g_lastFrame = b;
    return 0;
}

template <typename T>
T symbol(void* library, const char* name)
{
    void* address = dlsym(library, name);
    check(address != nullptr, name);
    return reinterpret_cast<T>(address);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvo_host LIBRARY [FRAMES] [--base DIR]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool realGame = argc > 4 && std::strcmp(argv[3], "--base") == 0;
    const char* baseDirectory = realGame ? argv[4] : "";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kelvo_host: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Kelvo host", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!window || !library) {
        std::fprintf(stderr, "kelvo_host: %s\n", window ? dlerror() : SDL_GetError());
        return 1;
    }
    auto begin = symbol<BeginFn>(library, "KelvoBegin");
    auto end = symbol<EndFn>(library, "KelvoEnd");
    auto message = symbol<MessageFn>(library, "KelvoMessage");
    auto notify = symbol<NotifyFn>(library, "KelvoNotify");
    auto update = symbol<UpdateFn>(library, "KelvoUpdate");
    if (g_failures)
        return 1;

    intptr_t result = -7;
    check(message(window, kKeyDown, 'A', 1, &result) == 0 && result == 0, "a message before begin");
    uint64_t due = 0;
    check(update(&due) != 0, "an update before begin is refused");
    check(notify(1, 2) != 0, "a notification before begin is refused");
    check(end() != 0, "an end before begin is refused");

    check(begin(window, baseDirectory, &onHostCall, 42) == 0, "begin");
    check(begin(window, baseDirectory, &onHostCall, 43) != 0, "a second begin is refused");
    check(realGame || (g_started == 1 && g_userData == 42), "the game started and called its host");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    check(width == 640 && height == 480, "the host window was given the game's client size");

    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        for (int i = 0; i < 64 && SDL_PollEvent(&event); ++i) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                message(window, event.type == SDL_KEYDOWN ? kKeyDown : kKeyUp, 'A', 1, &result);
            else if (event.type == SDL_QUIT)
                message(window, kClose, 0, 0, &result);
        }
        check(message(window, kKeyDown, 'A', 1, &result) == 0, "a forwarded key");
        check(message(window, kKeyUp, 'A', 1 | (1 << 30), &result) == 0, "a forwarded key release");
        check(update(&due) == 0, "update");
        // Wait for the due tick on the same clock the game reads.
        for (int i = 0; i < 1000 && SDL_GetPerformanceCounter() < due; ++i)
            SDL_Delay(1);
    }
    check(realGame || g_lastFrame == frames, "every update ran one frame of the game");
    check(notify(3, 4) == 0, "notify");
    check(end() == 0, "end");
    check(update(&due) != 0, "an update after end is refused");
    check(message(window, kKeyDown, 'A', 1, &result) == 0 && result == 0, "a message after end");

    dlclose(library);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (g_failures == 0)
        std::printf("kelvo_host: %d frames through Begin, Update and End\n", frames);
    return g_failures == 0 ? 0 : 1;
}
