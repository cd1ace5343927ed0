/*
 * Turns the XML elements of a level document into calls on a Level, and replaces or drops values
 * the game cannot play, noting them in a report. LevelReader takes the root element itself and
 * then pushes a handler for the maze, the objects or the decos onto the shared stack; the two list
 * handlers call back into it for the caps, the report and the reading of objects. Object elements
 * are looked up in one static table of reader functions and attribute rules, so a class must be
 * registered before a document that uses it is read. Objects are checked against the maze as it
 * stands at that moment, so the maze element has to come before the object list. The caller ends
 * with finish(), which flushes the notes gathered on the way.
 */
#include "game/world/LevelReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"
#include "game/world/Level.h"

namespace game {

using engine::AttributeSet;
using engine::Point;

namespace {

// Reader and rules are kept in one entry, so registering a name again replaces both together and
// never pairs a new reader with old rules.
struct RegisteredElement {
    LevelReader::ElementReader reader;
    std::vector<LevelReader::AttributeRule> rules;
};

// The table is built on the first call, so other units may register their elements during static
// initialisation, whatever order those units start in.
std::map<std::string, RegisteredElement>& elementReaders()
{
    static std::map<std::string, RegisteredElement> readers;
    return readers;
}

std::string describeCell(const std::string& what, const Point& cell)
{
    return what + " at (" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A pair of warp holes is any id a file gives; a warp hole leads out in one of the four directions.
const LevelReader::ParamRange kParamRanges[] = {
    { "minCount", 0, LevelReader::kMaxFollowerCount },
    { "wimbitCount", 1, LevelReader::kMaxFollowerCount },
    { "id", INT32_MIN, INT32_MAX },
    { "emergeDir", 0, 3 },
    { "jewelPointRange", 0, LevelReader::kMaxJewelPoints },
    { "numJewelRange", 0, LevelReader::kMaxFollowerCount },
    { "jewelLifeTime", 0, LevelReader::kMaxTimeLimit },
};

bool isColourName(const std::string& text)
{
    // A result of None is accepted only when the text itself says "None" or "none"; any other text
    // that maps to None counts as an unknown colour.
    return colorFromName(text) != FollowerColor::None || text == "None" || text == "none";
}

bool isFinite(const engine::Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool isOnScreen(const engine::Vec2& v)
{
    const float reach = static_cast<float>(LevelReader::kMaxScreenOffset);
    // The limits are inclusive: 2048 passes on either axis and 2048.5 does not. One bad axis is
    // enough to refuse the point.
    return isFinite(v) && std::fabs(v.x) <= reach && std::fabs(v.y) <= reach;
}

// A theme the game's data names: a name or a path inside the data ("res/Themes/meadowTheme.xml"), never
// one that leaves it.
bool isDataPath(const std::string& text)
{
    // ".." is refused anywhere in the text, not just between slashes. Callers test for an empty
    // text first, since empty means that no theme was named.
    if (text.size() > LevelReader::kMaxPathLength || text[0] == '/' || text.find("..") != std::string::npos)
        return false;
    for (const char c : text) {
        // A plain char may be signed, and then the bytes of non-ASCII letters would be negative
        // and fall below 0x20. The cast lets them pass.
        const auto byte = static_cast<unsigned char>(c);
        // The colon keeps out drive letters, and the backslash keeps out the other separator that
        // Windows takes.
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == ':')
            return false;
    }
    return true;
}

// Sizes the maze in the constructor, from the attributes of the maze element itself, so that the
// grid exists before the first edge or floor child is checked against it.
class MazeHandler : public engine::XmlElementHandler {
public:
    MazeHandler(Maze& maze, const AttributeSet& attributes, LoadReport& report)
        : XmlElementHandler("maze", &maze)
        , m_maze(&maze)
        , m_report(report)
    {
        const Point gridSize = attributes.getPoint("gridSize", Point { 0, 0 });
        int32_t cellSize = attributes.getInt("cellSize", 0);
        Point gridOffset = attributes.getPoint("gridOffset", Point { 6, 6 });
        // A missing cellSize arrives here as 0 and becomes 47 with a note. A grid without width or
        // height is left alone, as it has no cells to draw.
        if (cellSize < 1 && gridSize.x > 0 && gridSize.y > 0) {
            m_report.note("cell size below 1 read as " + std::to_string(LevelReader::kDefaultCellSize),
                std::to_string(cellSize));
            cellSize = LevelReader::kDefaultCellSize;
        }
        // The bound is inclusive: 480 is kept and 481 becomes 47, the default size, not the
        // nearest bound.
        if (cellSize > LevelReader::kMaxCellSize) {
            m_report.note("cell size above " + std::to_string(LevelReader::kMaxCellSize) + " read as "
                    + std::to_string(LevelReader::kDefaultCellSize),
                std::to_string(cellSize));
            cellSize = LevelReader::kDefaultCellSize;
        }
        // Widened to 64 bits because the absolute value of INT32_MIN does not fit in 32. One
        // coordinate beyond the limit resets both to 6.
        if (std::abs(int64_t { gridOffset.x }) > LevelReader::kMaxScreenOffset
            || std::abs(int64_t { gridOffset.y }) > LevelReader::kMaxScreenOffset) {
            m_report.note("gridOffset off the screen read as (6,6)", attributes.getString("gridOffset", ""));
            gridOffset = Point { 6, 6 };
        }
        m_maze->init(gridSize.x, gridSize.y, cellSize, gridOffset);
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        m_report.noteRepeats(name, attributes);
        if (name == "edge")
            readEdge(attributes);
        else if (name == "floor")
            readFloor(attributes);
        else
            m_report.note("unknown element ignored", "<" + name + ">");
    }

private:
    // Both the direction and the cell are checked before the maze is touched. A missing dir means
    // a horizontal edge and a missing edgeIndex means cell (0,0); neither is noted.
    void readEdge(const AttributeSet& attributes)
    {
        const char dir = attributes.getChar("dir", 'h');
        const Point index = attributes.getPoint("edgeIndex", Point { 0, 0 });
        const int32_t number = attributes.getInt("edgeType", 0);
        if (dir != 'h' && dir != 'v') {
            m_report.note("edge with a dir other than h or v skipped", quoted(attributes.getString("dir", "")));
            return;
        }
        if (!m_maze->isInside(index)) {
            m_report.note("edge outside the grid skipped", describeCell("edge", index));
            return;
        }
        EdgeType type = static_cast<EdgeType>(number);
        // An unknown number closes the edge instead of dropping it, so the edge still blocks the
        // way.
        if (!isEdgeTypeNumber(number)) {
            m_report.note("edge type outside 0 to 6 read as a wall", describeCell(std::to_string(number), index));
            type = EdgeType::Wall;
        }
        if (dir == 'h')
            m_maze->getHEdge(index).setType(type);
        else
            m_maze->getVEdge(index).setType(type);
    }

    // A missing tile is stored as 0, the same value that LevelWriter leaves out when it saves.
    void readFloor(const AttributeSet& attributes)
    {
        const int32_t tile = attributes.getInt("tile", 0);
        const Point cell = attributes.getPoint("cell", Point { 0, 0 });
        if (!m_maze->isInside(cell)) {
            m_report.note("floor outside the grid skipped", describeCell("floor", cell));
            return;
        }
        m_maze->setFloorTile(cell, tile);
    }

    engine::Ref<Maze> m_maze;
    LoadReport& m_report;
};

// Passes each registered element on to LevelReader::readObject, which does the checking and
// counting. This handler keeps no state of its own beyond the two references, and both must
// outlive it.
class ObjectListHandler : public engine::XmlElementHandler {
public:
    ObjectListHandler(Level& level, engine::XmlHandlerStack& stack, LevelReader& reader)
        : XmlElementHandler("objectList", &level)
        , m_stack(stack)
        , m_reader(reader)
    {
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        m_reader.report().noteRepeats(name, attributes);
        if (!LevelReader::isElementRegistered(name)) {
            m_reader.report().note("unknown element ignored", "<" + name + ">");
            return;
        }
        // The element's own children are its reader's business, never further objects.
        m_stack.push(new engine::XmlSkipHandler(name, m_stack));
        // The skip handler is already on the stack, so the children are passed over even when
        // readObject returns early and drops the object.
        m_reader.readObject(name, attributes);
    }

private:
    engine::XmlHandlerStack& m_stack;
    LevelReader& m_reader;
};

// Builds decos directly, without the table of element readers. The level's theme has to be set
// before this list is read, because the images are looked up in it at once.
class DecoListHandler : public engine::XmlElementHandler {
public:
    DecoListHandler(Level& level, LevelReader& reader)
        : XmlElementHandler("decoList", &level)
        , m_level(level)
        , m_reader(reader)
    {
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        m_reader.report().noteRepeats(name, attributes);
        if (name != "deco") {
            m_reader.report().note("unknown element ignored", "<" + name + ">");
            return;
        }
        // Counted before anything else is read, so a deco with a bad position or a missing image
        // uses up a place as well.
        if (!m_reader.admitDeco())
            return;
        const std::string decoName = attributes.getString("decoName", "");
        engine::Vec2 pos = attributes.getVec2("pos", engine::Vec2 { 0.0f, 0.0f });
        if (!isOnScreen(pos)) {
            m_reader.report().note("deco position off the screen read as (0,0)", attributes.getString("pos", ""));
            pos = engine::Vec2 { 0.0f, 0.0f };
        }
        const Theme* theme = m_level.getTheme();
        // A deco whose image the theme lacks is still added under its own name, with the
        // DecoMissingEditor image and the last argument true. Without a theme it gets a null
        // image.
        engine::Bitmap* image = theme ? theme->getImage(decoName) : nullptr;
        engine::Ref<Deco> deco;
        if (image)
            deco = new Deco(decoName, image, false);
        else
            deco = new Deco(decoName, theme ? theme->getImage("DecoMissingEditor") : nullptr, true);
        deco->setPosition(pos);
        m_level.addDeco(deco.get());
    }

private:
    Level& m_level;
    LevelReader& m_reader;
};

} // namespace

LevelReader::LevelReader(Level& level, engine::XmlHandlerStack& stack, const std::string& file)
    : XmlElementHandler("level", &level)
    , m_level(level)
    , m_stack(stack)
    , m_report("Level " + file)
{
}

LevelReader::~LevelReader() = default;

// An empty m_root means that no element has been seen yet, so the first one is taken as the root
// and later ones are sorted by name. The maze and the two lists each get a handler of their own on
// the stack.
void LevelReader::startElement(const std::string& name, const AttributeSet& attributes)
{
    m_report.noteRepeats(name, attributes);
    if (m_root.empty()) {
        // Stored before the name is compared, so that rootName() also tells the caller which other
        // kind of file it was given.
        m_root = name;
        // Another kind of file (a manifest, a theme) is not read as a level at all.
        if (name == elementName())
            readLevelAttributes(attributes);
        else
            m_stack.push(new engine::XmlSkipHandler(name, m_stack));
    } else if (name == elementName()) {
        // The attributes of an inner level element are not read, so they cannot overwrite what the
        // root has set.
        m_report.note("nested element ignored", "<" + name + ">");
    } else if (name == "maze") {
        if (Maze* maze = m_level.getMaze()) {
            m_stack.push(new MazeHandler(*maze, attributes, m_report));
        } else {
            engine::getApp()->log("LevelReader: the level has no maze; maze skipped\n");
            // Without this handler the edges and floors would come back to this method and be
            // noted one by one as unknown elements.
            m_stack.push(new engine::XmlSkipHandler(name, m_stack));
        }
    } else if (name == "objectList") {
        m_stack.push(new ObjectListHandler(m_level, m_stack, *this));
    } else if (name == "decoList") {
        m_stack.push(new DecoListHandler(m_level, *this));
    } else {
        m_report.note("unknown element ignored", "<" + name + ">");
    }
}

// Checks each value in a local variable and calls the setters at the end, so the level receives
// only values that passed or their replacements. Absent attributes get their defaults without a
// note.
void LevelReader::readLevelAttributes(const AttributeSet& attributes)
{
    std::string name = attributes.getString("name", "Untitled");
    if (name.size() > kMaxNameLength) {
        m_report.note("name longer than " + std::to_string(kMaxNameLength) + " characters cut", quoted(name));
        // The length is counted in bytes: a name of 70 keeps its first 64.
        name.resize(kMaxNameLength);
    }
    const std::string typeName = attributes.getString("type", std::string(levelTypeName(LevelType::Normal)));
    std::optional<LevelType> type = levelTypeOfName(typeName);
    if (!type) {
        m_report.note("type other than normal or bonus read as normal", quoted(typeName));
        type = LevelType::Normal;
    }
    int32_t time = attributes.getInt("time", kMaxTimeLimit);
    // Values on both sides end at the upper limit: 0, -5 and 1000 are all read as 999, which is
    // also the value for a missing time.
    if (time < 1 || time > kMaxTimeLimit) {
        m_report.note("time outside 1 to " + std::to_string(kMaxTimeLimit) + " read as "
                + std::to_string(kMaxTimeLimit),
            quoted(attributes.getString("time", "")));
        time = kMaxTimeLimit;
    }
    std::string editorTheme = attributes.getString("editorTheme", "");
    if (!editorTheme.empty() && !isDataPath(editorTheme)) {
        m_report.note("editorTheme outside the game's data read as none", quoted(editorTheme));
        editorTheme.clear();
    }
    std::string music = attributes.getString("musicOverload", "");
    // Empty has to be tested first, because isPlainName refuses an empty text and every level
    // without its own music would be noted.
    if (!music.empty() && !isPlainName(music)) {
        m_report.note("musicOverload that is no music name read as none", quoted(music));
        music.clear();
    }
    m_level.setName(name);
    m_level.setType(*type);
    m_level.setTimeLimit(time);
    m_level.setEditorTheme(editorTheme);
    m_level.setMusicOverload(music);
}

void LevelReader::finish()
{
    m_report.flush();
}

// Runs the checks in a fixed order: registration, cell, caps, attribute rules, then the element's
// reader. The counters go up only at the end, so an object that is dropped on the way takes no
// place under the caps.
void LevelReader::readObject(const std::string& name, const AttributeSet& attributes)
{
    auto it = elementReaders().find(name);
    if (it == elementReaders().end())
        return;
    // A copy, so the function and its rules stay alive through the call even if the reader changes
    // the table.
    const RegisteredElement element = it->second;
    // Without this test a cellLoc that does not read would fall back to (0,0), and the object
    // would turn up in the corner of the grid.
    if (!isReadablePoint(attributes, "cellLoc")) {
        m_report.note(
            "object with an unreadable cellLoc skipped", name + " " + quoted(attributes.getString("cellLoc", "")));
        return;
    }
    const Point cell = readCell(attributes);
    const Maze* maze = m_level.getMaze();
    // With no maze there is no grid to be inside, so every object is skipped.
    if (!maze || !maze->isInside(cell)) {
        m_report.note("object outside the grid skipped", describeCell(name, cell));
        return;
    }
    const bool monster = name == "monsterSpawner";
    // The hero's start is never crowded off its cell; a later one replaces it (Level::setPlayer).
    const bool player = name == "playerSpawner";
    // Only a note; the later spawner is read like any other object and still falls under the cap
    // on all objects.
    if (player && m_players >= 1)
        m_report.note("player spawners past the first replace it", describeCell(name, cell));
    if (m_objects >= kMaxObjects) {
        m_report.note("objects past " + std::to_string(kMaxObjects) + " in the level skipped", name);
        return;
    }
    if (monster && m_monsters >= kMaxMonsters) {
        m_report.note("monsters past " + std::to_string(kMaxMonsters) + " in the level skipped",
            quoted(attributes.getString("type", "")));
        return;
    }
    // Packs the cell into one key, x in the upper 32 bits and y in the lower: (3,5) gives 3 * 2^32
    // + 5 = 12884901893. The unsigned cast stops a negative y from spreading its sign over x.
    const int64_t cellKey = (static_cast<int64_t>(cell.x) << 32) | static_cast<uint32_t>(cell.y);
    // A cell met for the first time starts at 0, so the fifth object on it is the first one
    // refused. Players are neither held to this cap nor counted in it.
    if (!player && m_cellObjects[cellKey] >= kMaxObjectsPerCell) {
        m_report.note("objects past " + std::to_string(kMaxObjectsPerCell) + " on one cell skipped",
            describeCell(name, cell));
        return;
    }
    AttributeSet checked;
    const bool changed = checkAttributes(name, element.rules, attributes, checked);
    // This pair of results is the signal to drop the object. A set with replaced values is never
    // empty, since it holds at least the replaced key.
    if (changed && checked.empty())
        return;
    const size_t before = m_level.getObjects().size();
    element.reader(m_level, changed ? checked : attributes);
    // The reader returns nothing, so growth of the object list is the one sign that it added
    // something. If the list did not grow, nothing is counted.
    if (m_level.getObjects().size() == before)
        return;
    ++m_objects;
    if (player)
        ++m_players;
    else
        ++m_cellObjects[cellKey];
    if (monster)
        ++m_monsters;
}

// Checks and counts in one step, so it must be called exactly once for each deco. The 1025th call
// is the first to be refused.
bool LevelReader::admitDeco()
{
    if (m_decos >= kMaxDecos) {
        m_report.note("decos past " + std::to_string(kMaxDecos) + " in the level skipped");
        return false;
    }
    ++m_decos;
    return true;
}

// True when a value had to be replaced: checked then holds the values to read, or nothing when the
// object is dropped.
bool LevelReader::checkAttributes(const std::string& name, const std::vector<AttributeRule>& rules,
    const AttributeSet& attributes, AttributeSet& checked)
{
    bool changed = false;
    // Copies the attributes at the first replacement only; later ones go into the same copy. An
    // object with nothing to correct costs no copy, and its reader gets the original set.
    auto replace = [&](const std::string& key, const std::string& value) {
        if (!changed)
            checked = attributes;
        changed = true;
        checked.setString(key, value);
    };
    for (const AttributeRule& rule : rules) {
        // An absent attribute is left to the default of the element's own reader. A pair id is the
        // exception: a missing one reads as 0 and is counted as id 0.
        if (rule.check != Check::PairId && !attributes.contains(rule.key))
            continue;
        switch (rule.check) {
        case Check::Colour: {
            const std::string colour = attributes.getString(rule.key, "");
            if (!isColourName(colour)) {
                m_report.note("unknown colour read as none", name + " " + quoted(colour));
                replace(rule.key, "none");
            }
            break;
        }
        case Check::Count: {
            const ParamRange* range = findParamRange(rule.key);
            const int32_t value = attributes.getInt(rule.key, 0);
            if (!range || (value >= range->low && value <= range->high))
                break;
            // The nearest bound is taken: a minCount of 12000 becomes 9999, and a wimbitCount of 0
            // becomes 1. The wording "negative" is used only where the lower bound is 0.
            const int32_t bound = value < range->low ? range->low : range->high;
            const std::string side = value < range->low
                ? (range->low == 0 ? "negative " + rule.key : rule.key + " below " + std::to_string(range->low))
                : rule.key + " above " + std::to_string(range->high);
            m_report.note(side + " read as " + std::to_string(bound), name + " " + std::to_string(value));
            replace(rule.key, std::to_string(bound));
            break;
        }
        case Check::CountRange:
        case Check::Seconds: {
            const ParamRange* range = findParamRange(rule.key);
            if (!range)
                break;
            const auto low = static_cast<float>(range->low);
            const auto high = static_cast<float>(range->high);
            engine::FloatRange value = attributes.getFloatRange(rule.key, engine::FloatRange(low, low));
            if (std::isnan(value.min) || std::isnan(value.max))
                break;
            // Each end is kept inside its bounds; the random draw takes the two ends in either order.
            const engine::FloatRange kept(std::clamp(value.min, low, high), std::clamp(value.max, low, high));
            if (kept == value)
                break;
            m_report.note(rule.key + " outside " + std::to_string(range->low) + " to " + std::to_string(range->high)
                    + " read in range",
                name + " " + quoted(attributes.getString(rule.key, "")));
            // A scratch set that turns the range into attribute text: the range is written into it
            // and read back as a string, which replace() can store. Whole-number ranges are
            // rounded here, so a numJewelRange of -2 to 12000 is stored with the ends 0 and 9999.
            AttributeSet form;
            if (rule.check == Check::Seconds)
                form.setFloatRange(rule.key, kept);
            else
                form.setIntRange(rule.key,
                    engine::IntRange(static_cast<int32_t>(std::lround(kept.min)), static_cast<int32_t>(std::lround(kept.max))));
            replace(rule.key, form.getString(rule.key, ""));
            break;
        }
        case Check::Choice: {
            const int32_t value = attributes.getInt(rule.key, 0);
            // Both ends are allowed. A rule that gives no high has 0, so only 0 passes.
            if (value < 0 || value > rule.high) {
                m_report.note(name + " " + rule.key + " outside 0 to " + std::to_string(rule.high) + " read as 0",
                    std::to_string(value));
                replace(rule.key, "0");
            }
            break;
        }
        case Check::PairId: {
            const int32_t id = attributes.getInt(rule.key, 0);
            // The element name is part of the key, so two kinds of object may use the same id
            // without disturbing each other. A new key starts at 0, and the counts last as long as
            // this reader.
            int32_t& seen = m_pairIds[{ name, id }];
            if (seen >= 2) {
                m_report.note(
                    "third " + name + " of one " + rule.key + " skipped", rule.key + " " + std::to_string(id));
                // Clearing also discards replacements made by earlier rules; readObject takes the
                // empty set together with true as the order to drop the object.
                checked.clear();
                return true;
            }
            ++seen;
            break;
        }
        }
    }
    return changed;
}

// The result points into a constant table that lives as long as the program, so callers may keep
// it.
const LevelReader::ParamRange* LevelReader::findParamRange(const std::string& key)
{
    for (const ParamRange& range : kParamRanges) {
        if (key == range.key)
            return &range;
    }
    return nullptr;
}

void LevelReader::registerElement(const std::string& name, ElementReader reader, std::vector<AttributeRule> rules)
{
    elementReaders()[name] = RegisteredElement { std::move(reader), std::move(rules) };
}

// Removing a name that was never registered does nothing.
void LevelReader::unregisterElement(const std::string& name)
{
    elementReaders().erase(name);
}

void LevelReader::clearElements()
{
    elementReaders().clear();
}

bool LevelReader::isElementRegistered(const std::string& name)
{
    return elementReaders().count(name) != 0;
}

LevelReader::ElementReader LevelReader::findElement(const std::string& name)
{
    auto it = elementReaders().find(name);
    // Calling an empty std::function throws, so the result has to be tested before it is used.
    return it == elementReaders().end() ? ElementReader() : it->second.reader;
}

Direction LevelReader::readDirection(const AttributeSet& attributes, const std::string& name, Direction def)
{
    // The default is turned into its number and back, so a missing attribute takes the same path
    // as one that is present.
    return directionOfNumber(attributes.getInt(name, directionNumber(def)));
}

Point LevelReader::readCell(const AttributeSet& attributes)
{
    // A missing cellLoc means the cell (0,0). This call cannot tell that from an unreadable one,
    // which is why readObject asks isReadablePoint first.
    return attributes.getPoint("cellLoc", Point { 0, 0 });
}

bool LevelReader::isPlainName(const std::string& text)
{
    // Stricter than isDataPath: an empty text and any slash are refused too. Exactly 64 bytes
    // still pass.
    if (text.empty() || text.size() > kMaxNameLength || text.find("..") != std::string::npos)
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

bool LevelReader::isReadablePoint(const AttributeSet& attributes, const std::string& name)
{
    if (!attributes.contains(name))
        return true;
    // A part that does not read keeps the default, so two different defaults tell it apart.
    const Point low = attributes.getPoint(name, Point { INT32_MIN, INT32_MIN });
    const Point high = attributes.getPoint(name, Point { INT32_MAX, INT32_MAX });
    // For a text whose second part does not read, such as "(3,x)", the two results are (3,
    // INT32_MIN) and (3, INT32_MAX). They differ, so the point is refused.
    return low == high;
}

} // namespace game
