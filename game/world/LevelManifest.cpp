/*
 * Reads a game mode's script from XML into an ordered list of entries, answers questions about it
 * by level number, and writes it back. The parser calls startElement and endElement during load,
 * and these keep the nesting depth and append one entry for each known child of the root. Level
 * numbers are not stored: the lookups count level entries from the front, so inserting a level
 * shifts the numbers of those after it. save uses the path given to the last load and goes through
 * a temporary file.
 */
#include "game/world/LevelManifest.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFailure.h"
#include "engine/io/XmlWriter.h"
#include "engine/os/AtomicFile.h"

namespace game {

using engine::Point;
using engine::Vec2;

namespace {

constexpr const char* kSaveErrorText = "Unable to open file - not saved";
constexpr const char* kSaveErrorCaption = "Error";
// A pin this far off the 640 by 480 map is no level's.
constexpr float kMaxMapOffset = 2048.0f;

LevelManifest::SaveErrorReporter& saveErrorReporter()
{
    static LevelManifest::SaveErrorReporter reporter;
    return reporter;
}

// The file is replaced by renaming a complete copy over it, which would also replace a file that may not
// be written; such a file is refused as an open for writing would refuse it.
void requireWritable(const std::string& path)
{
    errno = 0;
    // This mode opens an existing file for writing without emptying it and never creates one, so
    // the check leaves the disk as it was.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file) {
        std::fclose(file);
        return;
    }
    // A missing file is fine, since the save will create it. Every other failure stops the save
    // before a temporary file is made.
    if (errno != ENOENT)
        throw engine::Exception("Unable to open file");
}

} // namespace

LevelManifest::LevelManifest()
    : XmlElementHandler("levelManifest", this)
{
}

LevelManifest::~LevelManifest() = default;

bool LevelManifest::load(const std::string& path)
{
    m_entries.clear();
    // Stored before parsing, so the path is the target of a later save even if this load fails.
    m_path = path;
    m_root.clear();
    // A parse that broke off inside an element leaves the depth above zero, so it is reset for
    // each load.
    m_depth = 0;
    LoadReport report("LevelManifest " + path);
    // The report lives on this stack frame. The pointer is cleared again after parsing, which the
    // catch makes sure is reached when the parser throws a standard exception.
    m_report = &report;
    bool parsed = true;
    try {
        engine::getApp()->parseXmlFile(path, this);
    } catch (const std::exception& error) {
        engine::getApp()->log(
            "LevelManifest::load: %s: %s\n", path.c_str(), engine::readFailureText(error).c_str());
        parsed = false;
    }
    m_report = nullptr;
    report.flush();
    // A root name left empty by a parse that read nothing fails this test too.
    if (parsed && m_root != elementName()) {
        engine::getApp()->log("LevelManifest::load: %s: the root element <%s> is no level manifest; nothing read\n",
            path.c_str(), m_root.c_str());
        return false;
    }
    return parsed;
}

void LevelManifest::endElement(const std::string&)
{
    // Undoes the increment of startElement, which counts ignored elements too; otherwise later
    // entries would seem to sit at the wrong depth.
    --m_depth;
}

void LevelManifest::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    // Counted before any of the early returns below, so that it stays in step with endElement. The
    // root is at depth 1, an entry at 2 and anything inside an entry at 3 or more.
    ++m_depth;
    if (m_root.empty()) {
        m_root = name;
        return;
    }
    // Under a foreign root nothing is read; load rejects the file once parsing is over.
    if (m_root != elementName())
        return;
    if (m_report)
        m_report->noteRepeats(name, attributes);
    // Entries are the root's children; what is inside an entry is none of the script.
    if (m_depth != 2) {
        if (m_report)
            m_report->note("nested element ignored", "<" + name + ">");
        return;
    }
    LevelManifestEntry entry;
    if (name == "theme") {
        entry.type = ManifestEntryType::Theme;
    } else if (name == "story") {
        entry.type = ManifestEntryType::Story;
    } else if (name == "level") {
        entry.type = ManifestEntryType::Level;
        // The entry's default is passed as the fallback, so a level without mapPos gets (320, 240)
        // and passes the tests below with no note.
        const Vec2 mapPos = attributes.getVec2("mapPos", entry.mapPos);
        const bool finite = std::isfinite(mapPos.x) && std::isfinite(mapPos.y);
        // The limit is inclusive and holds for each axis by itself: (2048, -2048) is taken, while
        // (3000, 100) is noted and leaves the default in place.
        if (finite && std::fabs(mapPos.x) <= kMaxMapOffset && std::fabs(mapPos.y) <= kMaxMapOffset)
            entry.mapPos = mapPos;
        else if (m_report)
            m_report->note(finite ? "mapPos off the map read as (320,240)" : "mapPos that is no number read as (320,240)",
                attributes.getString("mapPos", ""));
    } else if (name == "bonus") {
        entry.type = ManifestEntryType::Bonus;
    } else if (name == "helpScreen") {
        entry.type = ManifestEntryType::HelpScreen;
    } else {
        // Unknown elements return before the push and so take up no index. A levelManifest element
        // inside the root is dropped without a note.
        if (m_report && name != elementName())
            m_report->note("unknown element ignored", "<" + name + ">");
        return;
    }
    entry.path = attributes.getString("path", "");
    entry.strParam = attributes.getString("strParam", "");
    m_entries.push_back(std::move(entry));
}

