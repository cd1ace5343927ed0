/*
 * Reads a theme file into collections of resources by name and answers lookups from them. load
 * parses the file with a reader that turns each entry into an add call and notes repeated names.
 * Lookups start at the theme asked and climb its parents until one has the name. Fetching a track
 * by name and picking one at random share the last track, kept by the theme that holds the music.
 * Since load drops the parent, setParent must come after it.
 */
#include "game/world/Theme.h"

#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundRegistry.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ParticleSystemDef.h"
#include "game/world/LoadReport.h"

namespace game {

using engine::getApp;

namespace {

// Draws before a pick that keeps repeating the last track gives way to the next track in map order.
constexpr int32_t kMaxMusicDraws = 64;

// Gives the plain pointer behind the map's reference, or null for an absent name, which the
// lookups take as the sign to try the parent. The map stays the holder.
template <typename Map>
auto findEntry(const Map& map, const std::string& name) -> decltype(map.begin()->second.get())
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

class ThemeReader : public engine::XmlDefaultHandler {
public:
    ThemeReader(Theme& theme, LoadReport& report)
        : m_theme(theme)
        , m_report(report)
    {
    }

    // Kind and name together make a repeat, so an image and a sound may share a name. A repeat is
    // only noted here and still goes to the theme, whose image, effect, music and font maps leave
    // an existing name alone.
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        if (isEntry(name) && !m_entries.emplace(name, attributes.getString("name", "")).second) {
            std::string entry = "\"";
            entry.append(attributes.getString("name", "")).push_back('"');
            m_report.note(name + " name given twice; the first entry kept", entry);
        }
        if (name == "theme") {
            m_basePath = attributes.getString("basePath", "");
            m_theme.setBasePath(m_basePath);
        } else if (name == "image") {
            const std::string entry = requireName(attributes, "image");
            // An absent pivot counts as center and gives 1; any other text gives 0.
            const int32_t pivotMode = attributes.getString("pivot", "center") == "center" ? 1 : 0;
            m_theme.addImage(entry, resolve(attributes), pivotMode);
        } else if (name == "particleEffect") {
            m_theme.addParticleEffect(requireName(attributes, "particleEffect"), resolve(attributes));
        } else if (name == "sound") {
            m_theme.addSound(attributes.getString("name", ""), resolve(attributes),
                attributes.getInt("count", 1), attributes.getFloat("vol", 1.0f),
                attributes.getFloat("pitch", 1.0f), attributes.getInt("category", 0));
        } else if (name == "music") {
            m_theme.addMusic(attributes.getString("name", ""), resolve(attributes),
                attributes.getFloat("fadeInTime", 0.1f), attributes.getFloat("fadeOutTime", 0.1f),
                attributes.getFloat("vol", 1.0f));
        } else if (name == "font") {
            m_theme.addFont(attributes.getString("name", ""), resolve(attributes));
        }
    }

private:
    static bool isEntry(const std::string& name)
    {
        return name == "image" || name == "particleEffect" || name == "sound" || name == "music" || name == "font";
    }

    // A nameless image or particle effect throws, whereas sound, music and font entries pass an
    // absent name on as empty text.
    static std::string requireName(const engine::AttributeSet& attributes, const char* kind)
    {
        std::string name = attributes.getString("name", "");
        if (name.empty())
            throw engine::Exception(std::string("No friendly name for theme ") + kind + " entry");
        return name;
    }

    // With basePath "art" and file "hole.png" the path is "art/hole.png". Without a file
    // attribute, fullPath is taken as it stands, with no base path before it.
    std::string resolve(const engine::AttributeSet& attributes) const
    {
        const std::string file = attributes.getString("file", "");
        if (!file.empty())
            return m_basePath + "/" + file;
        return attributes.getString("fullPath", "");
    }

    Theme& m_theme;
    LoadReport& m_report;
    std::string m_basePath;
    // Kind and name of every entry of the file.
    std::set<std::pair<std::string, std::string>> m_entries;
};

} // namespace

Theme::Theme()
    : m_sounds(new engine::SoundRegistry)
{
}

Theme::~Theme() = default;

void Theme::clear()
{
    m_images.clear();
    m_particleEffects.clear();
    m_music.clear();
    // This pointer holds no reference, so it must not outlive the tracks released above.
    m_lastMusic = nullptr;
    m_parent = nullptr;
}

