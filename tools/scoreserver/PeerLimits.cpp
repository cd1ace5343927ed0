/*
 * Limits what one peer may do, under a key made from its address: connections are counted up and
 * down, while submits and requests draw on allowances that refill with time up to a burst. peerOf
 * makes the key that the other methods take, and find adds an entry on first use. An
 * openConnection that returned true needs one closeConnection with the same key. sweep drops
 * entries that are back in their starting state.
 */
#include "PeerLimits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace scoreserver {

namespace {

// Built by appends: GCC 12 misreads the same join written with + as overlapping copies.
std::string withPort(const char* address, uint16_t networkPort, bool bracketed = false)
{
    std::string shown;
    if (bracketed)
        shown += '[';
    shown.append(address, std::strlen(address));
    if (bracketed)
        shown += ']';
    shown += ':';
    shown += std::to_string(ntohs(networkPort));
    return shown;
}

} // namespace

// Rates come in per minute and are kept per second: 30 a minute becomes 0.5.
PeerLimits::PeerLimits(size_t connectionsPerPeer, double submitsPerMinute, int32_t submitBurst,
                       double requestsPerMinute, int32_t requestBurst)
    : m_connectionsPerPeer(connectionsPerPeer)
    , m_submits{submitsPerMinute / 60.0, double(submitBurst)}
    , m_requests{requestsPerMinute / 60.0, double(requestBurst)}
{
}

std::string PeerLimits::peerOf(const sockaddr* address, std::string& shown)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        shown = withPort(text, v4->sin_port);
        return text;
    }
    if (address->sa_family != AF_INET6) {
        // Peers of other address families share the one key "?".
        shown.assign(1, '?');
        return shown;
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    // An IPv4 peer on an IPv6 socket has its address in the last four bytes, and gets the same key
    // as over plain IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
        ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
        shown = withPort(text, v6->sin6_port);
        return text;
    }
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    shown = withPort(text, v6->sin6_port, true);
    in6_addr network{};
    // Seven bytes are 56 bits; the rest stay zero, so addresses in one /56 network share a key.
    std::memcpy(network.s6_addr, v6->sin6_addr.s6_addr, 7);
    ::inet_ntop(AF_INET6, &network, text, sizeof text);
    std::string peer;
    peer.append(text, std::strlen(text));
    peer += "/56";
    return peer;
}

PeerLimits::Peer& PeerLimits::find(const std::string& peer, Clock::time_point now)
{
    auto [it, added] = m_peers.try_emplace(peer);
    // A new peer starts with full allowances, so its whole burst is available at once.
    if (added) {
        it->second.submits = {m_submits.burst, now};
        it->second.requests = {m_requests.burst, now};
    }
    return it->second;
}

bool PeerLimits::openConnection(const std::string& peer)
{
    Peer& p = find(peer, Clock::now());
    if (p.connections >= m_connectionsPerPeer)
        return false;
    ++p.connections;
    return true;
}

void PeerLimits::closeConnection(const std::string& peer)
{
    const auto it = m_peers.find(peer);
    // An unknown peer is ignored, and the count does not go below zero.
    if (it != m_peers.end() && it->second.connections > 0)
        --it->second.connections;
}

size_t PeerLimits::connectionsOf(const std::string& peer) const
{
    const auto it = m_peers.find(peer);
    return it == m_peers.end() ? 0 : it->second.connections;
}

void PeerLimits::refill(Allowance& allowance, const Rate& rate, Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - allowance.refilled).count();
    // A time at or before the last refill changes nothing, so no span is credited twice.
    if (seconds > 0.0) {
        allowance.left = std::min(rate.burst, allowance.left + seconds * rate.perSecond);
        allowance.refilled = now;
    }
}

bool PeerLimits::take(Allowance& allowance, const Rate& rate, Clock::time_point now, double& waitSeconds)
{
    refill(allowance, rate, now);
    if (allowance.left >= 1.0) {
        allowance.left -= 1.0;
        return true;
    }
    // With 0.25 left and 0.5 per second, the wait is 0.75 / 0.5 = 1.5 s; a refusal takes nothing.
    waitSeconds = (1.0 - allowance.left) / rate.perSecond;
    return false;
}

bool PeerLimits::takeSubmit(const std::string& peer, Clock::time_point now, double& waitSeconds)
{
    return take(find(peer, now).submits, m_submits, now, waitSeconds);
}

bool PeerLimits::takeRequest(const std::string& peer, Clock::time_point now, double& waitSeconds)
{
    return take(find(peer, now).requests, m_requests, now, waitSeconds);
}

void PeerLimits::sweep(Clock::time_point now)
{
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        Peer& p = it->second;
        // Refilled before the test, since the stored amounts date from the last refill.
        refill(p.submits, m_submits, now);
        refill(p.requests, m_requests, now);
        // Such an entry equals the one find would make, so erasing it loses no limit still in
        // force.
        if (p.connections == 0 && p.submits.left >= m_submits.burst && p.requests.left >= m_requests.burst)
            it = m_peers.erase(it);
        else
            ++it;
    }
}

} // namespace scoreserver
