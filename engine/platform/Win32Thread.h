#pragma once
// The thread of App::createThread; it runs on a std::thread here, tracked so that the threads still running
// at exit can be waited for with a bound. From start to the end of its job it holds a reference to itself.

#include <atomic>
#include <cstdint>

#include "engine/platform/Thread.h"

namespace engine {

class Win32Thread : public Thread {
public:
    explicit Win32Thread(Runnable* runnable) : Thread(runnable) {}

    bool start() override;

    // The job's result; 0 until the job has run.
    int32_t result() const { return m_result.load(); }
    uint64_t threadId() const { return m_threadId; }

private:
    static void entry(void* self);
    int32_t runStep();

    bool m_started = false;
    uint64_t m_threadId = 0;
    std::atomic<int32_t> m_result{0};
};

} // namespace engine