void Theme::load(const std::string& path)
{
    m_lastMusic = nullptr;
    clear();
    engine::App* app = getApp();
    app->purgeImages();
    app->purgeFonts();
    LoadReport report("Theme " + path);
    ThemeReader reader(*this, report);
    try {
        app->parseXmlFile(path, &reader);
    } catch (const std::exception& error) {
        // The report is flushed on this path too, and the cause goes to the log because the
        // exception thrown below does not carry it.
        report.flush();
        app->log("Theme::load: %s: %s\n", path.c_str(), error.what());
        throw engine::Exception("Error parsing theme\n");
    }
    report.flush();
}

// A picture that cannot be had, whether the app throws or returns null, is logged and skipped, so
// the rest of the theme can still load. getImage then looks for the name in the parents.
void Theme::addImage(const std::string& name, const std::string& path, int32_t pivotMode)
{
    engine::App* app = getApp();
    engine::Bitmap* image = nullptr;
    try {
        image = app->getImage(path);
    } catch (const std::exception&) {
        image = nullptr;
    }
    if (!image) {
        app->log("WARNING: Theme unable to load image %s\n", path.c_str());
        return;
    }
    image->setPivotMode(pivotMode);
    m_images.emplace(name, image);
}

void Theme::addParticleEffect(const std::string& name, const std::string& path)
{
    engine::App* app = getApp();
    engine::ParticleDefHandler handler;
    engine::Ref<engine::ParticleSystemDef> definition;
    try {
        app->parseXmlFile(path, &handler);
        definition = handler.getDefinition();
    } catch (const std::exception&) {
        definition = nullptr;
    }
    // The definition is filed only once its images have loaded; a name skipped here can still come
    // from a parent.
    if (!definition || !definition->loadImages()) {
        app->log("WARNING: Theme unable to load effect %s\n", path.c_str());
        return;
    }
    m_particleEffects.emplace(name, definition);
}

bool Theme::addSound(const std::string& name, const std::string& path, int32_t count, float volume,
    float pitch, int32_t category)
{
    return m_sounds->loadSound(name, path, count, volume, pitch, category);
}

// Each name gets a track object of its own, even when two names share a path, which lets
// pickRandomMusic tell tracks apart by address.
void Theme::addMusic(
    const std::string& name, const std::string& path, float fadeInTime, float fadeOutTime, float volume)
{
    // The track is made only for a new name: the first entry of a name stays, and nothing is left unheld.
    auto [entry, added] = m_music.try_emplace(name);
    if (added)
        entry->second = new engine::MusicTrack(path, fadeInTime, fadeOutTime, volume);
}

bool Theme::addFont(const std::string& name, const std::string& path)
{
    engine::Font* font = nullptr;
    try {
        font = getApp()->getFont(path);
    } catch (const std::exception&) {
        font = nullptr;
    }
    if (!font)
        return false;
    m_fonts.emplace(name, font);
    return true;
}

void Theme::setParent(Theme* parent)
{
    m_parent = parent;
}

// depth is 0 for this theme and 16 at its sixteenth parent, so at most 17 themes are searched. If
// two themes are each other's parent, the search for a missing name goes round until depth is 17
// and then answers null.
engine::Bitmap* Theme::getImage(const std::string& name) const
{
    int32_t depth = 0;
    for (const Theme* theme = this; theme && depth <= kMaxParentDepth;
         theme = theme->m_parent.get(), ++depth) {
        if (engine::Bitmap* image = findEntry(theme->m_images, name))
            return image;
    }
    return nullptr;
}

engine::ParticleSystemDef* Theme::getParticleEffectDef(const std::string& name) const
{
    int32_t depth = 0;
    for (const Theme* theme = this; theme && depth <= kMaxParentDepth;
         theme = theme->m_parent.get(), ++depth) {
        if (engine::ParticleSystemDef* definition = findEntry(theme->m_particleEffects, name))
            return definition;
    }
    return nullptr;
}

