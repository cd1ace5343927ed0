#pragma once
// Parses the command-line text into named options with optional values: options begin with "-" or "/",
// a value follows ":" and runs to the next blank or stands in double quotes.

#include <map>
#include <optional>
#include <string>

namespace engine {

class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(const char* text) { parse(text); }
    virtual ~CommandLine() = default;

    // A null text leaves everything unchanged. Always false: the result carries nothing.
    bool parse(const char* text);

    bool hasOption(const std::string& name) const;
    bool hasValue(const std::string& name) const;
    // The option's value (empty when it had none), or nothing when the option was not given.
    std::optional<std::string> getValue(const std::string& name) const;

    const std::string& text() const { return m_text; }
    const std::map<std::string, std::string>& options() const { return m_options; }

private:
    std::string key(const std::string& name) const;
    void store(const std::string& name, const std::string& value);

    std::string m_text;
    std::map<std::string, std::string> m_options;
    bool m_caseSensitive = false;
};

} // namespace engine
