/*
 * Keeps a list of kinds searched by name, so a repeated problem only raises a counter while the
 * first example stays. Flushing turns the list into log lines and empties it, after which the same
 * kinds start again from one.
 */
#include "game/world/LoadReport.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"

namespace game {

LoadReport::LoadReport(std::string source)
    : m_source(std::move(source))
{
}

void LoadReport::note(const std::string& kind, const std::string& example)
{
    auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const Kind& k) { return k.name == kind; });
    if (it == m_kinds.end()) {
        // A hostile value may be as long as the file: the line shows its start.
        m_kinds.push_back(Kind { kind, example.substr(0, kMaxExample), 1 });
        return;
    }
    ++it->count;
}

void LoadReport::noteRepeats(const std::string& element, const engine::AttributeSet& attributes)
{
    // One element adds one to the count, however many of its names repeat.
    if (attributes.repeatedNames() > 0)
        note("repeated attribute names, the last value read", "<" + element + ">");
}

int32_t LoadReport::count(const std::string& kind) const
{
    auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const Kind& k) { return k.name == kind; });
    return it == m_kinds.end() ? 0 : it->count;
}

void LoadReport::flush()
{
    engine::App* app = engine::getApp();
    for (const Kind& kind : m_kinds) {
        // Without an app nothing is logged, yet the kinds are still forgotten below.
        if (!app)
            break;
        const std::string line = m_source + ": " + kind.name + " (" + std::to_string(kind.count)
            + (kind.example.empty() ? std::string() : ", first: " + kind.example) + ")\n";
        app->logText(line.c_str());
    }
    m_kinds.clear();
}

} // namespace game
