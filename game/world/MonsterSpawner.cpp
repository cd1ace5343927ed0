/*
 * Turns a level file's spawner element into a grid object with a manifest type and a parameter
 * text, and writes it back. The type is held as a plain engine::Object and cast at each use, so a
 * missing one reads as an empty class, name and picture. Game and editor views share one marker:
 * attaching either replaces it and detaching either drops it.
 */
#include "game/world/MonsterSpawner.h"

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlWriter.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"
#include "game/world/MonsterCatalog.h"
#include "game/world/SpawnerMarker.h"

namespace game {

namespace {

GridObject* createSpawner(Level* owner)
{
    return new MonsterSpawner(owner);
}

// Gives null for a null pointer or an object of another class, so callers test the result. The
// cast must be dynamic because engine::Object is a virtual base.
const MonsterKind* typeOf(const engine::Object* type)
{
    return dynamic_cast<const MonsterKind*>(type);
}

} // namespace

MonsterSpawner::MonsterSpawner(Level* owner)
    : MonsterSource(owner)
{
}

MonsterSpawner::~MonsterSpawner() = default;

const ClassRecord& MonsterSpawner::classRecord()
{
    static const ClassRecord record { "MonsterSpawner", &createSpawner, ObjectKind::MonsterSpawner };
    return record;
}

void MonsterSpawner::readElement(Level& level, const engine::AttributeSet& attributes)
{
    const std::string name = attributes.getString("type", "");
    const MonsterCatalog* manifest = level.getMonsterManifest();
    MonsterKind* type = manifest ? manifest->findType(name) : nullptr;
    // A level without a manifest ends here too. Nothing has been added to the level yet, so a
    // skipped element leaves no trace in it.
    if (!type) {
        engine::getApp()->log("SKIPPING UNKNOWN MONSTER TYPE: %s\n", name.c_str());
        return;
    }
    engine::Ref<MonsterSpawner> spawner = new MonsterSpawner(&level);
    spawner->setMonsterType(type);
    level.addObject(spawner.get());
    spawner->setCell(LevelReader::readCell(attributes));
    spawner->setSpawnParams(attributes.getString("spawnParams", ""));
}

std::string MonsterSpawner::getAiClass() const
{
    const MonsterKind* type = typeOf(m_type.get());
    return type ? type->getAiClass() : std::string();
}

void MonsterSpawner::setMonsterType(engine::Object* type)
{
    m_type = type;
}

void MonsterSpawner::showMarker(
    GameScreen* screen, ScreenLayer layer, float scale, float alpha, bool centrePivot)
{
    const MonsterKind* type = typeOf(m_type.get());
    const Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    const std::string image = type ? type->getEditorImage() : std::string();
    // The pivot is set on the theme's bitmap before the marker is built; only the editor view asks
    // for it.
    if (centrePivot && theme)
        if (engine::Bitmap* bitmap = theme->getImage(image))
            bitmap->setPivotMode(1);
    replaceMarker(m_marker, theme, image, screen, m_owner ? m_owner->getMaze() : nullptr, m_cell, layer, scale,
        alpha);
}

void MonsterSpawner::attachGameView(GameScreen* screen)
{
    // Smaller and fainter than in the editor, and on the debug layer.
    showMarker(screen, ScreenLayer::Debug, 0.8f, 0.4f, false);
}

void MonsterSpawner::attachEditorView(GameScreen* screen)
{
    showMarker(screen, ScreenLayer::Above, 1.0f, 1.0f, true);
}

void MonsterSpawner::detachEditorView()
{
    dropMarker(m_marker);
}

void MonsterSpawner::detachGameView()
{
    dropMarker(m_marker);
}

void MonsterSpawner::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    // Without a marker only the cell changes; showMarker passes m_cell on when a view is attached
    // later.
    if (maze && m_marker)
        m_marker->setPosition(maze->cellToPixel(cell));
}

std::unique_ptr<engine::AttributeSet> MonsterSpawner::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setString("spawnParams", m_spawnParams);
    return params;
}

void MonsterSpawner::readXml(const engine::AttributeSet& attributes)
{
    // An absent attribute keeps the present text. The cell and the type are not read here.
    m_spawnParams = attributes.getString("spawnParams", m_spawnParams);
}

void MonsterSpawner::writeXml(engine::XmlWriter& writer)
{
    const MonsterKind* type = typeOf(m_type.get());
    writer.startElement("monsterSpawner");
    writer.writePoint("cellLoc", m_cell);
    // This is the name readElement looks up in the manifest, so it must match an entry there to
    // load again.
    writer.writeString("type", type ? type->getName() : std::string());
    writer.writeString("spawnParams", m_spawnParams);
    writer.endElement();
}

} // namespace game
