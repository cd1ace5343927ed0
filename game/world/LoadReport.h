#pragma once
// What a reader of a data file dropped or replaced while reading it, gathered by kind: a hostile file
// with thousands of bad values costs one log line per kind, not one per value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class AttributeSet;
}

namespace game {

class LoadReport {
public:
    // source names the file in the log lines ("Level res/levels/meadow01.xml").
    explicit LoadReport(std::string source);

    // Counts one value of this kind; the first one's example is kept for the line.
    void note(const std::string& kind, const std::string& example = std::string());
    // Notes an element that gave an attribute name more than once (the last value is the one read).
    void noteRepeats(const std::string& element, const engine::AttributeSet& attributes);
    int32_t count(const std::string& kind) const;
    bool empty() const { return m_kinds.empty(); }
    // Logs "<source>: <kind> (<count>, first: <example>)", one line per kind in the order first noted,
    // and forgets them.
    void flush();

private:
    static constexpr size_t kMaxExample = 80;

    struct Kind {
        std::string name;
        std::string example;
        int32_t count = 0;
    };

    std::string m_source;
    std::vector<Kind> m_kinds;
};

} // namespace game
