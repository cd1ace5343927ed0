/*
 * Checks how a StateHolder switches, forwards to and owns its states. NamedState writes each call
 * to a shared Journal, so tests compare the exact order of enter, exit and forwarded calls, and it
 * can count its own destruction. The later tests cover switches made from inside enter and states
 * whose only other owner disappears during the switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/State.h"

namespace {

using Holder = engine::StateHolder<int, const std::string&>;
using StateBase = engine::State<int, const std::string&>;

struct Journal {
    std::vector<std::string> calls;
};

struct NamedState : StateBase {
    NamedState(std::string name, Journal* journal, int* deaths = nullptr)
        : m_name(std::move(name)), m_journal(journal), m_deaths(deaths)
    {
    }
    ~NamedState() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    // With both m_holder and m_next set, the state switches onward while its own enter is still
    // running. Clearing m_holder first makes this happen once. setState may release this state, so
    // no member is used after it.
    void enter() override
    {
        m_journal->calls.push_back(m_name + ".enter");
        if (m_holder && m_next) {
            Holder* holder = std::exchange(m_holder, nullptr);
            holder->setState(m_next);
        }
    }
    void exit() override { m_journal->calls.push_back(m_name + ".exit"); }
    void update(int dt) override { m_journal->calls.push_back(m_name + ".update" + std::to_string(dt)); }
    void handle(const std::string& command) override { m_journal->calls.push_back(m_name + "." + command); }

    std::string m_name;
    Journal* m_journal;
    int* m_deaths;
    Holder* m_holder = nullptr;
    // Borrowed: the state is owned by nobody until the holder takes it.
    StateBase* m_next = nullptr;
};

TEST(StateHolder, EmptyHolderIgnoresUpdateAndHandleAndRefusesNull)
{
    Holder holder;
    holder.update(1);
    holder.handle("x");
    EXPECT_FALSE(holder.setState(nullptr));
    EXPECT_EQ(holder.currentState(), nullptr);
}

TEST(StateHolder, ForwardsToCurrentState)
{
    Journal journal;
    Holder holder;
    // The new state starts without an owner, so the holder's reference is the only one and decides
    // when it dies.
    EXPECT_TRUE(holder.setState(new NamedState("a", &journal)));
    holder.update(3);
    holder.handle("blur");
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.enter", "a.update3", "a.blur"}));
}

TEST(StateHolder, ReenteringCurrentStateKeepsItsCount)
{
    Journal journal;
    Holder holder;
    // The test's own reference lets it read the count after the switch.
    engine::Ref<NamedState> a(new NamedState("a", &journal));
    holder.setState(a);
    const int32_t before = a->refCount();
    holder.requestState(a);
    EXPECT_EQ(a->refCount(), before);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.enter", "a.exit", "a.enter"}));
}

TEST(StateHolder, StateOwnedOnlyByHolderDiesOnSwitch)
{
    Journal journal;
    int deaths = 0;
    // Declared after the journal and the counter so that it is destroyed first: b's destructor
    // still writes to deaths.
    Holder holder;
    holder.setState(new NamedState("a", &journal, &deaths));
    holder.setState(new NamedState("b", &journal, &deaths));
    EXPECT_EQ(deaths, 1);
}

TEST(StateHolder, EnterThatSwitchesAgainEndsInLastState)
{
    Journal journal;
    Holder holder;
    holder.setState(new NamedState("old", &journal));
    auto* third = new NamedState("third", &journal);
    auto* next = new NamedState("new", &journal);
    next->m_holder = &holder;
    next->m_next = third;
    // The switch to third runs nested inside this call, which must not put next back as the
    // current state when it resumes.
    holder.setState(next);
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"old.enter", "old.exit", "new.enter", "new.exit", "third.enter"}));
    EXPECT_EQ(holder.currentState(), third);
}

TEST(StateHolder, DestructionReleasesWithoutExit)
{
    Journal journal;
    int deaths = 0;
    {
        Holder holder;
        holder.setState(new NamedState("a", &journal, &deaths));
    }
    EXPECT_EQ(deaths, 1);
    // No a.exit: the destructor only drops the reference.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.enter"}));
}

// A state that alone holds the state it hands over to, and lets it go when it exits.
struct HandingOverState : NamedState {
    HandingOverState(Journal* journal, int* deaths)
        : NamedState("old", journal, deaths)
        , successor(new NamedState("new", journal, deaths))
    {
    }
    // Drops the successor's only reference in the middle of the switch, before the holder enters
    // it.
    void exit() override
    {
        NamedState::exit();
        successor.reset();
    }
    engine::Ref<StateBase> successor;
};

TEST(StateHolder, ASwitchToAStateOnlyTheOldStateHeldKeepsTheNewOneAlive)
{
    Journal journal;
    int deaths = 0;
    Holder holder;
    auto* old = new HandingOverState(&journal, &deaths);
    holder.setState(old);
    // A raw pointer on purpose: a Ref here would keep the successor alive and hide the case.
    StateBase* next = old->successor.get();
    // The holder must take its reference before calling exit, so the successor's count goes 1, 2,
    // 1. Taken afterwards, the count would reach zero and the holder would enter a deleted state.
    holder.setState(next);
    EXPECT_EQ(deaths, 1) << "only the old state ends";
    EXPECT_EQ(holder.currentState(), next);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"old.enter", "old.exit", "new.enter"}));
}

} // namespace
