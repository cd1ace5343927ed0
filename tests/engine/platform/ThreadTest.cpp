/*
 * Checks how engine threads start, count references and shut down, using a job whose run is held
 * at a gate. The fixture owns the run counter and the deletion flag and the jobs only refer to
 * them, so both can still be read after a thread has let its job go. A started job blocks until
 * the test calls open(); stopBackgroundWork then waits for the thread, and results are read after
 * it returns true. TearDown repeats that wait, so a job left behind a closed gate fails its test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/Ref.h"
#include "engine/platform/Runnable.h"
#include "engine/platform/Thread.h"
#include "engine/platform/Win32Thread.h"
#include "support/FakeApp.h"

namespace {

constexpr int32_t kJoinBound = 5000;

// A job that waits at a gate until the test opens it, and records its runs and its own deletion.
class GatedJob : public engine::Object, public engine::Runnable {
public:
    GatedJob(std::atomic<int>& runs, std::atomic<bool>& deleted, int32_t result)
        : m_runs(runs), m_deleted(deleted), m_result(result)
    {
    }
    ~GatedJob() override { m_deleted = true; }

    int32_t run() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a spurious wake-up and a gate opened before the run got here. After
        // ten seconds the run goes on even with the gate shut, so a forgotten open() cannot hang
        // the program.
        m_gate.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
        ++m_runs;
        return m_result;
    }

    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so the change cannot fall between the waiter's check and its
            // sleep, where the notification would be lost.
            m_open = true;
        }
        m_gate.notify_all();
    }

private:
    std::atomic<int>& m_runs;
    std::atomic<bool>& m_deleted;
    int32_t m_result;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = false;
};

class ThreadTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(engine::stopBackgroundWork(kJoinBound)); }

    test::FakeApp app;
    std::atomic<int> runs{0};
    std::atomic<bool> jobDeleted{false};
};

TEST_F(ThreadTest, CreatedThreadIsNotStartedAndHoldsTheJob)
{
    engine::Ref<GatedJob> job = new GatedJob(runs, jobDeleted, 0);
    engine::Thread* thread = app.createThread(job.get());
    ASSERT_NE(thread, nullptr);
    // Nothing owns the new thread yet: the holder below takes the first reference, and its reset
    // deletes the thread and gives back the thread's reference to the job, from 2 to 1.
    EXPECT_EQ(thread->refCount(), 0);
    EXPECT_EQ(job->refCount(), 2);
    engine::Ref<engine::Thread> holder = thread;
    holder.reset();
    EXPECT_EQ(job->refCount(), 1);
    EXPECT_EQ(runs, 0);
}

TEST_F(ThreadTest, SecondStartIsRefusedAndTheJobRunsOnce)
{
    engine::Ref<GatedJob> job = new GatedJob(runs, jobDeleted, 42);
    engine::Ref<engine::Win32Thread> thread = new engine::Win32Thread(job.get());
    EXPECT_TRUE(thread->start());
    EXPECT_FALSE(thread->start());
    job->open();
    ASSERT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(thread->result(), 42);
    EXPECT_EQ(thread->refCount(), 1);
}

TEST_F(ThreadTest, JobOutlivesEveryReferenceOfItsCaller)
{
    // The raw pointer stays usable after the block because the started thread still holds the job.
    GatedJob* job = new GatedJob(runs, jobDeleted, 7);
    {
        engine::Ref<GatedJob> callerJob = job;
        engine::Ref<engine::Thread> thread = app.createThread(job);
        ASSERT_TRUE(thread->start());
    }
    EXPECT_FALSE(jobDeleted);
    job->open();
    ASSERT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(runs, 1);
    // The thread released itself at the end of its run, and with it the job.
    EXPECT_TRUE(jobDeleted);
}

TEST_F(ThreadTest, ThreadWithoutJobEndsWithResultZero)
{
    engine::Ref<engine::Win32Thread> thread = new engine::Win32Thread(nullptr);
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(thread->result(), 0);
    EXPECT_EQ(thread->refCount(), 1);
}

TEST_F(ThreadTest, StopReportsAThreadThatOutlivesTheBound)
{
    engine::Ref<GatedJob> job = new GatedJob(runs, jobDeleted, 0);
    engine::Ref<engine::Thread> thread = app.createThread(job.get());
    ASSERT_TRUE(thread->start());
    // The gate is still shut, so the 50 ms must run out. It is opened before the second wait,
    // which can then succeed.
    EXPECT_FALSE(engine::stopBackgroundWork(50));
    job->open();
    EXPECT_TRUE(engine::stopBackgroundWork(kJoinBound));
    EXPECT_EQ(runs, 1);
}

} // namespace
