#pragma once
// The reader of level files: it owns the document structure (level, maze with its edges and floors,
// objectList, decoList) and hands each object element to the element reader that the grid-object class
// of that name registered. An element nobody registered is ignored.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/io/XmlHandler.h"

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

    LevelReader(Level& level, engine::XmlHandlerStack& stack);
    ~LevelReader() override;

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;

    // A name registered again takes the new reader.
    static void registerElement(const std::string& name, ElementReader reader);
    static void unregisterElement(const std::string& name);
    static void clearElements();
    static bool isElementRegistered(const std::string& name);
    // The reader registered for the name; empty when there is none.
    static ElementReader findElement(const std::string& name);

    // A Direction attribute (0 North to 3 West) taken modulo 4, never negative.
    static int32_t readDirection(
        const engine::AttributeSet& attributes, const std::string& name, int32_t def);
    static engine::Point readCell(const engine::AttributeSet& attributes);

private:
    Level& m_level;
    engine::XmlHandlerStack& m_stack;
};

} // namespace game
