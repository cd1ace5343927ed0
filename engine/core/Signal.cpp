/*
 * Keeps the connections between signals and receivers on both sides: a signal's lists hold its
 * delegates, and a receiver remembers which signals point at it. Either side can therefore be
 * destroyed first and unhook itself from the other. While a fire is running, removed delegates
 * leave null slots, so loops over the list test each slot before using it.
 */
#include "engine/core/Signal.h"

#include <algorithm>

namespace engine {

SignalReceiver::~SignalReceiver()
{
    // Each signal may be destroyed by a handler run from another's disconnect; take the set first.
    std::vector<SignalBase*> senders;
    senders.swap(m_senders);
    for (SignalBase* signal : senders)
        signal->disconnect(this);
}

bool SignalReceiver::isConnectedTo(const SignalBase* signal) const
{
    return std::find(m_senders.begin(), m_senders.end(), signal) != m_senders.end();
}

void SignalReceiver::addSender(SignalBase* signal)
{
    // A signal is listed once however many delegates it has for this receiver.
    if (!isConnectedTo(signal))
        m_senders.push_back(signal);
}

void SignalReceiver::removeSender(SignalBase* signal)
{
    auto it = std::find(m_senders.begin(), m_senders.end(), signal);
    if (it != m_senders.end())
        m_senders.erase(it);
}

SignalBase::~SignalBase()
{
    if (!m_lists)
        return;
    // Tells whoever set this pointer that the signal is gone, before the lists are freed.
    if (m_lists->destroyed)
        *m_lists->destroyed = true;
    for (auto& delegate : m_lists->delegates) {
        // A receiver with several delegates is met more than once; removeSender ignores a signal
        // it no longer lists.
        if (delegate)
            delegate->receiver()->removeSender(this);
    }
}

void SignalBase::append(DelegateBase* delegate)
{
    if (!delegate)
        return;
    // The lists are created on the first connection; elsewhere, missing lists mean that nothing is
    // connected.
    if (!m_lists)
        m_lists = std::make_unique<Lists>();
    m_lists->delegates.emplace_back(delegate);
    delegate->receiver()->addSender(this);
}

// Does not touch the receiver's own list of senders, which its destructor has already emptied
// before calling this.
void SignalBase::disconnect(SignalReceiver* receiver)
{
    if (!m_lists)
        return;
    const auto& delegates = m_lists->delegates;
    for (size_t i = delegates.size(); i-- > 0;) {
        if (delegates[i] && delegates[i]->receiver() == receiver)
            removeAt(i);
    }
}

void SignalBase::copyConnections(SignalReceiver* from, SignalReceiver* to)
{
    if (!m_lists)
        return;
    const auto& delegates = m_lists->delegates;
    // The count is fixed before the loop because append grows the same list; otherwise copying a
    // receiver's connections to itself would never end.
    const size_t count = delegates.size();
    for (size_t i = 0; i < count; ++i) {
        if (delegates[i] && delegates[i]->receiver() == from)
            append(delegates[i]->cloneFor(to));
    }
}

void SignalBase::disconnectOne(SignalReceiver* receiver)
{
    if (!m_lists)
        return;
    const auto& delegates = m_lists->delegates;
    for (size_t i = 0; i < delegates.size(); ++i) {
        if (delegates[i] && delegates[i]->receiver() == receiver) {
            removeAt(i);
            // With two connections to the same receiver, the first call leaves one, so the
            // receiver must go on listing this signal; only the second call drops the link.
            if (!hasReceiver(receiver))
                receiver->removeSender(this);
            return;
        }
    }
}

size_t SignalBase::delegateCount() const
{
    if (!m_lists)
        return 0;
    const auto& delegates = m_lists->delegates;
    // Holes left during a fire are not counted.
    return static_cast<size_t>(
        std::count_if(delegates.begin(), delegates.end(), [](const auto& d) { return d != nullptr; }));
}

bool SignalBase::hasReceiver(const SignalReceiver* receiver) const
{
    if (!m_lists)
        return false;
    const auto& delegates = m_lists->delegates;
    return std::any_of(delegates.begin(), delegates.end(),
                       [receiver](const auto& d) { return d && d->receiver() == receiver; });
}

void SignalBase::removeAt(size_t index)
{
    auto& delegates = m_lists->delegates;
    if (m_lists->fireDepth == 0) {
        delegates.erase(delegates.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    // A running fire holds indices into the list: leave a hole, but never a hole at the end, so that the
    // fire can still tell which delegate is the last one.
    // The removed delegate may be the one running; it is freed once the fire is over.
    m_lists->removed.push_back(std::move(delegates[index]));
    // Removing B from A, B, C leaves a hole in the middle; removing C then drops both slots, and A
    // is last.
    while (!delegates.empty() && !delegates.back())
        delegates.pop_back();
}

// Frees the delegates set aside and closes the holes, keeping the order. It shifts indices, so it
// must not run while a fire still uses them.
void SignalBase::compact()
{
    auto& delegates = m_lists->delegates;
    m_lists->removed.clear();
    delegates.erase(std::remove(delegates.begin(), delegates.end(), nullptr), delegates.end());
}

} // namespace engine