void LevelManifest::writeEntries(std::FILE* file) const
{
    engine::XmlWriter writer(file);
    writer.startElement("levelManifest");
    for (const LevelManifestEntry& entry : m_entries) {
        switch (entry.type) {
        case ManifestEntryType::Theme:
            writer.startElement("theme");
            writer.writeString("path", entry.path);
            writer.writeString("strParam", entry.strParam);
            break;
        case ManifestEntryType::Level:
            writer.startElement("level");
            writer.writeString("path", entry.path);
            writer.writeVec2("mapPos", entry.mapPos);
            break;
        case ManifestEntryType::Story:
            writer.startElement("story");
            writer.writeString("path", entry.path);
            break;
        case ManifestEntryType::HelpScreen:
            writer.startElement("helpScreen");
            writer.writeString("path", entry.path);
            break;
        case ManifestEntryType::Bonus:
            writer.startElement("bonus");
            writer.writeString("path", entry.path);
            break;
        case ManifestEntryType::None:
            // Continues the loop over the entries, not the switch: no element was started, so the
            // endElement below must be skipped.
            continue;
        }
        // The game reads strParam back from every kind of entry (a story's "finalBoss"), so none drops it.
        if (entry.type != ManifestEntryType::Theme && !entry.strParam.empty())
            writer.writeString("strParam", entry.strParam);
        writer.endElement();
    }
    writer.endElement();
    // Buffered data may fail to reach the disk only at this point, so both results are checked
    // before save lets the copy replace the old file.
    if (writer.flushToDisk() != 0 || writer.close() != 0)
        throw engine::Exception("Unable to write file");
}

bool LevelManifest::save()
{
    if (m_path.empty())
        return false;
    const std::string target = engine::toForwardSlashes(m_path);
    std::string temporary;
    try {
        requireWritable(target);
        int error = 0;
        std::FILE* file = os::createTemporaryFile(target, temporary, error);
        if (!file)
            throw engine::Exception("Unable to open file");
        writeEntries(file);
        // A failed commit has removed the temporary file already.
        if (os::commitFile(std::exchange(temporary, std::string()), target) != 0)
            throw engine::Exception("Unable to replace file");
    } catch (const std::exception& error) {
        if (!temporary.empty())
            std::remove(temporary.c_str());
        engine::getApp()->log("LevelManifest::save: %s: %s\n", m_path.c_str(), error.what());
        if (saveErrorReporter())
            saveErrorReporter()(kSaveErrorText, kSaveErrorCaption);
        return false;
    }
    return true;
}

void LevelManifest::setSaveErrorReporter(SaveErrorReporter reporter)
{
    saveErrorReporter() = std::move(reporter);
}

const LevelManifestEntry* LevelManifest::entryAt(int32_t index) const
{
    if (index < 0 || index >= getEntryCount())
        return nullptr;
    // The pointer leads into the vector and holds only until the entries change, as they do on the
    // next load.
    return &m_entries[static_cast<size_t>(index)];
}

ManifestEntryType LevelManifest::getEntryType(int32_t index) const
{
    const LevelManifestEntry* entry = entryAt(index);
    return entry ? entry->type : ManifestEntryType::None;
}

std::string LevelManifest::getEntryPath(int32_t index) const
{
    const LevelManifestEntry* entry = entryAt(index);
    return entry ? entry->path : std::string();
}

std::string LevelManifest::getEntryParam(int32_t index) const
{
    const LevelManifestEntry* entry = entryAt(index);
    return entry ? entry->strParam : std::string();
}

// Turns a level number into an entry index. With the entries theme, level, story, level, number 2
// gives index 3; a number above the count of levels gives -1.
int32_t LevelManifest::findLevelEntry(int32_t level) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < getEntryCount(); ++i) {
        if (m_entries[static_cast<size_t>(i)].type == ManifestEntryType::Level)
            ++count;
        // Tested after every entry, not just levels, so number 0 gives index 0 when the first
        // entry is no level. Callers that want a real level have to allow for that.
        if (count == level)
            return i;
    }
    return -1;
}

int32_t LevelManifest::findThemeEntryForLevel(int32_t level) const
{
    const int32_t index = findLevelEntry(level);
    // Walks back from the level to the nearest theme before it. For an unknown level the index is
    // -1, the loop does not run and the answer is -1 as well.
    for (int32_t i = index - 1; i >= 0; --i) {
        if (m_entries[static_cast<size_t>(i)].type == ManifestEntryType::Theme)
            return i;
    }
    return -1;
}

// One pass that remembers where the current section began and stops at the first theme after the
// level was found. With theme, level, level, theme, level, number 1 gives (1, 2) and number 3
// gives (3, 3).
Point LevelManifest::getThemeLevelRange(int32_t level) const
{
    int32_t first = 0;
    int32_t last = -1;
    int32_t count = 0;
    bool found = false;
    for (const LevelManifestEntry& entry : m_entries) {
        if (entry.type == ManifestEntryType::Theme) {
            if (found) {
                last = count;
                break;
            }
            // The level has not come up yet, so the section just passed was not its own; the new
            // one starts with the next level number.
            first = count + 1;
        } else if (entry.type == ManifestEntryType::Level) {
            ++count;
            last = count;
        }
        if (count == level) {
            last = count;
            found = true;
        }
    }
    return { first, last };
}

Vec2 LevelManifest::getLevelMapPos(int32_t level) const
{
    const int32_t index = findLevelEntry(level);
    // Index 0 is turned away together with -1, because number 0 can produce it. The answer (0, 0)
    // differs from the (320, 240) of a level that has no mapPos.
    if (index <= 0)
        return { 0.0f, 0.0f };
    return m_entries[static_cast<size_t>(index)].mapPos;
}

void LevelManifest::setLevelMapPos(int32_t level, float x, float y)
{
    const int32_t index = findLevelEntry(level);
    if (index < 1)
        return;
    // Changes the entry in memory only; the file keeps the old position until save is called.
    m_entries[static_cast<size_t>(index)].mapPos.set(x, y);
}

} // namespace game
