/*
 * Holds the values behind virtual accessors and lets the points decide the rank, so a list can
 * order entries through RankedItem without knowing this class. The named-value methods carry an
 * entry between lists, the registry and the screen.
 */
#pragma once
// One line of a high-score table: the player's name, the points and the level the run reached.

#include <cstdint>
#include <string>

#include "game/app/scores/RankedItem.h"

namespace game {

class HighScoreEntry : public RankedItem {
public:
    HighScoreEntry() = default;
    HighScoreEntry(std::string name, int32_t points, int32_t level);
    ~HighScoreEntry() override = default;

    int32_t getSortValue() const override { return m_points; }
    void writeTo(engine::AttributeSet& values) const override;
    void readFrom(const engine::AttributeSet& values) override;
    void writeDisplay(engine::AttributeSet& values) const override;
    void writeDefaults(engine::AttributeSet& values) const override;

    virtual void setName(const std::string& name) { m_name = name; }
    virtual const std::string& getName() const { return m_name; }
    // Does not move the entry within a list. Set the points before inserting it, since the list's
    // search relies on descending order.
    virtual void setPoints(int32_t points) { m_points = points; }
    virtual int32_t getPoints() const { return m_points; }
    virtual void setLevel(int32_t level) { m_level = level; }
    virtual int32_t getLevel() const { return m_level; }

private:
    std::string m_name;
    int32_t m_points = 0;
    int32_t m_level = 0;
};

} // namespace game
