/*
 * Draws the maze being edited and turns mouse clicks on it into edits. buildEditorView() lays a
 * grid of cell highlights and a grid of wall highlights over the maze, and applyEditMode() lets
 * just one of the two take the mouse. A cell highlight passes its clicks to the LevelEditor, while
 * a wall highlight changes its maze edge itself, marks the level unsaved and has the screen
 * redraw. Either way showChoices() then copies the editor's current choices to the tool panel. The
 * highlights reach both editor and maze through the screen given to place().
 */
#include "game/app/editor/EditorScreen.h"

#include <exception>
#include <optional>

#include "engine/core/App.h"
#include "engine/graphics/Font.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"
#include "game/app/editor/KindNames.h"
#include "game/app/editor/LevelEditor.h"
#include "game/creatures/MonsterManifest.h"

namespace game {

namespace {

constexpr int32_t kCentredPivot = 1;
// The text beside an edit mode's circle is named after the mode with this ending.
constexpr const char* kLabelSuffix = "Label";

// The pivot is set on the bitmap itself, so that positions given to its images later mean their
// middle. A missing image is logged and comes back null.
engine::Bitmap* centredImage(Theme* theme, const char* name)
{
    engine::Bitmap* bitmap = theme ? theme->getImage(name) : nullptr;
    if (bitmap)
        bitmap->setPivotMode(kCentredPivot);
    else if (engine::App* app = engine::getApp())
        app->log("EditorScreen: the theme has no \"%s\" image\n", name);
    return bitmap;
}

// The width the tool panel has for a choice's text beside the maze.
constexpr int32_t kChoiceWidth = 100;

// A line wider than the panel keeps its start and ends in "..." rather than being squeezed or cut by the
// window's edge; the whole text stays in the names dialog.
void fitToPanel(engine::TextItem& text)
{
    engine::Font* font = text.getFont();
    if (!font || text.getLines().size() != 1 || font->getStringWidth(text.getText()) <= kChoiceWidth)
        return;
    std::string shown = text.getText();
    // The dots are measured along with the text while characters are dropped from its end; a text
    // emptied this way ends the loop and leaves only the dots.
    while (!shown.empty() && font->getStringWidth(shown + "...") > kChoiceWidth)
        shown.pop_back();
    text.setText(shown + "...");
}

// Writes to a text button or a plain text item, whichever has the name; a name the layout lacks is
// passed over. The full text is set before it is fitted, so an earlier shortening does not carry
// over.
void setText(engine::TransitionScreen* layout, const char* name, const std::string& text)
{
    engine::Component* component = layout ? layout->getComponent(name) : nullptr;
    engine::TextItem* item = dynamic_cast<engine::TextItem*>(component);
    if (auto* button = dynamic_cast<engine::TextButton*>(component)) {
        button->setText(text);
        item = button->getLabel();
    } else if (item) {
        item->setText(text);
    }
    if (item)
        fitToPanel(*item);
}

// Indexed by the number of the cage type, so the order has to follow that enum.
const char* const kCageTypeNames[] = { "Caged", "Bomb", "Extra life" };
// Indexed by edgeTypeNumber(), so the order has to follow those numbers.
const char* const kWallTypeNames[] = { "Wall", "Open", "One-way", "One-way back", "Secret", "Revealed", "Invisible" };

// N is deduced from the array, so a name added to a table extends the accepted range by itself; an
// index outside it shows as "?".
template <size_t N> const char* nameAt(const char* const (&names)[N], int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(N) ? names[index] : "?";
}

} // namespace

EditorScreen::EditorScreen(LevelEditor* editor)
    : m_editor(editor)
{
}

EditorScreen::~EditorScreen() = default;

bool EditorScreen::loadLayout(const std::string& file)
{
    const bool loaded = GameScreen::loadLayout(file);
    engine::RadioGroup* group = modeGroup();
    for (size_t i = 0; group && i < group->getChildCount(); ++i) {
        auto* option = dynamic_cast<engine::Checkbox*>(group->getChild(i));
        // An option named "editModeWall" looks for "editModeWallLabel"; children that are not
        // checkboxes or have no such label are skipped.
        engine::Component* label = option ? getLayout()->getComponent(option->getName() + kLabelSuffix) : nullptr;
        if (!label)
            continue;
        label->setOwnFlags(engine::Component::Input);
        label->leftDownSignal.connect(this, &EditorScreen::onModeLabelClick);
    }
    return loaded;
}

engine::RadioGroup* EditorScreen::modeGroup()
{
    return getLayout() ? getLayout()->find<engine::RadioGroup>("mainSelection") : nullptr;
}

void EditorScreen::onModeLabelClick(engine::MouseEvent* event)
{
    engine::RadioGroup* group = modeGroup();
    if (!group || !event || !event->target)
        return;
    const std::string& name = event->target->getName();
    // loadLayout() connects only labels whose names end in the suffix, so cutting its 5 characters
    // leaves the option's name: "editModeWallLabel" selects "editModeWall".
    group->setSelection(name.substr(0, name.size() - std::string(kLabelSuffix).size()));
}

// Has to run again when the screen gets another maze, because the wall highlights hold the
// addresses of the maze's edges and the grids are laid out by its size.
void EditorScreen::buildEditorView()
{
    Maze* maze = getMaze();
    if (!maze)
        return;
    Theme* theme = getTheme();
    engine::Bitmap* hWall = centredImage(theme, "hWallSegment");
    engine::Bitmap* vWall = centredImage(theme, "vWallSegment");
    engine::Bitmap* cell = centredImage(theme, "cellHighlight");
    // A rebuild keeps the two layers and replaces only their children, so visibility and blocked
    // input stay as the last applyEditMode() left them. New layers have no such state yet, hence
    // the call at the end of the other branch.
    if (m_wallLayer && m_cellLayer) {
        m_wallLayer->removeAllChildren();
        m_cellLayer->removeAllChildren();
    } else {
        m_cellLayer = new engine::Container;
        m_cellLayer->setAlpha(0.4f);
        addToLayer(ScreenLayer::Overlay, m_cellLayer.get());
        m_wallLayer = new engine::Container;
        m_wallLayer->setAlpha(0.6f);
        addToLayer(ScreenLayer::Overlay, m_wallLayer.get());
        applyEditMode(getEditMode());
    }
    const int32_t width = maze->getWidth();
    const int32_t height = maze->getHeight();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            engine::Ref<CellHighlight> highlight = new CellHighlight(cell);
            highlight->setAlpha(0.0f);
            highlight->place(this, x, y);
            m_cellLayer->addChild(highlight.get());
        }
    }
    // Each cell brings the edge below it and the one to its right, so a 10 by 8 maze gets 80 cell
    // highlights and 160 wall highlights. The outer top and left sides get none.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            engine::Ref<WallHighlight> below = new WallHighlight(hWall);
            below->place(this, 0, x, y);
            m_wallLayer->addChild(below.get());
            engine::Ref<WallHighlight> right = new WallHighlight(vWall);
            right->place(this, 1, x, y);
            m_wallLayer->addChild(right.get());
        }
    }
    const engine::Point offset = maze->getGridOffset();
    // The highlights are placed relative to the grid, so the offset is applied once here, to the
    // layers that hold them.
    m_wallLayer->setPositionXY(static_cast<float>(offset.x), static_cast<float>(offset.y));
    m_cellLayer->setPositionXY(static_cast<float>(offset.x), static_cast<float>(offset.y));
    refresh();
}

