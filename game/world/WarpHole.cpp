/*
 * Keeps a warp hole's cell, partner, view and XML form in step. readElement makes a hole, adds it
 * to the level, reads its attributes and then sets its cell. setLevel finds the partner by id, so
 * the ids of both holes must be read before the search. setCell moves the view, the shape and the
 * maze flag together. Game and editor views are built on the same container, to which the editor
 * adds a label with the id and direction.
 */
#include "game/world/WarpHole.h"

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"

namespace game {

namespace {

GridObject* createHole(Level* owner)
{
    return new WarpHole(owner);
}

} // namespace

WarpHole::WarpHole(Level* owner)
    : GridObject(owner)
{
    m_shape = new CircleShape(4.0f);
}

WarpHole::~WarpHole() = default;

const ClassRecord& WarpHole::classRecord()
{
    static const ClassRecord record { "WarpHole", &createHole, ObjectKind::WarpHole };
    return record;
}

void WarpHole::readElement(Level& level, const engine::AttributeSet& attributes)
{
    engine::Ref<WarpHole> hole = new WarpHole(&level);
    const engine::Point cell = LevelReader::readCell(attributes);
    level.addObject(hole.get());
    hole->readXml(attributes);
    hole->setCell(cell);
}

void WarpHole::setLevel(Level* level)
{
    GridObject::setLevel(level);
    // The cast goes sideways from Level to the list interface. A level that does not implement it,
    // or a null level, counts as having no partner, and the hole is marked dead.
    auto* holes = dynamic_cast<WarpHoleList*>(level);
    m_partner = holes ? holes->findWarpPartner(*this) : nullptr;
    if (!m_partner) {
        engine::getApp()->log("Error: WarpHole found w/ no match - deleting\n");
        setDead();
    }
}

void WarpHole::setCell(const engine::Point& cell)
{
    Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    // Must run before the base call changes m_cell, and only for a flag this hole has set. Moving
    // from (2, 3) to (5, 3) clears the flag at (2, 3) here and sets it at (5, 3) below.
    if (maze && m_cellFlagged)
        maze->clearCellFlag(m_cell, kWarpCellFlag);
    GridObject::setCell(cell);
    if (!maze)
        return;
    const engine::Vec2 centre = maze->cellToPixel(cell);
    if (m_view)
        m_view->setPosition(centre);
    m_shape->setPosition(centre);
    maze->setCellFlag(cell, kWarpCellFlag);
    m_cellFlagged = true;
}

void WarpHole::buildView(GameScreen*)
{
    // Through detachGameView this also drops a game view, so either kind of view can replace the
    // other.
    detachEditorView();
    m_view = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    if (engine::Bitmap* image = theme ? theme->getImage("warpHoleBase") : nullptr)
        m_view->addChild(new engine::Image(image));
    // setCell moves only a view that exists, so a new one takes its place from the cell here.
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        m_view->setPosition(maze->cellToPixel(m_cell));
}

void WarpHole::attachGameView(GameScreen* screen)
{
    buildView(screen);
    if (screen)
        screen->addToLayer(ScreenLayer::Floor, m_view.get());
    GridObject::attachGameView(screen);
}

void WarpHole::attachEditorView(GameScreen* screen)
{
    buildView(screen);
    m_editorText = new engine::TextItem();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    if (engine::Font* font = theme ? theme->getFont("editorFont") : nullptr)
        m_editorText->setFont(font);
    m_editorText->setXAlign(1);
    m_editorText->setYAlign(1);
    refreshEditorText();
    m_view->addChild(m_editorText.get());
    if (screen)
        screen->addToLayer(ScreenLayer::Floor, m_view.get());
    GridObject::attachEditorView(screen);
}

void WarpHole::detachEditorView()
{
    detachGameView();
    m_editorText.reset();
}

void WarpHole::detachGameView()
{
    if (m_view) {
        m_view->setOwnFlags(engine::Component::Delete);
        m_view.reset();
    }
}

// Uses the same names as readXml; the cell is not included, as it is set through setCell.
std::unique_ptr<engine::AttributeSet> WarpHole::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setInt("id", m_id);
    params->setInt("emergeDir", directionNumber(m_emergeDir));
    return params;
}

// The current values serve as defaults, so a set with only an id leaves the direction alone. The
// partner is not looked up again here.
void WarpHole::readXml(const engine::AttributeSet& attributes)
{
    m_id = attributes.getInt("id", m_id);
    m_emergeDir = LevelReader::readDirection(attributes, "emergeDir", m_emergeDir);
    refreshEditorText();
}

void WarpHole::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("warpHole");
    writer.writePoint("cellLoc", m_cell);
    writer.writeInt("id", m_id);
    writer.writeInt("emergeDir", directionNumber(m_emergeDir));
    writer.endElement();
}

void WarpHole::refreshEditorText()
{
    if (m_editorText)
        m_editorText->setText(engine::formatChecked("id:%d\\n(%s)", { m_id, directionName(m_emergeDir) }));
}

} // namespace game
