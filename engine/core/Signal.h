#pragma once
// Signals and delegates. A signal keeps an ordered list of delegates, each binding one receiver and one of
// its member functions; signals and receivers know each other, so whichever dies first cuts the connections.
//
// Firing is safe against everything a handler may do to the same signal: disconnecting itself or any other
// delegate, destroying its own or another receiver, connecting new receivers, firing the signal again or
// destroying the signal's owner. Removals during a fire leave a hole that the outermost fire compacts.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SignalBase;

class SignalReceiver {
public:
    SignalReceiver() = default;
    // A copy is a new receiver: connections are never copied along.
    SignalReceiver(const SignalReceiver&) {}
    SignalReceiver& operator=(const SignalReceiver&) { return *this; }
    virtual ~SignalReceiver();

    size_t senderCount() const { return m_senders.size(); }
    bool isConnectedTo(const SignalBase* signal) const;

private:
    friend class SignalBase;
    void addSender(SignalBase* signal);
    void removeSender(SignalBase* signal);

    std::vector<SignalBase*> m_senders;
};

class DelegateBase {
public:
    virtual ~DelegateBase() = default;
    virtual SignalReceiver* receiver() const = 0;
    virtual DelegateBase* clone() const = 0;
    virtual DelegateBase* cloneFor(SignalReceiver* other) const = 0;
};

class SignalBase {
public:
    SignalBase() = default;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;
    virtual ~SignalBase();

    // Removes every delegate bound to the receiver; the receiver's sender set is its caller's business.
    virtual void disconnect(SignalReceiver* receiver);
    // Appends a copy of every delegate of `from`, bound to `to` (a receiver of the same class).
    virtual void copyConnections(SignalReceiver* from, SignalReceiver* to);

    // Removes the first delegate bound to the receiver. The receiver forgets this signal only when no other
    // delegate of it remains.
    void disconnectOne(SignalReceiver* receiver);

    size_t delegateCount() const;
    bool empty() const { return delegateCount() == 0; }

protected:
    void append(DelegateBase* delegate);

    // Calls `invoke` for every delegate in connection order. A delegate appended while the delegate that was
    // last in the list is running is not called by this fire; one appended earlier in the fire is.
    template <typename Invoke>
    void fireEach(Invoke&& invoke);

private:
    void removeAt(size_t index);
    void compact();
    bool hasReceiver(const SignalReceiver* receiver) const;

    // What only a signal that has had a delegate needs: nothing can fire without one.
    struct Lists {
        std::vector<std::unique_ptr<DelegateBase>> delegates;
        // Removed while a fire runs, freed when it is over.
        std::vector<std::unique_ptr<DelegateBase>> removed;
        int fireDepth = 0;
        bool* destroyed = nullptr;
    };
    // Made by the first connection and kept: most signals (the mouse signals of every component, a
    // particle's among them) never have one, and then cost a pointer.
    std::unique_ptr<Lists> m_lists;
};

template <typename... Args>
class Delegate : public DelegateBase {
public:
    virtual void invoke(Args... args) = 0;
};

template <typename R, typename... Args>
class MemberDelegate final : public Delegate<Args...> {
public:
    using Method = void (R::*)(Args...);

    MemberDelegate(R* receiver, Method method) : m_receiver(receiver), m_method(method) {}

    SignalReceiver* receiver() const override { return m_receiver; }
    void invoke(Args... args) override { (m_receiver->*m_method)(static_cast<Args>(args)...); }
    DelegateBase* clone() const override { return new MemberDelegate(m_receiver, m_method); }
    DelegateBase* cloneFor(SignalReceiver* other) const override
    {
        R* target = dynamic_cast<R*>(other);
        return target ? new MemberDelegate(target, m_method) : nullptr;
    }

private:
    R* m_receiver;
    Method m_method;
};

template <typename... Args>
class Signal : public SignalBase {
public:
    template <typename R>
    void connect(R* receiver, void (R::*method)(Args...))
    {
        append(new MemberDelegate<R, Args...>(receiver, method));
    }

    void fire(Args... args)
    {
        fireEach([&](DelegateBase& delegate) {
            static_cast<Delegate<Args...>&>(delegate).invoke(static_cast<Args>(args)...);
        });
    }
};

template <typename Invoke>
void SignalBase::fireEach(Invoke&& invoke)
{
    if (!m_lists)
        return;
    // The lists live as long as the signal: touched only while the fire knows the signal lives.
    Lists& lists = *m_lists;
    bool destroyed = false;
    bool* outerDestroyed = lists.destroyed;
    lists.destroyed = &destroyed;
    ++lists.fireDepth;
    for (size_t i = 0; i < lists.delegates.size(); ++i) {
        DelegateBase* delegate = lists.delegates[i].get();
        if (!delegate)
            continue;
        const bool wasLast = i + 1 == lists.delegates.size();
        try {
            invoke(*delegate);
        } catch (...) {
            // A handler's exception leaves the signal as a normal end of the fire would.
            if (destroyed) {
                if (outerDestroyed)
                    *outerDestroyed = true;
            } else {
                lists.destroyed = outerDestroyed;
                if (--lists.fireDepth == 0)
                    compact();
            }
            throw;
        }
        if (destroyed) {
            if (outerDestroyed)
                *outerDestroyed = true;
            return;
        }
        if (wasLast)
            break;
    }
    lists.destroyed = outerDestroyed;
    if (--lists.fireDepth == 0)
        compact();
}

} // namespace engine
