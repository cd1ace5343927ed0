/*
 * Puts a coloured home on a maze cell, builds its picture tree and carries its settings to and
 * from the level file. Both attach calls go through buildView, which tears down the standing view
 * before it makes a new one. Moving the home, switching it active and reading its count also work
 * with no view, because each checks for the parts it touches. The colour is looked up only while
 * pictures are built or the element is written, so it has to be set before a view is attached.
 */
#include "game/world/WimbitHome.h"

#include "engine/io/AttributeSet.h"
#include "engine/io/XmlWriter.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/LevelReader.h"
#include "game/world/Theme.h"

namespace game {

namespace {

GridObject* createHome(Level* owner)
{
    return new WimbitHome(owner);
}

} // namespace

WimbitHome::WimbitHome(Level* owner)
    : Home(owner)
{
    m_shape = new BoxShape(kSide);
}

WimbitHome::~WimbitHome()
{
    // A home can go while its view still stands. If the view was detached earlier, this call
    // returns at once.
    detachView();
}

const ClassRecord& WimbitHome::classRecord()
{
    static const ClassRecord record { "WimbitHome", &createHome, ObjectKind::Home };
    return record;
}

void WimbitHome::readElement(Level& level, const engine::AttributeSet& attributes)
{
    const FollowerColor color = colorFromName(attributes.getString("color", "none"));
    // The local reference holds the home until its cell is set, whatever addObject does with the
    // pointer.
    engine::Ref<WimbitHome> home = new WimbitHome(&level);
    home->setColor(color);
    home->setMinCount(attributes.getInt("minCount", 0));
    const engine::Point cell = LevelReader::readCell(attributes);
    level.addObject(home.get());
    home->setCell(cell);
}

void WimbitHome::setActive(bool active)
{
    m_active = active;
    // The active picture exists only in a game view. In the editor the selector has no child 1 to
    // select, so just the flag changes.
    if (m_selector && m_activeImage)
        m_selector->select(active ? 1 : 0, 0.0f, true);
}

void WimbitHome::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    // Without a maze the cell is still stored, but there is no pixel position to give the picture
    // or the shape.
    Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (!maze)
        return;
    const engine::Vec2 centre = maze->cellToPixel(cell);
    if (m_root)
        m_root->setPosition(centre);
    // The shape moves even when no view is built, so it does not depend on the pictures.
    m_shape->setPosition(centre);
    maze->setCellFlag(cell, kNoSpawnFlag);
}

void WimbitHome::buildView(GameScreen* screen, bool editor)
{
    // Set before buildCountText runs, because refreshCountText reads it to decide whether a zero
    // is shown.
    m_editorView = editor;
    detachView();
    Theme* theme = m_owner ? m_owner->getCreatureTheme() : nullptr;
    m_root = new engine::Container();
    m_selector = new engine::Selector();
    m_root->addChild(m_selector.get());
    m_baseImage = new engine::Image(theme ? theme->getImage(std::string("home") + colorName(m_color)) : nullptr);
    // The order of adding fixes the selector's indexes: the base picture is 0 and the active
    // container, added next, is 1, as setActive expects.
    m_selector->addChild(m_baseImage.get());
    if (!editor) {
        m_activeContainer = new engine::Container();
        m_selector->addChild(m_activeContainer.get());
    }
    m_selector->setPositionXY(0.0f, 4.0f);
    if (!editor) {
        m_activeImage
            = new engine::Image(theme ? theme->getImage(std::string("homeActive") + colorName(m_color)) : nullptr);
        m_activeContainer->addChild(m_activeImage.get());
    }
    m_selector->select(0, 0.0f, true);
    buildCountText();
    // setCell may have run before there was a root to move, so the position is taken again from
    // the stored cell.
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        m_root->setPosition(maze->cellToPixel(m_cell));
    if (screen)
        screen->addToLayer(ScreenLayer::Floor, m_root.get());
}

void WimbitHome::attachGameView(GameScreen* screen)
{
    buildView(screen, false);
    GridObject::attachGameView(screen);
}

void WimbitHome::attachEditorView(GameScreen* screen)
{
    buildView(screen, true);
    GridObject::attachEditorView(screen);
}

void WimbitHome::buildCountText()
{
    if (m_countText && m_countText->getParent())
        m_countText->getParent()->removeChild(m_countText.get());
    m_countText = new engine::TextItem();
    m_root->addChild(m_countText.get());
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    if (engine::Font* font = theme ? theme->getFont("splatFont") : nullptr)
        m_countText->setFont(font);
    m_countText->setXAlign(1);
    m_countText->setPositionXY(0.0f, 14.0f);
    m_countText->setYAlign(1);
    refreshCountText();
}

void WimbitHome::refreshCountText()
{
    if (!m_countText)
        return;
    // A count of 0 is blank in play but shows as a number in the editor, where it has to be
    // visible to be edited; a count of 3 shows in both.
    if (m_minCount != 0 || m_editorView)
        m_countText->setNumber(m_minCount, "");
    else
        m_countText->setText("");
}

void WimbitHome::detachView()
{
    // The selector stands for the whole view: buildView makes it together with the root, so m_root
    // is set whenever this test passes.
    if (!m_selector)
        return;
    // The flag has to be set while m_root still points at the container.
    m_root->setOwnFlags(engine::Component::Delete);
    m_root.reset();
    m_countText.reset();
    m_selector.reset();
    m_baseImage.reset();
    m_activeContainer.reset();
    m_activeImage.reset();
}

void WimbitHome::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("wimbitHome");
    // The names color and minCount must stay the ones readElement asks for, or a saved home loses
    // those values when loaded.
    writer.writePoint("cellLoc", m_cell);
    writer.writeString("color", colorName(m_color));
    writer.writeInt("minCount", m_minCount);
    writer.endElement();
}

std::unique_ptr<engine::AttributeSet> WimbitHome::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setInt("minCount", m_minCount);
    return params;
}

void WimbitHome::readXml(const engine::AttributeSet& attributes)
{
    m_minCount = attributes.getInt("minCount", m_minCount);
    refreshCountText();
}

} // namespace game
