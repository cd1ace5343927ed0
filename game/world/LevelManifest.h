#pragma once
// The ordered script of one game mode: theme sections, levels, story scenes, help screens and bonus levels,
// one entry each, read from an XML file and, from the map screen's edit mode, written back.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/io/XmlHandler.h"
#include "game/world/LoadReport.h"

namespace game {

// The file keeps an entry's kind as its element name.
enum class ManifestEntryType {
    None,
    Theme,
    Level,
    Story,
    HelpScreen,
    Bonus,
};

struct LevelManifestEntry {
    ManifestEntryType type = ManifestEntryType::None;
    std::string path;
    engine::Vec2 mapPos { 320.0f, 240.0f };
    // On a theme entry the section's caption on the map screen; "finalBoss" picks the boss music.
    std::string strParam;
};

// Levels are numbered from 1 in the order of the level entries alone.
class LevelManifest : public engine::XmlElementHandler {
public:
    // How a failed save is shown to the player (text, caption); the game installs its message box.
    using SaveErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;

    LevelManifest();
    ~LevelManifest() override;

    // Empties the entries and reads the file; false when it does not parse (entries read before the error
    // stay) or its root is not "levelManifest" (no entries).
    bool load(const std::string& path);
    // Writes the entries back to the path last loaded; the file is replaced only once it is complete, and
    // keeps its mode (a new one is its owner's to read and write whatever the umask). False
    // when nothing was written: no path, or the file could not be written (reported, the old file stays).
    bool save();
    static void setSaveErrorReporter(SaveErrorReporter reporter);

    const std::string& getPath() const { return m_path; }
    int32_t getEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Entry fields by index; an index outside the entries answers type None and empty texts.
    ManifestEntryType getEntryType(int32_t index) const;
    std::string getEntryPath(int32_t index) const;
    std::string getEntryParam(int32_t index) const;

    int32_t findLevelEntry(int32_t level) const;
    int32_t findThemeEntryForLevel(int32_t level) const;
    // The first and last level numbers of the theme section that holds the level.
    engine::Point getThemeLevelRange(int32_t level) const;
    engine::Vec2 getLevelMapPos(int32_t level) const;
    void setLevelMapPos(int32_t level, float x, float y);

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;
    void endElement(const std::string& name) override;

private:
    const LevelManifestEntry* entryAt(int32_t index) const;
    // Writes into the file, which it closes; throws when it cannot.
    void writeEntries(std::FILE* file) const;

    std::vector<LevelManifestEntry> m_entries;
    std::string m_path;
    // While a file is read: its root element's name and what was dropped.
    std::string m_root;
    int64_t m_depth = 0;
    LoadReport* m_report = nullptr;
};

} // namespace game
