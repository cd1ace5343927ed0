/*
 * Fills a name-to-text map from an XML file and answers lookups from it. load empties the table,
 * then a reader passes each string element to setString as the parser meets it. getString later
 * finds the text or answers the fixed missing text, so an unknown name is no error.
 */
#include "game/world/StringTable.h"

#include <exception>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"

namespace game {

namespace {

class StringTableReader : public engine::XmlDefaultHandler {
public:
    explicit StringTableReader(StringTable& table)
        : m_table(table)
    {
    }

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        // Other elements are passed over; an absent attribute is filed as empty text.
        if (name == "string")
            m_table.setString(attributes.getString("name", ""), attributes.getString("string", ""));
    }

private:
    StringTable& m_table;
};

} // namespace

void StringTable::clear()
{
    m_strings.clear();
}

void StringTable::setString(const std::string& name, const std::string& text)
{
    m_strings.emplace(name, text);
}

void StringTable::load(const std::string& path)
{
    clear();
    StringTableReader reader(*this);
    try {
        engine::getApp()->parseXmlFile(path, &reader);
    } catch (const std::exception&) {
        throw engine::Exception("Error parsing string table\n");
    }
}

std::string StringTable::getString(const std::string& name) const
{
    const auto found = m_strings.find(name);
    return found != m_strings.end() ? found->second : std::string(kMissingString);
}

} // namespace game
