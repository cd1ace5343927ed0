#pragma once
// What one peer may hold of the service: a number of open connections, a rate of requests and a rate of
// submissions (each a burst, then one more every so often). A peer is an IPv4 address or an IPv6 /56
// network, the largest block one subscriber is usually given. Peers with nothing open and full allowances
// are forgotten.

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

    PeerLimits(size_t connectionsPerPeer, double submitsPerMinute, int32_t submitBurst,
               double requestsPerMinute = 1e9, int32_t requestBurst = 1000000);

    // The peer an address belongs to, and the address as a log shows it ("1.2.3.4:5", "[::1]:5").
    static std::string peerOf(const sockaddr* address, std::string& shown);

    // False when the peer already holds its connections; otherwise it holds one more.
    bool openConnection(const std::string& peer);
    void closeConnection(const std::string& peer);
    size_t connectionsOf(const std::string& peer) const;

    // True when the peer may submit now (and it is counted); otherwise false with the seconds to wait.
    bool takeSubmit(const std::string& peer, Clock::time_point now, double& waitSeconds);
    // The same for a request of any kind.
    bool takeRequest(const std::string& peer, Clock::time_point now, double& waitSeconds);

    // Forgets the peers that hold nothing.
    void sweep(Clock::time_point now);
    size_t peerCount() const { return m_peers.size(); }

private:
    // A burst that refills at a rate.
    struct Allowance {
        double left = 0.0;
        Clock::time_point refilled;
    };
    struct Rate {
        double perSecond;
        double burst;
    };
    struct Peer {
        size_t connections = 0;
        Allowance submits;
        Allowance requests;
    };

    Peer& find(const std::string& peer, Clock::time_point now);
    static void refill(Allowance& allowance, const Rate& rate, Clock::time_point now);
    static bool take(Allowance& allowance, const Rate& rate, Clock::time_point now, double& waitSeconds);

    size_t m_connectionsPerPeer;
    Rate m_submits;
    Rate m_requests;
    std::unordered_map<std::string, Peer> m_peers;
};

} // namespace scoreserver