void EditorScreen::refresh()
{
    renderMaze(nullptr);
    drawVoidOverlays();
    drawSecretMarkers();
    showChoices();
}

// Puts an overlay on each cell for which isSpawnCell() is false. The layer is emptied before the
// image is looked up, so a missing image leaves no overlays from an earlier call.
void EditorScreen::drawVoidOverlays()
{
    engine::Container* layer = getLayer(ScreenLayer::Voids);
    Maze* maze = getMaze();
    if (!layer || !maze)
        return;
    layer->removeAllChildren();
    engine::App* app = engine::getApp();
    engine::Bitmap* overlay = app ? app->getImage(kVoidOverlay) : nullptr;
    if (!overlay)
        return;
    overlay->setPivotMode(kCentredPivot);
    const int32_t s = maze->getCellSize();
    const int32_t h = s / 2;
    const engine::Point offset = maze->getGridOffset();
    for (int32_t x = maze->getWidth() - 1; x >= 0; --x) {
        for (int32_t y = 0; y < maze->getHeight(); ++y) {
            if (maze->isSpawnCell(engine::Point { x, y }))
                continue;
            engine::Ref<engine::Image> image = new engine::Image(overlay);
            // The grid offset is added to each image here, not to the layer. With cell size 40 and
            // offset (20, 30), cell (2, 1) goes to 20 + 80 + 20 = 120 and 30 + 40 + 20 = 90.
            image->setPositionXY(static_cast<float>(offset.x + x * s + h), static_cast<float>(offset.y + y * s + h));
            layer->addChild(image.get());
        }
    }
}

