/*
 * Starts threads that stay parked until they are resumed, and waits for them to end within a time
 * bound. The three free functions forward to one registry shared by the process, which keeps each
 * thread under an id with its two flags, guarded by one mutex. One condition variable carries both
 * signals: resuming wakes a parked thread, and finishing wakes a join.
 */
#include "engine/os/Threads.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/os/CrashSignals.h"

namespace os {

namespace {

struct TrackedThread {
    std::thread thread;
    bool resumed = false;
    bool finished = false;
};

class ThreadRegistry {
public:
    uint64_t create(ThreadEntry entry, void* context)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        reapFinished();
        const uint64_t id = ++m_lastId;
        TrackedThread& tracked = m_threads[id];
        try {
            // The new thread needs the mutex held here before it looks up its entry, so the handle
            // is stored by then.
            tracked.thread = std::thread([this, id, entry, context] { body(id, entry, context); });
        } catch (const std::system_error&) {
            // Left in place, the entry would count as running and hold up every join. Ids start at
            // 1, so 0 can mean failure.
            m_threads.erase(id);
            return 0;
        }
        return id;
    }

    void resume(uint64_t id)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_threads.find(id);
            if (it == m_threads.end())
                return;
            // The flag keeps a resume that comes before the thread has begun to wait.
            it->second.resumed = true;
        }
        m_changed.notify_all();
    }

    bool join(int32_t boundMilliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
        // A thread never resumed counts as running, so the join then lasts the whole bound and
        // returns false.
        m_changed.wait_until(lock, deadline, [this] { return runningLocked() == 0; });
        reapFinished();
        return m_threads.empty();
    }

private:
    void body(uint64_t id, ThreadEntry entry, void* context)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this, id] { return m_threads.at(id).resumed; });
        }
        {
            CrashAltStack altStack;
            entry(context);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set last under the lock: reapFinished joins while holding the mutex, so taking it
            // again after this would deadlock.
            m_threads.at(id).finished = true;
        }
        m_changed.notify_all();
    }

    int32_t runningLocked() const
    {
        int32_t count = 0;
        for (const auto& [id, tracked] : m_threads)
            count += tracked.finished ? 0 : 1;
        return count;
    }

    // A finished thread has at most its last few instructions left, so joining it does not wait.
    void reapFinished()
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->second.finished) {
                it->second.thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint64_t, TrackedThread> m_threads;
    uint64_t m_lastId = 0;
};

// Never destroyed: a thread that outlives the bound at exit still finds its registry.
ThreadRegistry& registry()
{
    static ThreadRegistry* instance = new ThreadRegistry;
    return *instance;
}

} // namespace

uint64_t createSuspendedThread(ThreadEntry entry, void* context)
{
    return registry().create(entry, context);
}

void resumeThread(uint64_t id)
{
    registry().resume(id);
}

bool joinThreads(int32_t boundMilliseconds)
{
    return registry().join(boundMilliseconds);
}

} // namespace os
