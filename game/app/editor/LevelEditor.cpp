/*
 * Holds the level being edited and carries out what the editor screen asks: placing and clearing
 * objects, painting floor, editing parameters, and opening and saving files. A cell click goes
 * through onCellClick(), which picks a placing method by edit mode; those methods clear the cell,
 * add the new object and end in placed(). Parameters and names are edited through editValues(),
 * which runs one dialog at a time and hands the result to a callback. Three fields track the file:
 * m_fileName is the file the level was opened from or saved to, m_saveName is the name the next
 * save will use, and m_unsaved tells whether edits would be lost. The screen pointer may be null,
 * in which case the level changes without any redrawing.
 */
#include "game/app/editor/LevelEditor.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/os/Desktop.h"
#include "engine/os/DialogService.h"
#include "engine/ui/ControlKey.h"
#include "game/app/editor/EditorFiles.h"
#include "game/app/editor/EditorScreen.h"
#include "game/app/editor/KindNames.h"
#include "game/app/editor/ParamRules.h"
#include "game/creatures/MonsterManifest.h"
#include "game/world/CageSpawner.h"
#include "game/world/ColorChanger.h"
#include "game/world/LevelReader.h"
#include "game/world/LevelWriter.h"
#include "game/world/ObjectFactory.h"
#include "game/world/PlayerSpawner.h"