// The markers are rebuilt from the maze's current edge types, so an edge that is no longer secret
// loses its marker at the next refresh().
void EditorScreen::drawSecretMarkers()
{
    engine::Container* layer = getLayer(ScreenLayer::Markers);
    Maze* maze = getMaze();
    if (!layer || !maze)
        return;
    layer->removeAllChildren();
    Theme* theme = getTheme();
    engine::Bitmap* vSecret = theme ? theme->getImage("vWallSecret") : nullptr;
    engine::Bitmap* hSecret = theme ? theme->getImage("hWallSecret") : nullptr;
    // A float keeps the half of an odd cell size: 25 gives 12.5, where the integer half used for
    // the void overlays gives 12.
    const float s = static_cast<float>(maze->getCellSize());
    const engine::Point offset = maze->getGridOffset();
    auto mark = [layer](engine::Bitmap* bitmap, float x, float y) {
        if (!bitmap)
            return;
        engine::Ref<engine::Image> image = new engine::Image(bitmap);
        image->setPositionXY(x, y);
        layer->addChild(image.get());
    };
    for (int32_t x = maze->getWidth() - 1; x >= 0; --x) {
        for (int32_t y = 0; y < maze->getHeight(); ++y) {
            const engine::Point cell { x, y };
            // A cell's vertical edge lies on its right and its horizontal edge below it. With cell
            // size 40 and offset (20, 30), the markers of cell (2, 1) go to (140, 90) and (120,
            // 110).
            if (maze->getVEdge(cell).getType() == EdgeType::Secret)
                mark(vSecret, offset.x + (x + 1) * s, offset.y + y * s + s / 2.0f);
            if (maze->getHEdge(cell).getType() == EdgeType::Secret)
                mark(hSecret, offset.x + x * s + s / 2.0f, offset.y + (y + 1) * s);
        }
    }
}

// Returns an empty text when the layout has no mode group or getSelection() throws;
// applyEditMode() takes that as no mode.
std::string EditorScreen::getEditMode()
{
    auto* group = modeGroup();
    if (!group) {
        engine::getApp()->log("EditorScreen: the layout has no \"mainSelection\"; no edit mode\n");
        return std::string();
    }
    try {
        return group->getSelection();
    } catch (const std::exception& error) {
        engine::getApp()->log("EditorScreen: no edit mode selected (%s)\n", error.what());
        return std::string();
    }
}

// The editor is told before the layers are checked, so the mode counts even when buildEditorView()
// has not made them yet. A text that names no mode gives the editor none and leaves the cell layer
// in use.
void EditorScreen::applyEditMode(const std::string& action)
{
    const std::optional<EditMode> mode = editModeOfAction(action);
    if (m_editor)
        m_editor->setEditMode(mode);
    if (!m_wallLayer || !m_cellLayer)
        return;
    const bool walls = mode == EditMode::Wall;
    m_wallLayer->setVisible(walls);
    m_cellLayer->setVisible(!walls);
    // Visibility and input are switched together, so that a click edits either a cell or a wall
    // and the hidden grid does not take the mouse.
    if (walls) {
        m_wallLayer->unblockFlags(engine::Component::Input);
        m_cellLayer->blockFlags(engine::Component::Input);
    } else {
        m_wallLayer->blockFlags(engine::Component::Input);
        m_cellLayer->unblockFlags(engine::Component::Input);
    }
}

