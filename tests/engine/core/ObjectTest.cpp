/*
 * Checks reference counting through engine::Object and engine::Ref, then the message and error
 * code that exceptions carry. Tracked adds one to an int in the test's own frame when it is
 * destroyed, so a test can see the deletion without reading the deleted object. That int must
 * outlive the object. Counts are compared after each way a reference can be taken, moved or
 * dropped, including from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/InputStream.h"

namespace {

struct Tracked : engine::Object {
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
};

// An object reached through two interfaces that both derive from engine::Interface.
struct TwoFaced : engine::Object, engine::InputStream {
    int32_t read(void*, int32_t) override { return 0; }
    bool close() override { return true; }
};

TEST(Object, BornAtZeroOwnedByFirstRef)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    EXPECT_EQ(object->refCount(), 0);
    engine::Ref<Tracked> ref(object);
    EXPECT_EQ(object->refCount(), 1);
    ref.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(Object, ReleaseAtOneDeletesAndReturnsZero)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    // A new object counts zero, so this reference is needed for release to step from one to zero
    // and delete.
    object->addRef();
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(Object, SelfAssignmentKeepsObjectAlive)
{
    int deaths = 0;
    engine::Ref<Tracked> ref(new Tracked(&deaths));
    Tracked* raw = ref.get();
    // Releasing the old value before retaining the new one would take the count from 1 to 0 and
    // delete the object being assigned.
    ref = raw; // the only other reference is the old value itself
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(raw->refCount(), 1);
    ref = ref;
    EXPECT_EQ(raw->refCount(), 1);
    engine::Ref<Tracked> copy = ref;
    ref = copy;
    EXPECT_EQ(raw->refCount(), 2);
    EXPECT_EQ(deaths, 0);
}

TEST(Object, MoveStealsWithoutTouchingCount)
{
    int deaths = 0;
    engine::Ref<Tracked> a(new Tracked(&deaths));
    engine::Ref<Tracked> b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b->refCount(), 1);
    engine::Ref<Tracked> c;
    c = std::move(b);
    EXPECT_EQ(c->refCount(), 1);
    c = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(Object, TwoInterfacesShareOneCount)
{
    auto* object = new TwoFaced;
    engine::Ref<engine::Object> asObject(object);
    // With a separate count in each base, both would read 1 and the first Ref to go would delete
    // the object under the other.
    engine::Ref<engine::InputStream> asStream(object);
    EXPECT_EQ(asObject->refCount(), 2);
    EXPECT_EQ(asStream->refCount(), 2);
}

TEST(Object, ConcurrentAddRefReleaseDeletesExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    for (int trial = 0; trial < 20; ++trial) {
        int deaths = 0;
        auto* object = new Tracked(&deaths);
        // Without it, the count could reach zero whenever the threads' own references happen to be
        // gone, and a later round would use a deleted object.
        object->addRef(); // the test's own reference
        // Holds the threads back until all eight exist, so that their rounds overlap.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kRounds; ++i) {
                    engine::Ref<Tracked> ref(object);
                    engine::Ref<Tracked> copy = ref;
                }
            });
        }
        go = true;
        for (auto& thread : threads)
            thread.join();
        // Each thread makes 20000 rounds of two references, 320000 pairs in all; one lost update
        // would leave a count other than 1.
        EXPECT_EQ(object->refCount(), 1);
        EXPECT_EQ(deaths, 0);
        object->release();
        EXPECT_EQ(deaths, 1);
    }
}

TEST(Exception, MessageAndCodeSurviveCopy)
{
    engine::Exception plain("Invalid configuration.");
    EXPECT_STREQ(plain.what(), "Invalid configuration.");
    EXPECT_STREQ(engine::Exception().what(), "");

    engine::IOException io(5);
    engine::IOException copy = io;
    EXPECT_EQ(copy.errorCode(), 5);
    EXPECT_STREQ(copy.what(), "");

    try {
        throw engine::IOException(7);
    } catch (const engine::Exception& e) {
        // Catching by reference keeps the thrown type, so the cast still finds the IOException and
        // its code.
        const auto* asIo = dynamic_cast<const engine::IOException*>(&e);
        ASSERT_NE(asIo, nullptr);
        EXPECT_EQ(asIo->errorCode(), 7);
    }
}

} // namespace