namespace game {

namespace {

constexpr engine::Point kGridOffset { 6, 6 };
// All 32 bits are set, so clearing with this mask removes whatever marks a cell carries.
constexpr uint32_t kAllCellFlags = 0xFFFFFFFFu;

void log(const std::string& text)
{
    if (engine::App* app = engine::getApp())
        app->log("LevelEditor: %s\n", text.c_str());
}

void tell(const std::string& caption, const std::string& text)
{
    os::dialogService().showMessage(caption, text, false);
}

// Passing both end iterators makes sets of different length compare unequal instead of reading
// past the shorter one.
bool sameValues(const engine::AttributeSet& a, const engine::AttributeSet& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string cellText(const engine::Point& cell)
{
    return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

} // namespace

const char* const LevelEditor::kDeviceTypeNames[kDeviceCount] = { "ChainCounter", "WarpHole", "FreezePickup",
    "WimbitPop", "ZoogZapper", "FallIn", "AutoSort" };

// A maze is there from the start, so resetMaze() can use getMaze() unchecked. hasLevel() stays
// false until the maze has a width.
LevelEditor::LevelEditor()
{
    setMaze(new Maze);
}

// The manifest is kept here for the editor's own choices and also passed to the base level, so
// both work from the same list of types.
void LevelEditor::setMonsterTypes(MonsterManifest* manifest)
{
    m_monsterTypes = manifest;
    setMonsterManifest(manifest);
}

LevelEditor::~LevelEditor()
{
    // The dialog's callback holds this object's pointer, so the dialog is ended before the object
    // goes away.
    if (m_dialog)
        m_dialog->cancel();
    clearObjects();
}

// The base class files the object first; the player and editor view steps work on an object that
// already belongs to the level. Null is ignored.
void LevelEditor::addObject(GridObject* object)
{
    if (!object)
        return;
    Level::addObject(object);
    // Filing a player spawner makes it the level's one; an earlier spawner leaves the list.
    if (object->getKindRecord().kind == ObjectKind::PlayerSpawner)
        setPlayer(object);
    if (m_screen)
        object->attachEditorView(m_screen);
}

void LevelEditor::setEditorScreen(EditorScreen* screen)
{
    m_screen = screen;
}

// True means the caller may go on: nothing is unsaved, or the user accepted the loss. The flag
// itself is left alone, so accepting the question and then not replacing the level still leaves it
// marked as unsaved.
bool LevelEditor::confirmDiscard()
{
    if (!m_unsaved)
        return true;
    return os::dialogService().askOkCancel(kDiscardCaption, kDiscardText);
}

bool LevelEditor::hasLevel() const
{
    return getMaze() && getMaze()->getWidth() > 0;
}

// Returns the reason as the tail of a sentence, or an empty string when the maze can be shown.
// open() puts the text after "cannot show the level".
std::string LevelEditor::whyNotShown(const Maze& maze)
{
    // The size is held in 64 bits so that width times size cannot overflow with the large numbers
    // a file may hold. With an offset of 6 and 10 cells of 50 pixels, right is 6 + 500 = 506. A
    // grid that ends exactly at the screen's edge still fits.
    const int64_t size = maze.getCellSize();
    const engine::Point offset = maze.getGridOffset();
    if (maze.getWidth() < 1 || maze.getHeight() < 1)
        return "its grid has no cells";
    if (size < kMinCellSize)
        return "its cells of " + std::to_string(size) + " pixels are smaller than " + std::to_string(kMinCellSize);
    const int64_t right = int64_t { offset.x } + maze.getWidth() * size;
    const int64_t bottom = int64_t { offset.y } + maze.getHeight() * size;
    if (offset.x < 0 || offset.y < 0 || right > kScreenWidth || bottom > kScreenHeight)
        return "its grid of " + std::to_string(maze.getWidth()) + " x " + std::to_string(maze.getHeight())
            + " cells does not fit the screen";
    return std::string();
}

void LevelEditor::resetMaze()
{
    // A maze of another size first, so every edge and cell is built fresh.
    getMaze()->init(0, 0, kCellSize, kGridOffset);
}

// Replaces the level without asking, so callers that could lose edits ask confirmDiscard() first.
// open() also falls back on it after a failed load.
void LevelEditor::newLevel()
{
    if (m_dialog)
        m_dialog->cancel();
    clearObjects();
    removeAllDecos();
    resetMaze();
    getMaze()->init(kWidth, kHeight, kCellSize, kGridOffset);
    setName("Untitled");
    setType(LevelType::Normal);
    setTimeLimit(999);
    setEditorTheme("");
    setMusicOverload("");
    // With both names empty, save() asks for a file name and getFilePath() returns an empty
    // string, which keeps the level out of play-testing until it is saved.
    m_fileName.clear();
    m_saveName.clear();
    if (m_screen)
        m_screen->buildEditorView();
    // Cleared last, so that no step above can leave a fresh level marked as changed.
    m_unsaved = false;
}

// A click with Control held edits parameters whatever the mode is, even when no mode is chosen.
// Clicks are ignored while a dialog is open, because its callback may be about to change an object
// on the cell.
void LevelEditor::onCellClick(const engine::Point& cell)
{
    if (isDialogOpen())
        return;
    if (engine::ControlKey::isHeld()) {
        editParamsAt(cell);
        return;
    }
    if (!m_editMode)
        return;
    switch (*m_editMode) {
    case EditMode::PlayerSpawn:
        placePlayerSpawner(cell);
        break;
    case EditMode::CageSpawn:
        placeCageSpawner(cell);
        break;
    case EditMode::WimbitHome:
        placeHome(cell);
        break;
    case EditMode::Monster:
        placeMonsterSpawner(cell);
        break;
    case EditMode::Powerup:
        // An index outside the name table gives an empty class name instead of a read past the
        // table's end.
        placeDevice(cell, m_device >= 0 && m_device < kDeviceCount ? kDeviceTypeNames[m_device] : "");
        break;
    case EditMode::Floor:
        paintFloor(cell);
        break;
    // Walls lie on the edges between cells and have their own highlights, so a click on a cell
    // does nothing in this mode.
    case EditMode::Wall:
        break;
    }
}

void LevelEditor::removeObjectsAt(const engine::Point& cell)
{
    // The objects are gathered first and removed afterwards, because removing one while walking
    // the level's list would disturb the loop. The references also keep each object alive until
    // its removal is done.
    std::vector<engine::Ref<GridObject>> leaving;
    for (const engine::Ref<GridObject>& object : getObjects()) {
        if (object->getCell() == cell)
            leaving.push_back(object);
    }
    for (const engine::Ref<GridObject>& object : leaving)
        removeObject(object.get());
    // The marks the objects left on the cell (start, warp, home) go with them.
    getMaze()->clearCellFlag(cell, kAllCellFlags);
    // When the cell held no object the level is not marked as changed.
    if (leaving.empty())
        return;
    m_unsaved = true;
    if (m_screen)
        m_screen->drawVoidOverlays();
}

// The common end of a placement: marks the level as changed and redraws the overlays, since a new
// object can alter where things may spawn.
void LevelEditor::placed()
{
    m_unsaved = true;
    if (m_screen)
        m_screen->drawVoidOverlays();
}

// addObject() makes the new spawner the level's player, so getPlayer() then gives the object whose
// cell must be set.
void LevelEditor::placePlayerSpawner(const engine::Point& cell)
{
    removeObjectsAt(cell);
    engine::Ref<PlayerSpawner> spawner = new PlayerSpawner(this);
    addObject(spawner.get());
    if (GridObject* player = getPlayer())
        player->setCell(cell);
    placed();
}

void LevelEditor::placeCageSpawner(const engine::Point& cell)
{
    removeObjectsAt(cell);
    engine::Ref<CageSpawner> spawner = new CageSpawner(this);
    // Colour and type are set before the spawner is added, so it is already complete when
    // addObject() attaches its editor view.
    spawner->setColorAndType(m_color, m_cageType);
    addObject(spawner.get());
    spawner->setCell(cell);
    placed();
}

// Places an object by the same element readers a level file goes through, so it is built just as
// it would be on loading. The attributes come by value because the cell is added to them: cell (3,
// 5) becomes the text "3,5". The reader is looked up before the cell is cleared, so an unknown
// element leaves the cell as it was.
bool LevelEditor::placeByElement(const std::string& element, const engine::Point& cell, engine::AttributeSet attributes)
{
    const LevelReader::ElementReader reader = LevelReader::findElement(element);
    if (!reader) {
        log("no class reads \"" + element + "\"; nothing placed");
        return false;
    }
    removeObjectsAt(cell);
    attributes.setString("cellLoc", cellText(cell));
    try {
        reader(*this, attributes);
    } catch (const std::exception& error) {
        log("placing \"" + element + "\" failed: " + error.what());
        return false;
    }
    placed();
    return true;
}

void LevelEditor::placeHome(const engine::Point& cell)
{
    engine::AttributeSet attributes;
    attributes.setString("color", colorName(m_color));
    attributes.setInt("minCount", 0);
    placeByElement("wimbitHome", cell, attributes);
}

void LevelEditor::placeMonsterSpawner(const engine::Point& cell)
{
    MonsterManifest* manifest = getMonsterTypes();
    if (!manifest) {
        log("no monster manifest; nothing placed");
        return;
    }
    MonsterType* type = nullptr;
    // The chosen type number may not exist in the manifest. getType() can throw then, and the
    // click is logged and dropped before the cell is touched.
    try {
        type = manifest->getType(m_monsterType);
    } catch (const std::exception& error) {
        log("monster type " + std::to_string(m_monsterType) + " is not in the manifest (" + error.what()
            + "); nothing placed");
        return;
    }
    engine::AttributeSet attributes;
    attributes.setString("type", type->getName());
    placeByElement("monsterSpawner", cell, attributes);
}

void LevelEditor::placeDevice(const engine::Point& cell, const std::string& className)
{
    engine::Ref<GridObject> device;
    // The device is created before the cell is cleared, so a class name the factory refuses costs
    // the user nothing already on the cell.
    try {
        device = ObjectFactory::create(className, this);
    } catch (const std::exception& error) {
        log(std::string(error.what()) + "; nothing placed");
        return;
    }
    if (!device)
        return;
    removeObjectsAt(cell);
    if (&device->getClassRecord() == &ColorChanger::classRecord()) {
        engine::AttributeSet colour;
        colour.setString("color", colorName(m_color));
        device->readXml(colour);
    }
    addObject(device.get());
    device->setCell(cell);
    placed();
}

void LevelEditor::paintFloor(const engine::Point& cell)
{
    // Painting the tile that is already there returns early, so it neither marks the level as
    // changed nor redraws it.
    if (getMaze()->getFloorTile(cell) == m_floorTile)
        return;
    getMaze()->setFloorTile(cell, m_floorTile);
    m_unsaved = true;
    if (m_screen)
        m_screen->refresh();
}

// Opens the dialog for the first object on the cell that has parameters; objects whose getParams()
// gives null are passed over. With none found, a message says so.
void LevelEditor::editParamsAt(const engine::Point& cell)
{
    if (isDialogOpen())
        return;
    for (const engine::Ref<GridObject>& object : getObjects()) {
        if (object->getCell() != cell)
            continue;
        std::unique_ptr<engine::AttributeSet> params = object->getParams();
        if (!params)
            continue;
        // The callback holds this reference, so the object stays alive until the dialog ends.
        const engine::Ref<GridObject> target = object;
        const std::string kind = KindNames::of(object->getClassRecord().name);
        editValues(
            *params,
            [this, target](const engine::AttributeSet& edited) {
                // The values are read back from the object before and after, so pressing OK
                // without a real change, or with one the object does not accept, leaves the level
                // unmarked. If either reading is missing, the level counts as changed.
                const std::unique_ptr<engine::AttributeSet> before = target->getParams();
                target->readXml(edited);
                const std::unique_ptr<engine::AttributeSet> after = target->getParams();
                if (!before || !after || !sameValues(*before, *after))
                    m_unsaved = true;
                if (m_screen)
                    m_screen->showChoices();
            },
            kind);
        return;
    }
    tell("Ooops", "No parameters to edit");
}

// Ignored while another dialog is open, so there is one dialog at a time. Without a check of its
// own, the caller gets ParamRules::check. Mouse input to the screen is blocked from here until the
// dialog's callback runs, whether it ends with OK or not.
void LevelEditor::editValues(const engine::AttributeSet& values,
    std::function<void(const engine::AttributeSet&)> onOk, const std::string& title, ParamDialog::Check check)
{
    if (isDialogOpen())
        return;
    m_dialog = new ParamDialog;
    m_dialog->setParams(values);
    m_dialog->setTitle(title);
    m_dialog->setCheck(check ? std::move(check) : ParamDialog::Check(&ParamRules::check));
    if (m_screen)
        m_screen->blockFlags(engine::Component::Input);
    m_dialog->run(m_dialogHost, [this, onOk = std::move(onOk)](bool ok, ParamDialog& dialog) {
        if (m_screen)
            m_screen->unblockFlags(engine::Component::Input);
        // The dialog is let go before onOk runs, because onOk may call save(), which returns at
        // once while a dialog counts as open and may need to open one itself.
        m_dialog = nullptr;
        if (ok && onOk)
            onOk(dialog);
    });
}

std::string LevelEditor::getFilePath() const
{
    return m_fileName.empty() ? std::string() : EditorFiles::levelPath(m_fileName);
}

// With no name yet, it opens the name dialog and returns; that dialog's OK stores the name and
// calls save() again, which then goes on to write.
void LevelEditor::save()
{
    if (isDialogOpen())
        return;
    if (m_saveName.empty()) {
        askSaveName();
        return;
    }
    // The question comes up just when the level is about to take over another level's file. A
    // level opened as "a" saves over "a" without asking, but renamed to "b" it asks if "b" exists.
    // For a level not yet saved, m_fileName is empty, so an existing name is asked about too.
    if (m_saveName != m_fileName && EditorFiles::exists(m_saveName)
        && !os::dialogService().askYesNo(kReplaceCaption,
            "A level named " + m_saveName + " is already saved.\nReplace it with this one?")) {
        log("kept the saved level \"" + m_saveName + "\"");
        // The level held is still the one it was opened or saved as.
        m_saveName = m_fileName;
        if (m_screen)
            m_screen->showChoices();
        return;
    }
    saveAs(m_saveName);
}

// The extra check refuses an empty file name inside the dialog. Without it, OK would call save()
// with no name and bring the same dialog up again.
void LevelEditor::askSaveName()
{
    engine::AttributeSet names;
    names.setString(kFileNameField, "");
    names.setString(kLevelNameField, getName());
    editValues(
        names,
        [this](const engine::AttributeSet& edited) {
            namesEdited(edited);
            save();
        },
        "Save the level as", [](const std::string& field, std::string& value) {
            const std::string reason = ParamRules::check(field, value);
            if (reason.empty() && field == kFileNameField && value.empty())
                return std::string("A level is saved under a file name: type one.");
            return reason;
        });
}

void LevelEditor::editNames()
{
    engine::AttributeSet names;
    names.setString(kFileNameField, m_saveName);
    names.setString(kLevelNameField, getName());
    editValues(names, [this](const engine::AttributeSet& edited) { namesEdited(edited); }, "Level names");
}

// A new title is part of the level and marks it as changed, whereas a new file name just decides
// where the next save goes. A field missing from the set keeps its present value.
void LevelEditor::namesEdited(const engine::AttributeSet& edited)
{
    m_saveName = edited.getString(kFileNameField, m_saveName);
    const std::string title = edited.getString(kLevelNameField, getName());
    if (title != getName()) {
        setName(title);
        m_unsaved = true;
    }
    if (m_screen)
        m_screen->showChoices();
}

// The name is checked before it becomes part of a path, and the folder is prepared before the
// writer needs it. The names and the unsaved flag change just after a successful write, so after a
// failure the level still counts as unsaved and keeps its old file.
bool LevelEditor::saveAs(const std::string& name)
{
    if (!EditorFiles::isValidName(name)) {
        log("refused level name \"" + name + "\"");
        tell("Save Error", "A level name is letters, digits, \"-\" and \"_\" only.");
        return false;
    }
    if (const std::string reason = EditorFiles::prepareFolder(); !reason.empty()) {
        tell("Save Error", "Unable to save the level " + name + ". " + reason);
        return false;
    }
    if (!LevelWriter::save(*this, EditorFiles::levelPath(name))) {
        tell("Save Error", "Unable to save the level " + name + ".");
        return false;
    }
    m_fileName = name;
    m_saveName = name;
    m_unsaved = false;
    // A save from the name dialog ends after the dialog's own refresh of the panel.
    if (m_screen)
        m_screen->showChoices();
    return true;
}

bool LevelEditor::open(const std::string& name)
{
    const std::string path = EditorFiles::levelPath(name);
    // The error_code form reports a file system problem as false instead of throwing, so an
    // unreadable path ends in the same message as a missing file.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        log("no level \"" + name + "\" to open");
        tell("Load Error", "There is no level named " + name + ".");
        return false;
    }
    if (m_dialog)
        m_dialog->cancel();
    // The maze is emptied before loading, so the hasLevel() test that follows speaks of the grid
    // read from the file and not of the previous level's.
    resetMaze();
    if (!loadFromFile(path) || !hasLevel()) {
        // What was read is only part of the file: saving it would write over the whole one.
        newLevel();
        tell("Load Error", "Unable to load the level " + name + "; a new level was started.");
        return false;
    }
    // A grid that loads but cannot be shown is refused before the names are set, so a later save
    // cannot write the replacement level over that file.
    if (const std::string reason = whyNotShown(*getMaze()); !reason.empty()) {
        log("level \"" + name + "\" refused: " + reason);
        newLevel();
        tell("Load Error", "The editor cannot show the level " + name + ": " + reason + ". A new level was started.");
        return false;
    }
    m_fileName = name;
    m_saveName = name;
    m_unsaved = false;
    if (m_screen)
        m_screen->buildEditorView();
    return true;
}

} // namespace game
