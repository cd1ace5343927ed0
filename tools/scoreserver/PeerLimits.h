#pragma once
// What one peer may hold of the service: a number of open connections and a rate of submissions (a burst,
// then one more every so often). A peer is an IPv4 address or an IPv6 /64 network, the block one
// subscriber usually holds. Peers with nothing open and a full allowance are forgotten.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct sockaddr;

namespace scoreserver {

class PeerLimits {
public:
    using Clock = std::chrono::steady_clock;

    PeerLimits(size_t connectionsPerPeer, double submitsPerMinute, int32_t submitBurst);

    // The peer an address belongs to, and the address as a log shows it ("1.2.3.4:5", "[::1]:5").
    static std::string peerOf(const sockaddr* address, std::string& shown);

    // False when the peer already holds its connections; otherwise it holds one more.
    bool openConnection(const std::string& peer);
    void closeConnection(const std::string& peer);

    // True when the peer may submit now (and it is counted); otherwise false with the seconds to wait.
    bool takeSubmit(const std::string& peer, Clock::time_point now, double& waitSeconds);

    // Forgets the peers that hold nothing.
    void sweep(Clock::time_point now);
    size_t peerCount() const { return m_peers.size(); }

private:
    struct Peer {
        size_t connections = 0;
        double allowance = 0.0;
        Clock::time_point refilled;
    };

    void refill(Peer& peer, Clock::time_point now) const;

    size_t m_connectionsPerPeer;
    double m_submitsPerSecond;
    double m_burst;
    std::unordered_map<std::string, Peer> m_peers;
};

} // namespace scoreserver
