#pragma once
// States and state holders: behaviour that changes by phase is a state object; the holder forwards the
// per-frame update and named commands to whichever state is current.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

template <typename UpdateArg, typename HandleArg>
class State : public Object {
public:
    virtual void enter() {}
    virtual void exit() {}
    virtual void update(UpdateArg) {}
    virtual void handle(HandleArg) {}
};

template <typename UpdateArg, typename HandleArg>
class StateHolder : public Object {
public:
    using StateType = State<UpdateArg, HandleArg>;

    // Releases the current state without calling its exit.
    ~StateHolder() override = default;

    // Exits the old state, stores the new one and enters it. The new state is kept alive by a temporary
    // reference across the old state's exit. A null state is refused (false) and nothing changes.
    virtual bool setState(StateType* state)
    {
        if (!state)
            return false;
        Ref<StateType> keep(state);
        if (m_current) {
            Ref<StateType> old = m_current;
            m_current.reset();
            old->exit();
        }
        m_current = state;
        state->enter();
        return true;
    }

    virtual void requestState(StateType* state) { setState(state); }

    // The running state is held for the call, so one that switches to another inside it is not freed
    // before it returns.
    virtual void update(UpdateArg arg)
    {
        if (Ref<StateType> running = m_current)
            running->update(static_cast<UpdateArg>(arg));
    }

    virtual void handle(HandleArg arg)
    {
        if (Ref<StateType> running = m_current)
            running->handle(static_cast<HandleArg>(arg));
    }

    StateType* currentState() const { return m_current.get(); }

private:
    Ref<StateType> m_current;
};

} // namespace engine
