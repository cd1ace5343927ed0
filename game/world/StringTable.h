#pragma once
// User-visible texts by short name, read from an XML file of "string" elements, so that screens and the
// HUD show texts by name.

#include <map>
#include <string>

#include "engine/core/Object.h"

namespace game {

class StringTable : public virtual engine::Object {
public:
    // What a lookup of a name the table lacks answers.
    static constexpr const char* kMissingString = "!!!MISSING STRING RESOURCE!!!";

    StringTable() = default;
    ~StringTable() override = default;

    virtual void clear();
    // Adds the entry unless the name is already filed: the first text of a name wins.
    virtual void setString(const std::string& name, const std::string& text);

    // Starts from an empty table; throws engine::Exception "Error parsing string table\n" when the file does
    // not parse (the entries read before the error stay).
    void load(const std::string& path);
    std::string getString(const std::string& name) const;

private:
    std::map<std::string, std::string> m_strings;
};

} // namespace game
