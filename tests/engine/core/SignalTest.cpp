/*
 * Checks how signals call their receivers and how both sides keep track of each other. Receivers
 * append their names to a shared Log, so the order of calls can be compared as a list. Most of the
 * risk lies in handlers that disconnect, destroy, connect or fire while a fire is under way; a
 * receiver's one-shot m_action injects these. Other tests destroy signals and receivers in
 * different orders and check that neither side keeps a stale link.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"

namespace {

using engine::Signal;
using engine::SignalReceiver;

struct Log {
    std::vector<std::string> calls;
};

struct Receiver : SignalReceiver {
    // The log is borrowed and must outlive every call to the receiver.
    Receiver(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}

    // The name is logged first because the action may destroy this receiver. Moving the action
    // into a local empties m_action, lets the action install a successor, and keeps the running
    // closure alive if the receiver goes. Nothing may touch a member after the call.
    void onFire()
    {
        m_log->calls.push_back(m_name);
        // Actions are one-shot; an action may set the next one.
        if (auto action = std::exchange(m_action, nullptr))
            action();
    }
    void onValue(int value) { m_log->calls.push_back(m_name + std::to_string(value)); }

    std::string m_name;
    Log* m_log;
    std::function<void()> m_action;
};

TEST(Signal, FireWithoutDelegatesDoesNothing)
{
    Signal<> signal;
    signal.fire();
    Signal<int> withArgument;
    withArgument.fire(3);
    EXPECT_TRUE(signal.empty());
}

TEST(Signal, CallsInConnectionOrderWithArguments)
{
    Log log;
    Receiver a("a", &log), b("b", &log), c("c", &log);
    Signal<int> signal;
    signal.connect(&a, &Receiver::onValue);
    signal.connect(&b, &Receiver::onValue);
    signal.connect(&c, &Receiver::onValue);
    signal.fire(7);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a7", "b7", "c7"}));
}

TEST(Signal, DisconnectOneOfUnconnectedReceiverChangesNothing)
{
    Log log;
    Receiver a("a", &log), stranger("x", &log);
    Signal<> signal;
    signal.connect(&a, &Receiver::onFire);
    signal.disconnectOne(&stranger);
    EXPECT_EQ(signal.delegateCount(), 1u);
    EXPECT_EQ(stranger.senderCount(), 0u);
}

TEST(Signal, ConnectTwiceDisconnectOnceKeepsBookkeeping)
{
    Log log;
    Signal<> signal;
    {
        Receiver a("a", &log);
        signal.connect(&a, &Receiver::onFire);
        signal.connect(&a, &Receiver::onFire);
        // senderCount counts signals, not delegates: two connections to one signal give 1.
        EXPECT_EQ(a.senderCount(), 1u);
        // Removes one of the two delegates. The link back to the signal must stay, or the
        // receiver's destructor would not know to remove the other.
        signal.disconnectOne(&a);
        EXPECT_EQ(signal.delegateCount(), 1u);
        EXPECT_TRUE(a.isConnectedTo(&signal)); // a delegate of a remains
        signal.fire();
        EXPECT_EQ(log.calls, (std::vector<std::string>{"a"}));
    }
    // a's destruction removed its remaining delegate: nothing dangles.
    EXPECT_TRUE(signal.empty());
    signal.fire();
    EXPECT_EQ(log.calls.size(), 1u);
}

// Each row: which receiver's handler acts, and what it does to whom, during the first fire.
struct FireCase {
    const char* name;
    int actor;  // index of the receiver whose handler acts
    int victim; // index of the receiver acted on
    enum { Disconnect, Destroy } what;
    std::vector<std::string> firstFire;
    std::vector<std::string> secondFire;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails.
void PrintTo(const FireCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalDuringFire : public ::testing::TestWithParam<FireCase> {};

TEST_P(SignalDuringFire, SurvivesAndSkipsTheRemoved)
{
    const FireCase& row = GetParam();
    Log log;
    Signal<> signal;
    // Held by pointer so that one receiver can be destroyed while the others keep their addresses
    // and indices.
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (const char* name : {"a", "b", "c"}) {
        receivers.push_back(std::make_unique<Receiver>(name, &log));
        signal.connect(receivers.back().get(), &Receiver::onFire);
    }
    Receiver* actor = receivers[row.actor].get();
    const int victim = row.victim;
    const auto what = row.what;
    // The references captured here stay valid because the action runs inside the first fire below,
    // before this function returns.
    actor->m_action = [&, victim, what] {
        if (what == FireCase::Disconnect)
            signal.disconnectOne(receivers[victim].get());
        else
            receivers[victim].reset();
    };
    // In DestroyNext, a logs itself and destroys b, and the fire goes on to c, giving a, c.
    signal.fire();
    EXPECT_EQ(log.calls, row.firstFire);
    log.calls.clear();
    // The action is spent by now, so this fire shows only what the removal left behind.
    signal.fire();
    EXPECT_EQ(log.calls, row.secondFire);
}

// A victim placed before the actor has already run, so it is missing only from the second list:
// LastDestroysFirst gives a, b, c and then b, c.
INSTANTIATE_TEST_SUITE_P(
    EveryOrder, SignalDuringFire,
    ::testing::Values(
        FireCase{"SelfDisconnect", 1, 1, FireCase::Disconnect, {"a", "b", "c"}, {"a", "c"}},
        FireCase{"DisconnectNext", 1, 2, FireCase::Disconnect, {"a", "b"}, {"a", "b"}},
        FireCase{"DisconnectPrevious", 1, 0, FireCase::Disconnect, {"a", "b", "c"}, {"b", "c"}},
        FireCase{"SelfDestroy", 1, 1, FireCase::Destroy, {"a", "b", "c"}, {"a", "c"}},
        FireCase{"DestroyNext", 0, 1, FireCase::Destroy, {"a", "c"}, {"a", "c"}},
        FireCase{"DestroyLast", 0, 2, FireCase::Destroy, {"a", "b"}, {"a", "b"}},
        FireCase{"LastDestroysFirst", 2, 0, FireCase::Destroy, {"a", "b", "c"}, {"b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, DelegateAppendedDuringFireRunsInThatFireUnlessTheLastAddedIt)
{
    Log log;
    Signal<> signal;
    Receiver a("a", &log), b("b", &log), late1("x", &log), late2("y", &log);
    signal.connect(&a, &Receiver::onFire);
    signal.connect(&b, &Receiver::onFire);
    // Appended while a (not last) runs: called by the same fire.
    a.m_action = [&] {
        signal.connect(&late1, &Receiver::onFire);
    };
    // Appended while the last delegate (late1) runs: not called by this fire.
    late1.m_action = [&] {
        signal.connect(&late2, &Receiver::onFire);
    };
    signal.fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b", "x"}));
    log.calls.clear();
    // Both actions are spent, so nothing more is appended and all four run in connection order.
    signal.fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b", "x", "y"}));
}

TEST(Signal, HandlerMayDestroyTheSignalItself)
{
    Log log;
    auto signal = std::make_unique<Signal<>>();
    Receiver a("a", &log), b("b", &log);
    signal->connect(&a, &Receiver::onFire);
    signal->connect(&b, &Receiver::onFire);
    // The signal dies while its own fire is still on the stack, so fire must notice this and
    // return without reading its members or calling b.
    a.m_action = [&] { signal.reset(); };
    Signal<>* raw = signal.get();
    raw->fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a"}));
    // The signal's destructor also unlinks the receiver whose handler is still running.
    EXPECT_EQ(a.senderCount(), 0u);
    EXPECT_EQ(b.senderCount(), 0u);
}

TEST(Signal, NestedFireCompactsOnlyAtTheEnd)
{
    Log log;
    Signal<> signal;
    Receiver a("a", &log), b("b", &log);
    signal.connect(&a, &Receiver::onFire);
    signal.connect(&b, &Receiver::onFire);
    a.m_action = [&] {
        // Replacing m_action from inside the action is allowed because onFire has already moved
        // the running closure out.
        a.m_action = [&] { signal.disconnectOne(&b); };
        signal.fire(); // inner fire: a removes b, so the inner fire stops after a
    };
    // The outer fire logs a and starts the inner one, which logs a again and removes b. Back in
    // the outer fire, b is already gone and must be skipped, so the log holds a twice and no b.
    signal.fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(signal.delegateCount(), 1u);
}

TEST(Signal, ReceiverAndSignalsDieInAnyOrder)
{
    Log log;
    // Three objects can die in six orders, one per row of kOrders.
    for (int order = 0; order < 6; ++order) {
        auto receiver = std::make_unique<Receiver>("r", &log);
        auto s1 = std::make_unique<Signal<>>();
        auto s2 = std::make_unique<Signal<int>>();
        s1->connect(receiver.get(), &Receiver::onFire);
        s2->connect(receiver.get(), &Receiver::onValue);
        EXPECT_EQ(receiver->senderCount(), 2u);
        // The numbers in kOrders index this array: 0 is the receiver, 1 and 2 are the signals.
        std::function<void()> kill[3] = {[&] { receiver.reset(); }, [&] { s1.reset(); },
                                         [&] { s2.reset(); }};
        static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (int step = 0; step < 3; ++step) {
            // Order 2 is 1, 0, 2: s1 dies and the receiver counts one sender, then the receiver
            // dies and s2 must be empty, then s2 dies with nobody connected.
            kill[kOrders[order][step]]();
            if (receiver) {
                // A living receiver must count exactly the signals still alive.
                EXPECT_EQ(receiver->senderCount(), size_t(s1 != nullptr) + size_t(s2 != nullptr));
            } else {
                EXPECT_TRUE(!s1 || s1->empty());
                EXPECT_TRUE(!s2 || s2->empty());
            }
        }
    }
}

TEST(Signal, CopyConnectionsBindsTheSameMethodToAnotherReceiver)
{
    Log log;
    Signal<int> signal;
    Receiver a("a", &log), b("b", &log);
    signal.connect(&a, &Receiver::onValue);
    // a keeps its own connection, and b's is added after it, hence a1 before b1.
    signal.copyConnections(&a, &b);
    EXPECT_TRUE(b.isConnectedTo(&signal));
    signal.fire(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a1", "b1"}));
}

} // namespace
