#pragma once
// Background threads on std::thread. Every thread is tracked from creation to its end, so that the threads
// still running at exit can be waited for with a bound instead of running into static destruction.

#include <cstdint>

namespace os {

using ThreadEntry = void (*)(void* context);

// A thread that waits until resumeThread before it calls entry(context); 0 when none could be created.
uint64_t createSuspendedThread(ThreadEntry entry, void* context);
void resumeThread(uint64_t id);

// Waits up to the bound for every tracked thread to end and reaps those that did. True when none is left.
bool joinThreads(int32_t boundMilliseconds);

} // namespace os