void EditorScreen::showChoices()
{
    if (!m_editor)
        return;
    engine::TransitionScreen* layout = getLayout();
    setText(layout, "editorColorBtn", std::string("Colour: ") + colorName(m_editor->getColor()));
    setText(layout, "editorCageTypeBtn",
        std::string("Cage: ") + nameAt(kCageTypeNames, static_cast<int32_t>(m_editor->getCageType())));
    std::string monster = "No monster";
    if (MonsterManifest* manifest = m_editor->getMonsterTypes()) {
        // The index is checked against the manifest's own count, so a choice outside it shows as
        // "No monster" rather than reaching getType().
        if (m_editor->getMonsterType() >= 0 && m_editor->getMonsterType() < manifest->getTypeCount())
            monster = KindNames::of(manifest->getType(m_editor->getMonsterType())->getName());
    }
    // A kind's name says what it is: the monster and device choices show it without a prefix.
    setText(layout, "editorMonsterBtn", monster);
    const int32_t device = m_editor->getDevice();
    setText(layout, "editorDeviceBtn",
        device >= 0 && device < LevelEditor::kDeviceCount ? KindNames::of(LevelEditor::kDeviceTypeNames[device]) : "?");
    setText(layout, "editorWallTypeBtn", std::string("Wall: ") + nameAt(kWallTypeNames, edgeTypeNumber(m_editor->getWallType())));
    setText(layout, "editorFloorBtn", "Floor tile: " + std::to_string(m_editor->getFloorTile()));
    setText(layout, "editorLevelNameText", m_editor->getName());
    setText(layout, "editorLevelTypeBtn", "Type: " + std::string(levelTypeName(m_editor->getType())));
    setText(layout, "editorTimeBtn", "Time: " + std::to_string(m_editor->getTimeLimit()));
    const std::string theme = m_editor->getThemeName();
    // An empty theme name stands for the editor's own theme and shows as "World: editor".
    setText(layout, "editorThemeBtn", "World: " + (theme.empty() ? std::string("editor") : theme));
    const std::string file = m_editor->getSaveName();
    // A changed level without a file reads "(not saved) *"; a saved one without changes shows just
    // its name.
    setText(layout, "editorFileText", (file.empty() ? std::string("(not saved)") : file) + (m_editor->isUnsaved() ? " *" : ""));
}

CellHighlight::CellHighlight(engine::Bitmap* bitmap)
    : Image(bitmap)
{
}

// The position is relative to the cell layer, which carries the grid offset: cell (2, 1) at size
// 40 sits at (100, 60). Without a maze the size counts as 0 and the highlight lands at the origin.
void CellHighlight::place(EditorScreen* screen, int32_t x, int32_t y)
{
    setOwnFlags(Input);
    m_screen = screen;
    m_cell = engine::Point { x, y };
    const Maze* maze = screen ? screen->getMaze() : nullptr;
    const int32_t s = maze ? maze->getCellSize() : 0;
    const int32_t h = s / 2;
    setPositionXY(static_cast<float>(x * s + h), static_cast<float>(y * s + h));
}

void CellHighlight::onMouseEnter()
{
    setColorMode(engine::ColorMode::Additive);
    setAlpha(0.7f);
    setColorRGB(0.5f, 0.5f, 0.5f);
}

void CellHighlight::onMouseLeave()
{
    // Additive black at alpha 0 adds nothing to the picture, so the highlight disappears without
    // setVisible(false).
    setColorMode(engine::ColorMode::Additive);
    setAlpha(0.0f);
    setColorRGB(0.0f, 0.0f, 0.0f);
}

// What the click does is left to the editor; the panel texts are brought up to date afterwards,
// since they show the editor's state.
void CellHighlight::onLeftButtonDown()
{
    if (LevelEditor* editor = m_screen ? m_screen->getLevelEditor() : nullptr) {
        editor->onCellClick(m_cell);
        m_screen->showChoices();
    }
}

