#pragma once
// The reader of level files: it owns the document structure (level, maze with its edges and floors,
// objectList, decoList) and hands each object element to the element reader that the grid-object class
// of that name registered. An element nobody registered is ignored. What a file names beyond what the game
// can play (cells outside the grid, unknown elements and values, more objects than the caps) is dropped or
// replaced, with one log line per kind at the end of the file.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/io/XmlHandler.h"
#include "game/world/Direction.h"
#include "game/world/LoadReport.h"

namespace engine {
class AttributeSet;
}

namespace game {

class Level;

class LevelReader : public engine::XmlElementHandler {
public:
    // Creates the object for the level, adds it (Level::addObject), reads its own keys and sets its cell
    // from "cellLoc"; the level reader has already checked that the cell lies inside the grid.
    using ElementReader = std::function<void(Level& level, const engine::AttributeSet& attributes)>;

    // How one attribute of an object element is checked before its reader sees it.
    enum class Check {
        // A colour name; any other text is read as "none".
        Colour,
        // A whole number in the key's parameter range: one outside it is read as the nearest bound.
        Count,
        // A range of whole numbers ("(3,5)") in the key's parameter range: each end outside it is read as
        // the nearest bound, and ends given the wrong way round are read in order.
        CountRange,
        // A range of seconds, checked as CountRange is.
        Seconds,
        // One of the numbers 0 to the rule's high; any other is read as 0.
        Choice,
        // The id that pairs two objects of the element; a third object with one id is dropped.
        PairId,
    };
    // What an object's parameter may hold, one range per key, for every parameter the editor's dialog
    // edits: the reader keeps no value outside it and the dialog takes every value inside it.
    struct ParamRange {
        const char* key;
        int32_t low;
        int32_t high;
    };
    // The range of the key; null for a key that has none.
    static const ParamRange* findParamRange(const std::string& key);

    struct AttributeRule {
        std::string key;
        Check check;
        int32_t high = 0;
    };

    // Far above the busiest level of the game (39 objects, 8 monsters, one object a cell).
    static constexpr int32_t kMaxObjects = 1024;
    static constexpr int32_t kMaxObjectsPerCell = 4;
    static constexpr int32_t kMaxMonsters = 64;
    static constexpr int32_t kMaxDecos = 1024;
    // A grid given no usable cell size is drawn with the game's own.
    static constexpr int32_t kDefaultCellSize = 47;
    // A cell larger than the screen, a grid or a deco placed this far off it, is no level's.
    static constexpr int32_t kMaxCellSize = 480;
    static constexpr int32_t kMaxScreenOffset = 2048;
    // The followers a home or a chain counter may ask for.
    static constexpr int32_t kMaxFollowerCount = 9999;
    static constexpr int32_t kMaxTimeLimit = 999;
    // A jewel's points, in hundreds, stay well inside a score.
    static constexpr int32_t kMaxJewelPoints = 10000;
    // Longer than any name the editor gives; a level's name is its title on the start screen.
    static constexpr size_t kMaxNameLength = 64;
    static constexpr size_t kMaxPathLength = 260;

    // file names the level in the log lines.
    LevelReader(Level& level, engine::XmlHandlerStack& stack, const std::string& file = std::string());
    ~LevelReader() override;

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;
    // Logs what the file held that was dropped or replaced, one line per kind.
    void finish();
    // The name of the file's root element; empty when the file held none (missing or empty).
    const std::string& rootName() const { return m_root; }
    LoadReport& report() { return m_report; }

    // A name registered again takes the new reader and rules.
    static void registerElement(
        const std::string& name, ElementReader reader, std::vector<AttributeRule> rules = {});
    static void unregisterElement(const std::string& name);
    static void clearElements();
    static bool isElementRegistered(const std::string& name);
    // The reader registered for the name; empty when there is none.
    static ElementReader findElement(const std::string& name);

    // A direction attribute, kept as its number (0 North to 3 West) and taken modulo 4.
    static Direction readDirection(
        const engine::AttributeSet& attributes, const std::string& name, Direction def);
    static engine::Point readCell(const engine::AttributeSet& attributes);

    // Whether the attribute is absent or reads as a whole Point.
    static bool isReadablePoint(const engine::AttributeSet& attributes, const std::string& name);
    // A name of a theme entry (a music, an image): no path, no control byte, at most kMaxNameLength.
    static bool isPlainName(const std::string& text);

    // Counts the object element against the caps and checks its attributes; calls its reader with the
    // checked values when it may be read.
    void readObject(const std::string& name, const engine::AttributeSet& attributes);
    // False (noted) when the level holds its most decos.
    bool admitDeco();

private:
    void readLevelAttributes(const engine::AttributeSet& attributes);
    bool checkAttributes(const std::string& name, const std::vector<AttributeRule>& rules,
        const engine::AttributeSet& attributes, engine::AttributeSet& checked);

    Level& m_level;
    engine::XmlHandlerStack& m_stack;
    LoadReport m_report;
    int32_t m_objects = 0;
    int32_t m_monsters = 0;
    int32_t m_decos = 0;
    int32_t m_players = 0;
    std::string m_root;
    std::unordered_map<int64_t, int32_t> m_cellObjects;
    std::map<std::pair<std::string, int32_t>, int32_t> m_pairIds;
};

} // namespace game
