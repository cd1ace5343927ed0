/*
 * Puts a caged follower's cell into a level, marks it with an image and writes it back as XML.
 * Reading gives the new spawner its colour and type, adds it to the level and then sets its cell.
 * The game and editor views share one m_marker but use different images and layers, so attaching
 * one view takes over the other's marker, and either detach drops it.
 */
#include "game/world/CageSpawner.h"

#include "engine/core/StringUtils.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlWriter.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"
#include "game/world/SpawnerMarker.h"

namespace game {

namespace {

GridObject* createSpawner(Level* owner)
{
    return new CageSpawner(owner);
}

} // namespace

CageSpawner::CageSpawner(Level* owner)
    : GridObject(owner)
{
}

CageSpawner::~CageSpawner() = default;

const ClassRecord& CageSpawner::classRecord()
{
    static const ClassRecord record { "CageSpawner", &createSpawner, ObjectKind::CageSpawner };
    return record;
}

void CageSpawner::readElement(Level& level, const engine::AttributeSet& attributes)
{
    // Missing attributes give the colour "none" and type 0, the ordinary cage.
    const FollowerColor color = colorFromName(attributes.getString("color", "none"));
    engine::Ref<CageSpawner> spawner = new CageSpawner(&level);
    spawner->setColorAndType(color, static_cast<CageType>(attributes.getInt("type", 0)));
    level.addObject(spawner.get());
    spawner->setCell(LevelReader::readCell(attributes));
}

void CageSpawner::setColorAndType(FollowerColor color, CageType type)
{
    m_color = color;
    m_type = type;
}

void CageSpawner::attachGameView(GameScreen* screen)
{
    replaceMarker(m_marker, m_owner ? m_owner->getCreatureTheme() : nullptr,
        std::string("cage") + colorName(m_color), screen, m_owner ? m_owner->getMaze() : nullptr, m_cell,
        ScreenLayer::Debug, 0.75f, 0.4f);
    GridObject::attachGameView(screen);
}

void CageSpawner::attachEditorView(GameScreen* screen)
{
    // An extra-life cage keeps this picture; the other two types replace it, and only the ordinary
    // one puts its colour into the image name.
    std::string image = "DeradSouth0";
    if (m_type == CageType::Ordinary)
        image = engine::formatChecked("trapped%s0", { colorName(m_color) });
    else if (m_type == CageType::Bomb)
        image = "wimbitBomb";
    replaceMarker(m_marker, m_owner ? m_owner->getCreatureTheme() : nullptr, image, screen,
        m_owner ? m_owner->getMaze() : nullptr, m_cell, ScreenLayer::Floor, 1.0f, 1.0f);
    GridObject::attachEditorView(screen);
}

void CageSpawner::detachEditorView()
{
    dropMarker(m_marker);
}

void CageSpawner::detachGameView()
{
    dropMarker(m_marker);
}

void CageSpawner::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    // The marker exists only while a view is attached. Without one the cell is just stored, and
    // the attach methods place the marker from m_cell later.
    if (maze && m_marker)
        m_marker->setPosition(maze->cellToPixel(cell));
}

void CageSpawner::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("cageSpawner");
    writer.writePoint("cellLoc", m_cell);
    writer.writeInt("type", static_cast<int32_t>(m_type));
    writer.writeString("color", colorName(m_color));
    writer.endElement();
}



} // namespace game
