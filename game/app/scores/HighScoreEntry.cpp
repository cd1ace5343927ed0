/*
 * Translates an entry to and from named values in two forms: plain numbers for storage and the
 * score service, and formatted texts for the screen. Each method lets RankedItem handle its own
 * values first.
 */
#include "game/app/scores/HighScoreEntry.h"

#include "engine/core/StringUtils.h"
#include "engine/io/AttributeSet.h"

namespace game {

HighScoreEntry::HighScoreEntry(std::string name, int32_t points, int32_t level)
    : m_name(std::move(name)), m_points(points), m_level(level)
{
}

void HighScoreEntry::writeTo(engine::AttributeSet& values) const
{
    RankedItem::writeTo(values);
    values.setString("player", m_name);
    values.setInt("points", m_points);
    values.setInt("level", m_level);
}

void HighScoreEntry::readFrom(const engine::AttributeSet& values)
{
    RankedItem::readFrom(values);
    // The current member is the fallback, so a value missing from the set leaves that member as it
    // was.
    m_name = values.getString("player", m_name);
    m_points = values.getInt("points", m_points);
    m_level = values.getInt("level", m_level);
}

void HighScoreEntry::writeDisplay(engine::AttributeSet& values) const
{
    RankedItem::writeDisplay(values);
    values.setString("player", m_name);
    std::string grouped;
    engine::formatGroupedInt(grouped, m_points);
    values.setString("points", grouped);
    // The level is shown in brackets: 7 becomes "(7)".
    std::string level = std::to_string(m_level);
    level.insert(level.begin(), '(');
    level.push_back(')');
    values.setString("level", level);
}

// Writes the same names as writeTo but with blank values, whatever this entry holds; the store
// takes from it which values to read.
void HighScoreEntry::writeDefaults(engine::AttributeSet& values) const
{
    RankedItem::writeDefaults(values);
    values.setString("player", "");
    values.setInt("points", 0);
    values.setInt("level", 0);
}

} // namespace game
