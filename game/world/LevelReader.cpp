#include "game/world/LevelReader.h"

#include <map>

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"
#include "game/world/Level.h"

namespace game {

using engine::AttributeSet;
using engine::Point;

namespace {

std::map<std::string, LevelReader::ElementReader>& elementReaders()
{
    static std::map<std::string, LevelReader::ElementReader> readers;
    return readers;
}

void logOutside(const char* what, const Point& cell)
{
    engine::getApp()->log(
        "LevelReader: %s at cell (%d,%d) lies outside the grid; skipped\n", what, cell.x, cell.y);
}

// Takes an element and everything inside it without reading any of it.
class SkipHandler : public engine::XmlElementHandler {
public:
    explicit SkipHandler(const std::string& name)
        : XmlElementHandler(name, nullptr)
    {
    }
};

class MazeHandler : public engine::XmlElementHandler {
public:
    MazeHandler(Maze& maze, const AttributeSet& attributes)
        : XmlElementHandler("maze", &maze)
        , m_maze(&maze)
    {
        const Point gridSize = attributes.getPoint("gridSize", Point { 0, 0 });
        const int32_t cellSize = attributes.getInt("cellSize", 0);
        const Point gridOffset = attributes.getPoint("gridOffset", Point { 6, 6 });
        m_maze->init(gridSize.x, gridSize.y, cellSize, gridOffset);
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        if (name == "edge")
            readEdge(attributes);
        else if (name == "floor")
            readFloor(attributes);
    }

private:
    void readEdge(const AttributeSet& attributes)
    {
        const char dir = attributes.getChar("dir", 'h');
        const Point index = attributes.getPoint("edgeIndex", Point { 0, 0 });
        const int32_t type = attributes.getInt("edgeType", 0);
        if (dir != 'h' && dir != 'v')
            return;
        if (!m_maze->isInside(index)) {
            logOutside("edge", index);
            return;
        }
        if (dir == 'h')
            m_maze->getHEdge(index).setType(type);
        else
            m_maze->getVEdge(index).setType(type);
    }

    void readFloor(const AttributeSet& attributes)
    {
        const int32_t tile = attributes.getInt("tile", 0);
        const Point cell = attributes.getPoint("cell", Point { 0, 0 });
        if (!m_maze->isInside(cell)) {
            logOutside("floor", cell);
            return;
        }
        m_maze->setFloorTile(cell, tile);
    }

    engine::Ref<Maze> m_maze;
};

class ObjectListHandler : public engine::XmlElementHandler {
public:
    ObjectListHandler(Level& level, engine::XmlHandlerStack& stack)
        : XmlElementHandler("objectList", &level)
        , m_level(level)
        , m_stack(stack)
    {
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        auto it = elementReaders().find(name);
        if (it == elementReaders().end())
            return;
        const LevelReader::ElementReader reader = it->second;
        // The element's own children are its reader's business, never further objects.
        m_stack.push(new SkipHandler(name));
        const Point cell = LevelReader::readCell(attributes);
        const Maze* maze = m_level.getMaze();
        if (!maze || !maze->isInside(cell)) {
            logOutside(name.c_str(), cell);
            return;
        }
        reader(m_level, attributes);
    }

private:
    Level& m_level;
    engine::XmlHandlerStack& m_stack;
};

class DecoListHandler : public engine::XmlElementHandler {
public:
    explicit DecoListHandler(Level& level)
        : XmlElementHandler("decoList", &level)
        , m_level(level)
    {
    }

    void startElement(const std::string& name, const AttributeSet& attributes) override
    {
        if (name != "deco")
            return;
        const std::string decoName = attributes.getString("decoName", "");
        const engine::Vec2 pos = attributes.getVec2("pos", engine::Vec2 { 0.0f, 0.0f });
        const Theme* theme = m_level.getTheme();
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
};

} // namespace

LevelReader::LevelReader(Level& level, engine::XmlHandlerStack& stack)
    : XmlElementHandler("level", &level)
    , m_level(level)
    , m_stack(stack)
{
}

LevelReader::~LevelReader() = default;

void LevelReader::startElement(const std::string& name, const AttributeSet& attributes)
{
    if (name == "level") {
        m_level.setName(attributes.getString("name", "Untitled"));
        m_level.setType(attributes.getString("type", "normal"));
        m_level.setTimeLimit(attributes.getInt("time", 999));
        m_level.setEditorTheme(attributes.getString("editorTheme", ""));
        m_level.setMusicOverload(attributes.getString("musicOverload", ""));
    } else if (name == "maze") {
        if (Maze* maze = m_level.getMaze()) {
            m_stack.push(new MazeHandler(*maze, attributes));
        } else {
            engine::getApp()->log("LevelReader: the level has no maze; maze skipped\n");
            m_stack.push(new SkipHandler(name));
        }
    } else if (name == "objectList") {
        m_stack.push(new ObjectListHandler(m_level, m_stack));
    } else if (name == "decoList") {
        m_stack.push(new DecoListHandler(m_level));
    }
}

void LevelReader::registerElement(const std::string& name, ElementReader reader)
{
    elementReaders()[name] = std::move(reader);
}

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
    return it == elementReaders().end() ? ElementReader() : it->second;
}

int32_t LevelReader::readDirection(const AttributeSet& attributes, const std::string& name, int32_t def)
{
    const int32_t value = attributes.getInt(name, def) % 4;
    return value < 0 ? value + 4 : value;
}

Point LevelReader::readCell(const AttributeSet& attributes)
{
    return attributes.getPoint("cellLoc", Point { 0, 0 });
}

} // namespace game
