#pragma once
// A thread that runs one job; App::createThread makes them. The thread holds the job for its whole life.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/platform/Runnable.h"

namespace engine {

class Thread : public Object {
public:
    explicit Thread(Runnable* runnable) : m_runnable(runnable) {}

    virtual bool start() = 0;

protected:
    Ref<Runnable> m_runnable;
};

// Ends the background work at exit, before the application goes: aborts every HTTP transfer, then waits up
// to the bound for the threads still running. False when some thread did not end in time.
bool stopBackgroundWork(int32_t boundMilliseconds);

} // namespace engine
