// Who counts as one peer, and how a peer's submissions refill.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "PeerLimits.h"

namespace {

using scoreserver::PeerLimits;

// One socket address given as text and port, with the two strings expected for it: the peer it is
// counted under, and the form shown, where an IPv6 address stands in brackets before its port.
struct PeerCase {
    const char* address;
    uint16_t port;
    const char* peer;
    const char* shown;
};

// A subscriber is often given a /56: its 256 /64 networks are one peer.
TEST(PeerLimits, AnIpv4AddressOrAnIpv6NetworkIsOnePeer)
{
    // The /56 ends in the middle of the fourth group: 2 and ff are 0x0002 and 0x00ff with the same
    // high byte, so they share a peer, while 100 is 0x0100 and belongs to the next one.
    const std::vector<PeerCase> cases{
        {"203.0.113.9", 5000, "203.0.113.9", "203.0.113.9:5000"},
        {"2001:db8:1:2:3:4:5:6", 7, "2001:db8:1::/56", "[2001:db8:1:2:3:4:5:6]:7"},
        {"2001:db8:1:2:ffff::1", 8, "2001:db8:1::/56", "[2001:db8:1:2:ffff::1]:8"},
        {"2001:db8:1:ff::1", 9, "2001:db8:1::/56", "[2001:db8:1:ff::1]:9"},
        {"2001:db8:1:100::1", 9, "2001:db8:1:100::/56", "[2001:db8:1:100::1]:9"},
        {"2001:db8:2:ab::1", 9, "2001:db8:2::/56", "[2001:db8:2:ab::1]:9"},
        {"::ffff:198.51.100.7", 10, "198.51.100.7", "198.51.100.7:10"},
    };
    for (const PeerCase& c : cases) {
        sockaddr_storage address{};
        if (inet_pton(AF_INET, c.address, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr) == 1) {
            address.ss_family = AF_INET;
            reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(c.port);
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr), 1);
            address.ss_family = AF_INET6;
            reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(c.port);
        }
        std::string shown;
        EXPECT_EQ(PeerLimits::peerOf(reinterpret_cast<sockaddr*>(&address), shown), c.peer) << c.address;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(PeerLimits, ConnectionsAreCappedAndSubmissionsRefillAtTheRate)
{
    // Two connections per peer, and 60 submissions a minute with a burst of 2, so one comes back
    // each second.
    PeerLimits limits(2, 60.0, 2);
    EXPECT_TRUE(limits.openConnection("a"));
    EXPECT_TRUE(limits.openConnection("a"));
    EXPECT_FALSE(limits.openConnection("a"));
    EXPECT_TRUE(limits.openConnection("b"));
    limits.closeConnection("a");
    EXPECT_TRUE(limits.openConnection("a"));

    const auto start = PeerLimits::Clock::now();
    double wait = 0.0;
    EXPECT_TRUE(limits.takeSubmit("c", start, wait));
    EXPECT_TRUE(limits.takeSubmit("c", start, wait));
    EXPECT_FALSE(limits.takeSubmit("c", start, wait));
    EXPECT_NEAR(wait, 1.0, 1e-6);
    // After 900 ms only 0.9 of a submission is back; after 1100 ms it is 1.1, provided the refused
    // tries cost nothing.
    EXPECT_FALSE(limits.takeSubmit("c", start + std::chrono::milliseconds(900), wait));
    EXPECT_TRUE(limits.takeSubmit("c", start + std::chrono::milliseconds(1100), wait));
    EXPECT_TRUE(limits.takeSubmit("d", start, wait));

    // A peer with nothing open and its allowance back is forgotten; one that holds a connection is not.
    limits.sweep(start + std::chrono::seconds(60));
    EXPECT_EQ(limits.peerCount(), 2u);
}

// Requests of any kind have their own allowance beside the submissions'; a peer is forgotten only with both
// back in full.
TEST(PeerLimits, RequestsHaveTheirOwnAllowance)
{
    // Submissions may burst to 5 and requests to 2, so a third request is refused while a
    // submission still passes.
    PeerLimits limits(2, 60.0, 5, 60.0, 2);
    const auto start = PeerLimits::Clock::now();
    double wait = 0.0;
    EXPECT_TRUE(limits.takeRequest("a", start, wait));
    EXPECT_TRUE(limits.takeRequest("a", start, wait));
    EXPECT_FALSE(limits.takeRequest("a", start, wait));
    EXPECT_NEAR(wait, 1.0, 1e-6);
    EXPECT_TRUE(limits.takeSubmit("a", start, wait));
    EXPECT_TRUE(limits.takeRequest("b", start, wait));
    EXPECT_TRUE(limits.takeRequest("a", start + std::chrono::milliseconds(1100), wait));
    EXPECT_TRUE(limits.openConnection("c"));
    EXPECT_EQ(limits.connectionsOf("c"), 1u);
    EXPECT_EQ(limits.connectionsOf("d"), 0u);
    limits.sweep(start + std::chrono::milliseconds(500));
    // At 500 ms b has 1.5 of its 2 requests back and stays, and c holds a connection; asking for
    // the connections of d must not have added it.
    EXPECT_EQ(limits.peerCount(), 3u);
    limits.sweep(start + std::chrono::seconds(60));
    EXPECT_EQ(limits.peerCount(), 1u);
}

} // namespace
