#pragma once
// Writes a level as a level file that the level reader reads back to the same level: the level element,
// the maze with every edge and floor tile that differs from a fresh maze, the object list (each object's
// own element) and the deco list.

#include <string>

namespace engine {
class XmlWriter;
}

namespace game {

class Level;

class LevelWriter {
public:
    // The whole document into an open writer.
    static void write(const Level& level, engine::XmlWriter& writer);
    // Writes a fresh temporary file beside the target and puts it in place only when all of it was
    // written, so a failure (logged, false) keeps the old file as it was. The caller has checked the
    // folder: a link planted at any name beside the target is never written through.
    static bool save(const Level& level, const std::string& path);
};

} // namespace game
