#pragma once
// What the log says of the requests a peer gets refused: the first few of an interval each on its own line,
// the rest counted and summed up in one line per peer when the interval ends, so that a client refused over
// and over costs the log a few lines a minute. Safe to use from every event loop.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scoreserver {

class RefusalDigest {
public:
    using Clock = std::chrono::steady_clock;

    RefusalDigest(size_t linesPerPeer, Clock::duration interval);

    // True when the refusal gets its own line; otherwise it is counted for the summary. Status 0 stands for a
    // reply the client did not take.
    bool take(const std::string& peer, int status);
    // Once the interval has ended (or at once when final): a line for each peer with refusals that had no
    // line of their own, and a new interval.
    std::vector<std::string> summaries(Clock::time_point now, bool final);

private:
    struct Counts {
        size_t lines = 0;
        std::map<int, uint64_t> unlogged;
    };

    const size_t m_linesPerPeer;
    const Clock::duration m_interval;
    std::mutex m_mutex;
    Clock::time_point m_started;
    std::unordered_map<std::string, Counts> m_peers;
};

} // namespace scoreserver
