#include "engine/platform/Win32Thread.h"

#include "engine/os/Threads.h"

namespace engine {

bool Win32Thread::start()
{
    if (m_started)
        return false;
    const uint64_t id = os::createSuspendedThread(&Win32Thread::entry, this);
    if (id == 0)
        return false;
    m_started = true;
    m_threadId = id;
    addRef();
    os::resumeThread(id);
    return true;
}

void Win32Thread::entry(void* self)
{
    static_cast<Win32Thread*>(self)->runStep();
}

int32_t Win32Thread::runStep()
{
    const int32_t result = m_runnable ? m_runnable->run() : 0;
    m_result.store(result);
    // The last reference may be this one: nothing of the object is touched after it.
    release();
    return result;
}

} // namespace engine
