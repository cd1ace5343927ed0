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

PeerLimits::PeerLimits(size_t connectionsPerPeer, double submitsPerMinute, int32_t submitBurst)
    : m_connectionsPerPeer(connectionsPerPeer)
    , m_submitsPerSecond(submitsPerMinute / 60.0)
    , m_burst(double(submitBurst))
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
        shown.assign(1, '?');
        return shown;
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
        ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
        shown = withPort(text, v6->sin6_port);
        return text;
    }
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    shown = withPort(text, v6->sin6_port, true);
    in6_addr network{};
    std::memcpy(network.s6_addr, v6->sin6_addr.s6_addr, 8);
    ::inet_ntop(AF_INET6, &network, text, sizeof text);
    std::string peer;
    peer.append(text, std::strlen(text));
    peer += "/64";
    return peer;
}

bool PeerLimits::openConnection(const std::string& peer)
{
    auto [it, added] = m_peers.try_emplace(peer);
    if (added) {
        it->second.allowance = m_burst;
        it->second.refilled = Clock::now();
    }
    if (it->second.connections >= m_connectionsPerPeer)
        return false;
    ++it->second.connections;
    return true;
}

void PeerLimits::closeConnection(const std::string& peer)
{
    const auto it = m_peers.find(peer);
    if (it != m_peers.end() && it->second.connections > 0)
        --it->second.connections;
}

void PeerLimits::refill(Peer& peer, Clock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - peer.refilled).count();
    if (seconds > 0.0) {
        peer.allowance = std::min(m_burst, peer.allowance + seconds * m_submitsPerSecond);
        peer.refilled = now;
    }
}

bool PeerLimits::takeSubmit(const std::string& peer, Clock::time_point now, double& waitSeconds)
{
    auto [it, added] = m_peers.try_emplace(peer);
    Peer& p = it->second;
    if (added) {
        p.allowance = m_burst;
        p.refilled = now;
    }
    refill(p, now);
    if (p.allowance >= 1.0) {
        p.allowance -= 1.0;
        return true;
    }
    waitSeconds = (1.0 - p.allowance) / m_submitsPerSecond;
    return false;
}

void PeerLimits::sweep(Clock::time_point now)
{
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        refill(it->second, now);
        if (it->second.connections == 0 && it->second.allowance >= m_burst)
            it = m_peers.erase(it);
        else
            ++it;
    }
}

} // namespace scoreserver