// Collects the definitions reachable from each theme, then sums their pools. The set of
// definitions is shared by all the themes, so an effect from a common parent counts once. The set
// of names starts afresh for each theme: if one theme replaces its parent's "spark" and another
// theme with the same parent does not, both versions count. Null themes add nothing.
size_t Theme::effectParticles(std::initializer_list<const Theme*> themes)
{
    std::set<const engine::ParticleSystemDef*> effects;
    for (const Theme* first : themes) {
        // A name the theme gives hides the same name further up its own parents.
        std::set<std::string> named;
        int32_t depth = 0;
        for (const Theme* theme = first; theme && depth <= kMaxParentDepth;
             theme = theme->m_parent.get(), ++depth)
            for (const auto& [name, definition] : theme->m_particleEffects)
                if (named.insert(name).second)
                    effects.insert(definition.get());
    }
    size_t particles = 0;
    for (const engine::ParticleSystemDef* definition : effects)
        particles += engine::ParticleSystem::poolParticles(*definition);
    return particles;
}

engine::Font* Theme::getFont(const std::string& name) const
{
    int32_t depth = 0;
    for (const Theme* theme = this; theme && depth <= kMaxParentDepth;
         theme = theme->m_parent.get(), ++depth) {
        if (engine::Font* font = findEntry(theme->m_fonts, name))
            return font;
    }
    return nullptr;
}

engine::SoundHandle* Theme::getSound(const std::string& name) const
{
    int32_t depth = 0;
    for (const Theme* theme = this; theme && depth <= kMaxParentDepth;
         theme = theme->m_parent.get(), ++depth) {
        // The first theme with a pool of this name answers, whatever the pool has to give; its
        // parents are not tried then.
        if (theme->m_sounds->findPool(name))
            return theme->m_sounds->getFreeHandle(name);
    }
    return nullptr;
}

engine::MusicTrack* Theme::getMusic(const std::string& name)
{
    int32_t depth = 0;
    for (Theme* theme = this; theme && depth <= kMaxParentDepth; theme = theme->m_parent.get(), ++depth) {
        if (engine::MusicTrack* track = findEntry(theme->m_music, name)) {
            // Noted on the theme that holds the track, where pickRandomMusic reads it, so with two
            // or more tracks the next random pick avoids this one.
            theme->m_lastMusic = track;
            return track;
        }
    }
    return nullptr;
}

engine::ParticleSystem* Theme::createParticleEffect(const std::string& name) const
{
    engine::ParticleSystemDef* definition = getParticleEffectDef(name);
    if (!definition)
        return nullptr;
    auto* system = new engine::ParticleSystem;
    if (!system->setDefinition(*definition)) {
        // No reference holds the system yet, so it has to be deleted by hand.
        delete system;
        return nullptr;
    }
    return system;
}

void Theme::playSound(const std::string& name, float volume, float pitch)
{
    int32_t depth = 0;
    for (Theme* theme = this; theme && depth <= kMaxParentDepth; theme = theme->m_parent.get(), ++depth) {
        // Here the result of play decides, not the presence of a pool: a theme that does not play
        // the sound passes the name on to its parent.
        if (theme->m_sounds->play(name, volume, pitch))
            return;
    }
}

engine::MusicTrack* Theme::pickRandomMusic()
{
    Theme* holder = this;
    // Climbs past themes without music. depth grows before each climb, so the sixteenth parent is
    // still looked at and a further one is not.
    for (int32_t depth = 0; holder && holder->m_music.empty(); holder = holder->m_parent.get()) {
        if (++depth > kMaxParentDepth)
            return nullptr;
    }
    if (!holder)
        return nullptr;
    std::vector<engine::MusicTrack*> tracks;
    std::vector<const std::string*> names;
    for (const auto& [name, track] : holder->m_music) {
        tracks.push_back(track.get());
        names.push_back(&name);
    }
    const int32_t count = static_cast<int32_t>(tracks.size());
    int32_t pick = 0;
    if (count >= 2) {
        int32_t draws = 0;
        // Draws until the track differs from the last one, up to 64 times. If it is still the
        // same, the next index is taken: with three tracks and the last one at index 2, (2 + 1) %
        // 3 gives 0.
        do {
            pick = engine::randomInt(0, count - 1);
            getApp()->log("randomClip: %d (%s)\n", pick, names[static_cast<size_t>(pick)]->c_str());
        } while (tracks[static_cast<size_t>(pick)] == holder->m_lastMusic && ++draws < kMaxMusicDraws);
        if (tracks[static_cast<size_t>(pick)] == holder->m_lastMusic)
            pick = (pick + 1) % count;
    }
    holder->m_lastMusic = tracks[static_cast<size_t>(pick)];
    return holder->m_lastMusic;
}

} // namespace game
