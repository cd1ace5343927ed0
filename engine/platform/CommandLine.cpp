/*
 * Splits the command line into a map of option names and values in one pass from left to right.
 * Names go through key both when stored and when looked up, so the two sides agree on letter case.
 */
#include "engine/platform/CommandLine.h"

#include <cctype>

namespace engine {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string CommandLine::key(const std::string& name) const
{
    if (m_caseSensitive)
        return name;
    std::string lowered = name;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

void CommandLine::store(const std::string& name, const std::string& value)
{
    // A dash followed at once by ':' or a blank has no name and leaves no entry.
    if (name.empty())
        return;
    m_options.emplace(key(name), value); // the first occurrence of a name wins
}

bool CommandLine::parse(const char* text)
{
    if (!text)
        return false;
    m_text = text;
    m_options.clear();

    const std::string& s = m_text;
    const size_t n = s.size();
    size_t pos = 0;
    while (pos < n) {
        // Text before the next dash or slash is skipped. For -Map:"a b" /x the name ends at 4, the
        // value spans 6 to 8, and the search resumes at 10 to find the slash at 11.
        const size_t dash = s.find_first_of("-/", pos);
        if (dash == std::string::npos)
            break;
        const size_t nameStart = dash + 1;
        if (nameStart >= n)
            break;

        size_t stop = nameStart;
        while (stop < n && !isBlank(s[stop]) && s[stop] != ':')
            ++stop;
        if (stop == n) {
            store(s.substr(nameStart), "");
            break;
        }
        const std::string name = s.substr(nameStart, stop - nameStart);
        // Both "-a -b" and a final "-a:" give a an empty value.
        if (isBlank(s[stop]) || stop + 1 == n) {
            store(name, "");
            pos = stop + 1;
            continue;
        }

        // A ':' followed by more text: the value.
        size_t valueStart = stop + 1;
        size_t valueEnd;
        size_t next;
        if (s[valueStart] == '"') {
            ++valueStart;
            valueEnd = s.find('"', valueStart);
            // Without a closing quote the value takes the rest of the text.
            if (valueEnd == std::string::npos) {
                store(name, s.substr(valueStart));
                break;
            }
            next = valueEnd + 1;
        } else {
            valueEnd = valueStart;
            // An unquoted value may itself contain '-', '/' or ':', since only a blank ends it.
            while (valueEnd < n && !isBlank(s[valueEnd]))
                ++valueEnd;
            if (valueEnd == n) {
                store(name, s.substr(valueStart));
                break;
            }
            next = valueEnd + 1;
        }
        store(name, s.substr(valueStart, valueEnd - valueStart));
        pos = next;
    }
    return false;
}

bool CommandLine::hasOption(const std::string& name) const
{
    return m_options.count(key(name)) != 0;
}

bool CommandLine::hasValue(const std::string& name) const
{
    auto it = m_options.find(key(name));
    // Unlike hasOption, this is false for an option given without a value.
    return it != m_options.end() && !it->second.empty();
}

std::optional<std::string> CommandLine::getValue(const std::string& name) const
{
    auto it = m_options.find(key(name));
    if (it == m_options.end())
        return std::nullopt;
    return it->second;
}

} // namespace engine
