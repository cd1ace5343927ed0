#include "RefusalDigest.h"

namespace scoreserver {

RefusalDigest::RefusalDigest(size_t linesPerPeer, Clock::duration interval)
    : m_linesPerPeer(linesPerPeer), m_interval(interval), m_started(Clock::now())
{
}

bool RefusalDigest::take(const std::string& peer, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Counts& counts = m_peers[peer];
    if (counts.lines < m_linesPerPeer) {
        ++counts.lines;
        return true;
    }
    ++counts.unlogged[status];
    return false;
}

std::vector<std::string> RefusalDigest::summaries(Clock::time_point now, bool final)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    if (!final && now - m_started < m_interval)
        return lines;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_started).count();
    for (const auto& [peer, counts] : m_peers) {
        if (counts.unlogged.empty())
            continue;
        uint64_t total = 0;
        std::string byStatus;
        for (const auto& [status, count] : counts.unlogged) {
            total += count;
            byStatus += byStatus.empty() ? "" : ", ";
            byStatus += std::to_string(count) + " x " + (status ? std::to_string(status) : "reply not taken");
        }
        lines.push_back(peer + ": " + std::to_string(total) + " more refused requests in " + std::to_string(seconds) +
                        " s, not logged one by one (" + byStatus + ")");
    }
    m_peers.clear();
    m_started = now;
    return lines;
}

} // namespace scoreserver
