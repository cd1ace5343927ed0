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
    if (m_destroyed)
        *m_destroyed = true;
    for (auto& delegate : m_delegates) {
        if (delegate)
            delegate->receiver()->removeSender(this);
    }
}

void SignalBase::append(DelegateBase* delegate)
{
    if (!delegate)
        return;
    m_delegates.emplace_back(delegate);
    delegate->receiver()->addSender(this);
}

void SignalBase::disconnect(SignalReceiver* receiver)
{
    for (size_t i = m_delegates.size(); i-- > 0;) {
        if (m_delegates[i] && m_delegates[i]->receiver() == receiver)
            removeAt(i);
    }
}

void SignalBase::copyConnections(SignalReceiver* from, SignalReceiver* to)
{
    const size_t count = m_delegates.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_delegates[i] && m_delegates[i]->receiver() == from)
            append(m_delegates[i]->cloneFor(to));
    }
}

void SignalBase::disconnectOne(SignalReceiver* receiver)
{
    for (size_t i = 0; i < m_delegates.size(); ++i) {
        if (m_delegates[i] && m_delegates[i]->receiver() == receiver) {
            removeAt(i);
            if (!hasReceiver(receiver))
                receiver->removeSender(this);
            return;
        }
    }
}

size_t SignalBase::delegateCount() const
{
    return static_cast<size_t>(
        std::count_if(m_delegates.begin(), m_delegates.end(), [](const auto& d) { return d != nullptr; }));
}

bool SignalBase::hasReceiver(const SignalReceiver* receiver) const
{
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [receiver](const auto& d) { return d && d->receiver() == receiver; });
}

void SignalBase::removeAt(size_t index)
{
    if (m_fireDepth == 0) {
        m_delegates.erase(m_delegates.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    // A running fire holds indices into the list: leave a hole, but never a hole at the end, so that the
    // fire can still tell which delegate is the last one.
    // The removed delegate may be the one running; it is freed once the fire is over.
    m_removed.push_back(std::move(m_delegates[index]));
    while (!m_delegates.empty() && !m_delegates.back())
        m_delegates.pop_back();
}

void SignalBase::compact()
{
    m_removed.clear();
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), nullptr), m_delegates.end());
}

} // namespace engine