// The edit mode is not looked at here: the right button asks the editor to remove the cell's
// objects whichever kind the left button would place.
void CellHighlight::onRightButtonDown()
{
    if (LevelEditor* editor = m_screen ? m_screen->getLevelEditor() : nullptr) {
        editor->removeObjectsAt(m_cell);
        m_screen->showChoices();
    }
}

WallHighlight::WallHighlight(engine::Bitmap* bitmap)
    : Image(bitmap)
{
}

// Orientation 1 is the vertical edge on the cell's right, any other value the horizontal edge
// below it. At size 40, cell (2, 1) has them at (120, 60) and (100, 80). The edge's address is
// kept, so the maze has to live as long as the highlight is in use.
void WallHighlight::place(EditorScreen* screen, int32_t orientation, int32_t x, int32_t y)
{
    setOwnFlags(Input);
    m_screen = screen;
    m_orientation = orientation;
    m_cell = engine::Point { x, y };
    m_hovered = false;
    Maze* maze = screen ? screen->getMaze() : nullptr;
    const int32_t s = maze ? maze->getCellSize() : 0;
    const int32_t h = s / 2;
    if (orientation == 1) {
        setPositionXY(static_cast<float>((x + 1) * s), static_cast<float>(y * s + h));
        m_edge = maze ? &maze->getVEdge(m_cell) : nullptr;
    } else {
        setPositionXY(static_cast<float>(x * s + h), static_cast<float>((y + 1) * s));
        m_edge = maze ? &maze->getHEdge(m_cell) : nullptr;
    }
    refreshLook();
}

void WallHighlight::refreshLook()
{
    if (!m_edge)
        return;
    const EdgeType type = m_edge->getType();
    // Visibility is set from the type first because the isVisible() test below relies on it: an
    // open edge is hidden here and shown again only while hovered. The range test counts on the
    // order of the EdgeType values.
    if (type == EdgeType::Open)
        setVisible(false);
    else if (type >= EdgeType::Wall && type <= EdgeType::Invisible)
        setVisible(true);
    setColorMode(engine::ColorMode::Additive);
    if (m_hovered) {
        setColorRGB(0.5f, 0.5f, 0.5f);
        if (!isVisible()) {
            setAlpha(0.8f);
            setVisible(true);
        }
    } else {
        setAlpha(0.0f);
        setColorRGB(0.0f, 0.0f, 0.0f);
    }
}

void WallHighlight::onMouseEnter()
{
    m_hovered = true;
    refreshLook();
}

void WallHighlight::onMouseLeave()
{
    m_hovered = false;
    refreshLook();
}

void WallHighlight::onLeftButtonDown()
{
    LevelEditor* editor = m_screen ? m_screen->getLevelEditor() : nullptr;
    if (!m_edge || !editor)
        return;
    const EdgeType wallType = editor->getWallType();
    // Repeated clicks turn a one-way wall round: a plain wall becomes OneWay, the next click makes
    // it OneWayBack and the one after OneWay again. Other types are set as chosen, so a second
    // click leaves the type as it is.
    if (wallType == EdgeType::OneWay)
        m_edge->setType(m_edge->getType() == EdgeType::OneWay ? EdgeType::OneWayBack : EdgeType::OneWay);
    else
        m_edge->setType(wallType);
    // Comes before refresh(), whose showChoices() reads the flag to put " *" after the file name.
    editor->setUnsaved(true);
    m_screen->refresh();
    // The type just set may have opened or closed the edge, and this highlight's own visibility
    // depends on it.
    refreshLook();
}

// Opens the edge whatever wall type is chosen, in the same order as the left button: type, unsaved
// mark, redraw, own look.
void WallHighlight::onRightButtonDown()
{
    LevelEditor* editor = m_screen ? m_screen->getLevelEditor() : nullptr;
    if (!m_edge || !editor)
        return;
    m_edge->setType(EdgeType::Open);
    editor->setUnsaved(true);
    m_screen->refresh();
    refreshLook();
}

} // namespace game
