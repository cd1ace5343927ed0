#pragma once
// The five functions through which a host program runs the game inside a window of its own: begin, then
// forward the window's messages, pass notifications and ask for each frame, then end. Each answers 0, or
// -1 when it was refused or failed (the reason is logged); no exception ever leaves them.

#include <cstdint>

#define KELVO_EXPORT __attribute__((visibility("default")))

extern "C" {

// Called by App::callHost with its two values and the user data given to KelvoBegin.
typedef int32_t (*KelvoHostCallback)(int32_t a, int32_t b, int32_t userData);

// hostWindow is the host's SDL_Window, which the host keeps; baseDirectory prefixes relative disk paths
// (null or empty for none). Refused while a game is already running.
KELVO_EXPORT int32_t KelvoBegin(
    void* hostWindow, const char* baseDirectory, KelvoHostCallback callback, int32_t userData);
KELVO_EXPORT int32_t KelvoEnd(void);
// Stores the message's result through result (0 for a message nobody handles, also before KelvoBegin).
KELVO_EXPORT int32_t KelvoMessage(
    void* window, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
KELVO_EXPORT int32_t KelvoNotify(int32_t a, int32_t b);
// Runs one frame and stores the tick (SDL's performance counter) at which the next one is due.
KELVO_EXPORT int32_t KelvoUpdate(uint64_t* nextFrameDue);
}
