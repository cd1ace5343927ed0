/*
 * Keeps the contents of one level and fills them from a level file. loadFromFile empties the
 * objects, decos and floor tiles, then lets a LevelReader work on this level while the XML is
 * parsed, and reports failure through one reporter shared by all levels. Objects and decos are
 * held by counted references, and an object's views are detached before its entry is dropped.
 */
#include "game/world/Level.h"

#include <algorithm>
#include <exception>

#include "engine/core/App.h"
#include "engine/io/XmlHandler.h"
#include "game/world/LevelReader.h"

namespace game {

namespace {

// A function-local static exists from its first use, so a reporter can be installed at any time;
// until then it is an empty function.
Level::LoadErrorReporter& loadErrorReporter()
{
    static Level::LoadErrorReporter reporter;
    return reporter;
}

// The level does not record which view an object has, so both are detached. LetterPickup sends
// both calls to the same method, so a detach has to bear being run twice.
void detach(GridObject& object)
{
    object.detachEditorView();
    object.detachGameView();
}

} // namespace

Level::Level() = default;

Level::~Level() = default;

void Level::setTheme(Theme* theme)
{
    m_theme = theme;
}

void Level::setCreatureTheme(Theme* theme)
{
    m_creatureTheme = theme;
}

void Level::setMonsterManifest(MonsterCatalog* manifest)
{
    m_monsterManifest = manifest;
}

void Level::addObject(GridObject* object)
{
    // There is no check for duplicates: an object added twice has two entries, and removeObject
    // erases both.
    m_objects.emplace_back(object);
}

void Level::removeObject(GridObject* object)
{
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->get() == object) {
            detach(**it);
            it = m_objects.erase(it);
        } else {
            ++it;
        }
    }
    // The player spawner is held apart from the list, so its reference has to be dropped here too.
    if (object && m_player.get() == object)
        m_player = nullptr;
}

void Level::clearObjects()
{
    m_player = nullptr;
    while (!m_objects.empty()) {
        // Holds the object until the end of this turn, so it outlives both its detach and the
        // erasing of its entry.
        const engine::Ref<GridObject> first = m_objects.front();
        detach(*first);
        m_objects.erase(m_objects.begin());
    }
    if (m_maze)
        m_maze->resetCells();
}

void Level::removeAllDecos()
{
    // The list is taken out first, so each removeDeco finds an empty list to erase from (one pass however
    // many decos there are) and one that leaves its entry in place cannot keep the removal going.
    std::vector<engine::Ref<Deco>> decos;
    decos.swap(m_decos);
    for (const engine::Ref<Deco>& deco : decos)
        removeDeco(deco.get());
    if (!m_decos.empty()) {
        engine::getApp()->log("Level::removeAllDecos: %d decos added while removing were dropped\n",
            static_cast<int32_t>(m_decos.size()));
        m_decos.clear();
    }
}

bool Level::loadFromFile(const std::string& path)
{
    // Clearing comes before parsing, so a file that fails to load does not leave the old level's
    // objects, decos or floor behind.
    clearObjects();
    removeAllDecos();
    if (m_maze) {
        for (int32_t y = 0; y < m_maze->getHeight(); ++y) {
            for (int32_t x = 0; x < m_maze->getWidth(); ++x)
                m_maze->setFloorTile(engine::Point { x, y }, 0);
        }
    }
    engine::App* app = engine::getApp();
    engine::Ref<engine::XmlHandlerStack> stack = new engine::XmlHandlerStack;
    const engine::Ref<LevelReader> reader = new LevelReader(*this, *stack, path);
    stack->push(reader.get());
    try {
        // An absolute path names a file of the user's own (the editor's levels), never one of the archive.
        if (!path.empty() && path[0] == '/')
            app->parseDiskXmlFile(path, stack.get());
        else
            app->parseXmlFile(path, stack.get());
    } catch (const std::exception& error) {
        reader->finish();
        app->log("Level::loadFromFile: %s: %s\n", path.c_str(), error.what());
        reportLoadFailure();
        return false;
    }
    reader->finish();
    // A file can parse without an error and still be no level. An empty root name means no element
    // was read at all.
    if (reader->rootName() != reader->elementName()) {
        if (reader->rootName().empty())
            app->log("Level::loadFromFile: %s: no such file, or nothing in it\n", path.c_str());
        else
            app->log("Level::loadFromFile: %s: the root element <%s> is no level; nothing read\n", path.c_str(),
                reader->rootName().c_str());
        reportLoadFailure();
        return false;
    }
    return true;
}

void Level::reportLoadFailure()
{
    // Calling an empty std::function throws, hence the test.
    if (loadErrorReporter())
        loadErrorReporter()("Failed to load level", "Error");
}

void Level::setPlayer(GridObject* spawner)
{
    // If the new spawner is already the player, removeObject could release its last references;
    // this one keeps it alive until it is stored again. Passing null just removes the old spawner.
    const engine::Ref<GridObject> keep = spawner;
    if (m_player)
        removeObject(m_player.get());
    m_player = spawner;
}

void Level::setLoadErrorReporter(LoadErrorReporter reporter)
{
    loadErrorReporter() = std::move(reporter);
}

void Level::appendDeco(Deco* deco)
{
    m_decos.emplace_back(deco);
}

void Level::eraseDeco(Deco* deco)
{
    // Entries that do not match keep their order, and a deco that is not in the list changes
    // nothing.
    m_decos.erase(std::remove_if(m_decos.begin(), m_decos.end(),
                      [deco](const engine::Ref<Deco>& held) { return held.get() == deco; }),
        m_decos.end());
}

} // namespace game
