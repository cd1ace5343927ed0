/*
 * Writes a Level as the XML that LevelReader takes in, and saves it by way of a temporary file.
 * write() puts out the level's attributes, then the maze, the objects and the decos; the maze goes
 * first because the reader checks each object's cell against the grid. save() runs write() through
 * a writer that filters text values, then flushes and closes the file, and only after that commits
 * it to the wanted path. A failure before the commit therefore leaves the file at that path as it
 * was.
 */
#include "game/world/LevelWriter.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/XmlWriter.h"
#include "engine/os/AtomicFile.h"
#include "game/world/Level.h"
#include "game/world/LoadReport.h"

namespace game {

namespace {

// A level file's writer that keeps control bytes out of text values: tabs and line ends are written as
// references, any other control byte is dropped (noted), so the file holds only text.
class LevelFileWriter : public engine::XmlWriter {
public:
    LevelFileWriter(std::FILE* file, LoadReport& report)
        : XmlWriter(file)
        , m_report(report)
    {
    }

    void writeString(const std::string& name, const std::string& value) override
    {
        std::string kept;
        kept.reserve(value.size());
        for (const char c : value) {
            // Unsigned, so that bytes of non-ASCII text are not mistaken for control bytes where
            // char is signed.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F)
                continue;
            kept += c;
        }
        // The loop can only remove bytes, so a difference in size means that something was
        // dropped.
        if (kept.size() != value.size())
            m_report.note("control bytes dropped from text values", name + "=\"" + kept + "\"");
        // The class name is needed: a bare writeString would call this override again without end.
        XmlWriter::writeString(name, kept);
    }

private:
    LoadReport& m_report;
};

void writeEdge(engine::XmlWriter& writer, char dir, int32_t x, int32_t y, EdgeType type)
{
    // Open edges are left out to keep the file short. When it is read back, they stay as
    // Maze::init made them.
    if (type == EdgeType::Open)
        return;
    writer.startElement("edge");
    writer.writeChar("dir", dir);
    writer.writePoint("edgeIndex", engine::Point { x, y });
    writer.writeInt("edgeType", edgeTypeNumber(type));
    writer.endElement();
}

void writeMaze(Maze& maze, engine::XmlWriter& writer)
{
    writer.startElement("maze");
    writer.writePoint("gridSize", engine::Point { maze.getWidth(), maze.getHeight() });
    writer.writeInt("cellSize", maze.getCellSize());
    writer.writePoint("gridOffset", maze.getGridOffset());
    // Cells go row by row, the horizontal edge before the vertical, so an unchanged maze gives the
    // same text at each save.
    for (int32_t y = 0; y < maze.getHeight(); ++y) {
        for (int32_t x = 0; x < maze.getWidth(); ++x) {
            const engine::Point cell { x, y };
            writeEdge(writer, 'h', x, y, maze.getHEdge(cell).getType());
            writeEdge(writer, 'v', x, y, maze.getVEdge(cell).getType());
        }
    }
    for (int32_t y = 0; y < maze.getHeight(); ++y) {
        for (int32_t x = 0; x < maze.getWidth(); ++x) {
            const int32_t tile = maze.getFloorTile(engine::Point { x, y });
            if (tile == 0)
                continue;
            writer.startElement("floor");
            writer.writePoint("cell", engine::Point { x, y });
            writer.writeInt("tile", tile);
            writer.endElement();
        }
    }
    writer.endElement();
}

} // namespace

void LevelWriter::write(const Level& level, engine::XmlWriter& writer)
{
    writer.startElement("level");
    writer.writeString("name", level.getName());
    writer.writeString("type", std::string(levelTypeName(level.getType())));
    writer.writeInt("time", level.getTimeLimit());
    // An empty theme or music is not written, and the reader gives a missing one back as empty.
    if (!level.getEditorTheme().empty())
        writer.writeString("editorTheme", level.getEditorTheme());
    if (!level.getMusicOverload().empty())
        writer.writeString("musicOverload", level.getMusicOverload());
    if (Maze* maze = level.getMaze())
        writeMaze(*maze, writer);
    writer.startElement("objectList");
    // Each object writes its own element; it is read back only if a reader is registered under the
    // name it uses.
    for (const engine::Ref<GridObject>& object : level.getObjects())
        object->writeXml(writer);
    writer.endElement();
    writer.startElement("decoList");
    for (const engine::Ref<Deco>& deco : level.getDecos())
        deco->writeXml(writer);
    writer.endElement();
    writer.endElement();
}

// Returns false on any failure and logs the reason if there is an app; the result does not depend
// on the app being there.
bool LevelWriter::save(const Level& level, const std::string& path)
{
    engine::App* app = engine::getApp();
    std::string temporary;
    int openError = 0;
    std::FILE* file = os::createTemporaryFile(path, temporary, openError);
    if (!file) {
        if (app)
            app->log("LevelWriter::save: %s: no temporary file: %s\n", path.c_str(), std::strerror(openError));
        return false;
    }
    LoadReport report("LevelWriter " + path);
    try {
        // Held inside the try block, so this reference is released before the catch block removes
        // the temporary file.
        engine::Ref<engine::XmlWriter> writer = new LevelFileWriter(file, report);
        write(level, *writer);
        report.flush();
        // Buffered output may fail only here, so both results count. The throw sends such a
        // failure through the same cleanup as an exception from write().
        if (writer->flushToDisk() != 0 || writer->close() != 0)
            throw engine::Exception("Unable to write file");
    } catch (const std::exception& error) {
        std::remove(temporary.c_str());
        if (app)
            app->log("LevelWriter::save: %s: %s\n", path.c_str(), error.what());
        return false;
    }
    // Reached only once the whole content is flushed and closed, so an incomplete file is never
    // committed.
    if (const int error = os::commitFile(temporary, path); error != 0) {
        if (app)
            app->log("LevelWriter::save: %s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

} // namespace game
