// The level editor on the shipped editor theme and layouts: the placement rules, the parameter dialog,
// the editor screen's highlights and overlays, and saving and opening in the user's level folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/XmlWriter.h"
#include "engine/os/DialogService.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/ControlKey.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"
#include "game/app/editor/EditorFiles.h"
#include "game/app/editor/EditorLevelChooser.h"
#include "game/app/editor/EditorState.h"
#include "game/app/editor/EditorScreen.h"
#include "game/app/editor/KindNames.h"
#include "game/app/editor/LevelEditor.h"
#include "game/app/editor/ParamDialog.h"
#include "game/app/editor/ParamRules.h"
#include "game/data/DataTree.h"
#include "game/world/CageSpawner.h"
#include "game/world/Deco.h"
#include "game/world/GameTheme.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/LevelReader.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/WarpHole.h"
#include "support/FakeApp.h"
#include "FakeFlow.h"

namespace {

using engine::Point;
using engine::Ref;
using game::EditorScreen;
using game::LevelEditor;
using game::ParamDialog;
using game::ParamRules;

// Remembers the boxes the editor shows and answers its questions as told.
class RecordingDialogs : public os::DialogService {
public:
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        // Title and text are joined into one string, so a test can compare a whole box at once, as
        // in "Ooops: No parameters to edit".
        messages.push_back(title + ": " + text);
    }
    bool askOkCancel(const std::string& title, const std::string& text) override
    {
        questions.push_back(title + ": " + text);
        return answer;
    }
    bool askYesNo(const std::string& title, const std::string& text) override
    {
        questions.push_back(title + ": " + text);
        return yes;
    }
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // Both answers start as a refusal, so a question a test did not expect is answered with Cancel
    // or No and stays in the list for the test to find.
    bool answer = false;
    bool yes = false;
};

// Reads in binary, so two results are equal only when the files agree byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for the follower home: its colour and the minimum count the dialog edits.
class FakeHome : public game::GridObject {
public:
    explicit FakeHome(game::Level* owner)
        : GridObject(owner)
    {
    }
    static const game::ClassRecord& classRecord()
    {
        // One record serves every FakeHome. Its name is what objectsAt() reports for a home, and
        // its kind is what the dialog's title is made from.
        static const game::ClassRecord record { "WimbitHome", nullptr, game::ObjectKind::Home };
        return record;
    }
    const game::ClassRecord& getClassRecord() const override { return classRecord(); }
    // The dialog lists these as name 0 and name 1, and the tests select them by those numbers. The
    // colour is left out, so it cannot be edited there.
    std::unique_ptr<engine::AttributeSet> getParams() const override
    {
        auto params = std::make_unique<engine::AttributeSet>();
        params->setInt("minCount", minCount);
        params->setString("note", note);
        return params;
    }
    // An attribute that is absent keeps the current value. A set holding just the count and the
    // note, as getParams() builds it, therefore leaves the colour alone.
    void readXml(const engine::AttributeSet& attributes) override
    {
        color = game::colorFromName(attributes.getString("color", game::colorName(color)));
        minCount = attributes.getInt("minCount", minCount);
        note = attributes.getString("note", note);
    }
    // The element name must be the one SetUp registers with the LevelReader, or a saved home would
    // not be read back. The note is not written, so a home read from a file has "plain" again.
    void writeXml(engine::XmlWriter& writer) override
    {
        writer.startElement("wimbitHome");
        writer.writePoint("cellLoc", m_cell);
        writer.writeString("color", game::colorName(color));
        writer.writeInt("minCount", minCount);
        writer.endElement();
    }
    // The local reference keeps the new home alive until addObject() has put it into the level's
    // list, which holds references of its own.
    static void readElement(game::Level& level, const engine::AttributeSet& attributes)
    {
        Ref<FakeHome> home = new FakeHome(&level);
        home->readXml(attributes);
        level.addObject(home.get());
        home->setCell(game::LevelReader::readCell(attributes));
    }
    game::FollowerColor color = game::FollowerColor::None;
    int32_t minCount = 0;
    std::string note = "plain";
};

class EditorTest : public ::testing::Test {
protected:
    // The order matters: the base directory and disk access come before the first theme is loaded,
    // the readers before any level is opened, and the screen's layout before the screen is
    // attached to the editor.
    void SetUp() override
    {
        // A failed assertion here ends SetUp early and skips the test body, but TearDown still
        // runs, which is why it checks that there is an editor.
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/Themes/editorTheme.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        folder = paths.scratch("editor_levels");
        // Removes what an earlier run may have left. The folder is not made again here: the first
        // save makes it, and a test that writes its own level files first creates it itself.
        std::filesystem::remove_all(folder);
        ::setenv(game::EditorFiles::kFolderVariable, folder.string().c_str(), 1);
        os::setDialogService(&dialogs);
        // The reader looks at the member each time it is called, so a test presses and releases
        // Ctrl by setting ctrl.
        engine::ControlKey::setReader([this] { return ctrl; });
        game::registerGridObjectReaders();
        // The reader is registered under the element name that FakeHome::writeXml() uses, so homes
        // survive a save and an open. TearDown takes it out again.
        game::LevelReader::registerElement("wimbitHome", &FakeHome::readElement);

        baseTheme = new game::GameTheme;
        // The qualified call names Theme's own load, whatever GameTheme declares under that name.
        baseTheme->Theme::load("res/Themes/baseTheme.xml");
        theme = new game::GameTheme;
        theme->load("res/Themes/editorTheme.xml");
        theme->setParent(baseTheme.get());
        editor = new LevelEditor;
        editor->setTheme(theme.get());
        // The parameter dialog puts its panel into this container and takes it out on closing, so
        // tests can look for it there.
        editor->setDialogHost(&host);
        screen = new EditorScreen(editor.get());
        screen->setTheme(theme.get());
        screen->setMaze(editor->getMaze());
        ASSERT_TRUE(screen->loadLayout(EditorScreen::kLayout));
        editor->setEditorScreen(screen.get());
        // Runs last, with the screen attached, so that each test begins with an empty level whose
        // highlights are already on the screen.
        editor->newLevel();
    }

    // The screen is detached before the objects are cleared and released before the editor it was
    // built on. The key reader captures this fixture and the dialog service is one of its members,
    // so both are reset before the fixture goes, or they would point at a destroyed object in the
    // next test.
    void TearDown() override
    {
        if (editor) {
            editor->setEditorScreen(nullptr);
            editor->clearObjects();
        }
        screen = nullptr;
        editor = nullptr;
        game::LevelReader::unregisterElement("wimbitHome");
        engine::ControlKey::setReader(nullptr);
        os::setDialogService(nullptr);
        ::unsetenv(game::EditorFiles::kFolderVariable);
        std::filesystem::remove_all(folder);
    }

    // The names come in the order of the editor's object list, so a test with two objects on one
    // cell must expect them in the order they were added.
    std::vector<std::string> objectsAt(const Point& cell)
    {
        std::vector<std::string> names;
        for (const Ref<game::GridObject>& object : editor->getObjects())
            if (object->getCell() == cell)
                names.push_back(object->getClassRecord().name);
        return names;
    }

    // The pointer is borrowed from the editor's list and must not be used after the home is
    // removed. It is null when the cell holds no home, even if something else stands there.
    FakeHome* homeAt(const Point& cell)
    {
        for (const Ref<game::GridObject>& object : editor->getObjects())
            if (object->getCell() == cell)
                if (auto* home = dynamic_cast<FakeHome*>(object.get()))
                    return home;
        return nullptr;
    }

    // Picks out the children of one type, so other components in the same layer are not counted.
    template <typename T> std::vector<T*> highlights(engine::Container* layer)
    {
        std::vector<T*> list;
        for (size_t i = 0; i < layer->getChildCount(); ++i)
            if (auto* highlight = dynamic_cast<T*>(layer->getChild(i)))
                list.push_back(highlight);
        return list;
    }

    // Orientation 0 is the cell's horizontal edge and 1 its vertical one, matching getHEdge() and
    // getVEdge() of the maze.
    game::WallHighlight* wallAt(const Point& cell, int32_t orientation)
    {
        for (game::WallHighlight* wall : highlights<game::WallHighlight>(screen->getWallLayer()))
            if (wall->getCell() == cell && wall->getOrientation() == orientation)
                return wall;
        return nullptr;
    }

    game::CellHighlight* cellAt(const Point& cell)
    {
        for (game::CellHighlight* highlight : highlights<game::CellHighlight>(screen->getCellLayer()))
            if (highlight->getCell() == cell)
                return highlight;
        return nullptr;
    }

    // Says where the built data tree lies and hands out scratch paths for files the tests write.
    const test::DataPaths paths;
    test::FakeApp app;
    RecordingDialogs dialogs;
    std::filesystem::path folder;
    bool ctrl = false;
    engine::Container host;
    Ref<game::GameTheme> baseTheme;
    Ref<game::GameTheme> theme;
    Ref<LevelEditor> editor;
    Ref<EditorScreen> screen;
};

TEST_F(EditorTest, ANewLevelIsAnOpenElevenByTenGridWithAHighlightOnEveryCellAndEdge)
{
    // Something is placed first, so that the new level has an object, a player and an unsaved mark
    // to get rid of.
    editor->setEditMode(game::EditMode::PlayerSpawn);
    editor->onCellClick(Point { 1, 1 });
    ASSERT_TRUE(editor->isUnsaved());
    editor->newLevel();
    game::Maze& maze = *editor->getMaze();
    EXPECT_EQ(maze.getWidth(), 11);
    EXPECT_EQ(maze.getHeight(), 10);
    EXPECT_EQ(maze.getCellSize(), 47);
    EXPECT_EQ(maze.getGridOffset(), (Point { 6, 6 }));
    for (int32_t x = 0; x < 11; ++x)
        for (int32_t y = 0; y < 10; ++y) {
            EXPECT_EQ(maze.getHEdge(Point { x, y }).getType(), game::EdgeType::Open);
            EXPECT_EQ(maze.getVEdge(Point { x, y }).getType(), game::EdgeType::Open);
        }
    EXPECT_TRUE(editor->getObjects().empty());
    EXPECT_EQ(editor->getPlayer(), nullptr);
    EXPECT_FALSE(editor->isUnsaved());
    EXPECT_TRUE(editor->hasLevel());
    // 11 x 10 cells make 110 cell highlights. Each cell owns one horizontal and one vertical edge,
    // which makes 2 x 110 = 220 wall highlights.
    EXPECT_EQ(highlights<game::CellHighlight>(screen->getCellLayer()).size(), 110u);
    EXPECT_EQ(highlights<game::WallHighlight>(screen->getWallLayer()).size(), 220u);
    EXPECT_EQ(screen->getEditMode(), "editModePlayerSpawn");
}

TEST_F(EditorTest, APlacementClearsTheCellAndMarksTheLevelUnsaved)
{
    const Point cell { 4, 3 };
    editor->setEditMode(game::EditMode::CageSpawn);
    editor->onCellClick(cell);
    editor->setEditMode(game::EditMode::Powerup);
    editor->setDevice(1);
    // A device on a far cell shows that a placement clears the clicked cell and not the level.
    editor->placeDevice(Point { 9, 9 }, "WarpHole");
    // A second object on the same cell, as a level file may put it there.
    Ref<game::WarpHole> hole = new game::WarpHole(editor.get());
    // addObject() does not clear the cell as a placement does, so both objects stay on it.
    editor->addObject(hole.get());
    hole->setCell(cell);
    ASSERT_EQ(objectsAt(cell), (std::vector<std::string> { "CageSpawner", "WarpHole" }));
    // The placements above have set the mark already; without this reset the last check would pass
    // whatever the click did.
    editor->setUnsaved(false);

    editor->setEditMode(game::EditMode::WimbitHome);
    editor->setColor(game::FollowerColor::Blue);
    editor->onCellClick(cell);
    EXPECT_EQ(objectsAt(cell), (std::vector<std::string> { "WimbitHome" }));
    ASSERT_NE(homeAt(cell), nullptr);
    // The home takes the colour chosen in the editor at the time of the click.
    EXPECT_EQ(homeAt(cell)->color, game::FollowerColor::Blue);
    EXPECT_EQ(objectsAt(Point { 9, 9 }), (std::vector<std::string> { "WarpHole" }));
    EXPECT_TRUE(editor->isUnsaved());
}

TEST_F(EditorTest, AModeIsChosenByItsLabelAsByItsCircle)
{
    engine::TransitionScreen* layout = screen->getLayout();
    // Neighbouring names differ, so from the second one on a label that did nothing would leave
    // the earlier mode selected and fail.
    for (const std::string mode : { "editModeCageSpawn", "editModeWall", "editModeMonster", "editModePlayerSpawn" }) {
        engine::Component* label = layout->getComponent(mode + "Label");
        ASSERT_NE(label, nullptr) << mode;
        EXPECT_TRUE(label->isInputEnabled()) << mode;
        engine::MouseEvent event;
        event.target = label;
        // The event goes straight to the label, so the test does not depend on where the layout
        // puts it.
        label->leftButtonDown(event);
        EXPECT_EQ(screen->getEditMode(), mode);
    }
}

TEST_F(EditorTest, EachModeIsChosenByTheActionOfItsNameAndNoOtherTextChoosesOne)
{
    const struct {
        game::EditMode mode;
        const char* action;
        // Tells which layer must be showing. The two exclude each other: walls are picked in the
        // wall layer, everything else in the cell layer.
        bool walls;
    } cases[] = {
        { game::EditMode::PlayerSpawn, "editModePlayerSpawn", false },
        { game::EditMode::CageSpawn, "editModeCageSpawn", false },
        { game::EditMode::WimbitHome, "editModeWimbitHome", false },
        { game::EditMode::Monster, "editModeMonster", false },
        { game::EditMode::Powerup, "editModePowerup", false },
        { game::EditMode::Floor, "editModeFloor", false },
        { game::EditMode::Wall, "editModeWall", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(game::editModeAction(c.mode), c.action);
        EXPECT_EQ(game::editModeOfAction(c.action), c.mode);
        screen->applyEditMode(c.action);
        EXPECT_EQ(editor->getEditMode(), c.mode);
        EXPECT_EQ(screen->getWallLayer()->isVisible(), c.walls);
        EXPECT_EQ(screen->getCellLayer()->isVisible(), !c.walls);
    }
    // Near misses: nothing, the bare prefix, a wrong capital, a trailing space and an unknown
    // ending. The name has to match exactly.
    for (const char* text : { "", "editMode", "editModewall", "editModeWall ", "editModeBogus" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(game::editModeOfAction(text), std::nullopt);
        // A real mode is set first, so the unknown text has something to clear. It must not leave
        // the wall mode on, and the cell layer comes back although no mode is chosen.
        screen->applyEditMode("editModeWall");
        screen->applyEditMode(text);
        EXPECT_EQ(editor->getEditMode(), std::nullopt);
        EXPECT_FALSE(screen->getWallLayer()->isVisible());
        EXPECT_TRUE(screen->getCellLayer()->isVisible());
    }
}

TEST_F(EditorTest, TheUnsavedMarkFollowsClicksOnTheCells)
{
    auto* file = screen->getLayout()->find<engine::TextItem>("editorFileText");
    ASSERT_NE(file, nullptr);
    editor->setUnsaved(false);
    screen->showChoices();
    EXPECT_EQ(file->getText(), "(not saved)");
    editor->setEditMode(game::EditMode::CageSpawn);
    ASSERT_NE(cellAt(Point { 2, 2 }), nullptr);
    // The click goes through the highlight, and the text below must follow without another call of
    // showChoices().
    cellAt(Point { 2, 2 })->onLeftButtonDown();
    EXPECT_EQ(file->getText(), "(not saved) *");
}

TEST_F(EditorTest, ThePlayerSpawnerReferenceFollowsPlacingAndRemoving)
{
    editor->setEditMode(game::EditMode::PlayerSpawn);
    editor->onCellClick(Point { 2, 2 });
    // Used only until the next click. Placing the second spawner takes this one out of the level,
    // so the pointer is not read after that.
    game::GridObject* first = editor->getPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCell(), (Point { 2, 2 }));
    editor->onCellClick(Point { 7, 5 });
    ASSERT_NE(editor->getPlayer(), nullptr);
    EXPECT_EQ(editor->getPlayer()->getCell(), (Point { 7, 5 }));
    EXPECT_TRUE(objectsAt(Point { 2, 2 }).empty()) << "a level has one player spawner";
    EXPECT_EQ(editor->getObjects().size(), 1u);
    // The start mark goes with the spawner: the cell can take spawns again.
    editor->removeObjectsAt(Point { 7, 5 });
    EXPECT_EQ(editor->getPlayer(), nullptr);
    EXPECT_TRUE(editor->getObjects().empty());
    // Checked for the maze as well, since a start mark left behind would keep the cell closed to
    // spawns with no spawner to be seen.
    EXPECT_TRUE(editor->getMaze()->isSpawnCell(Point { 7, 5 }));
}

TEST_F(EditorTest, ClicksThatCannotPlaceLeaveTheLevelAsItWas)
{
    const Point cell { 3, 3 };
    // The cell is occupied on purpose: a click that cleared it before finding out that it cannot
    // place anything would lose this spawner.
    editor->placeCageSpawner(cell);
    editor->setUnsaved(false);
    // No device of that name, no monster manifest, a monster index outside it, no edit mode, Ctrl on an
    // empty cell: each is logged or told, and nothing is placed or removed.
    editor->placeDevice(cell, "NoSuchDevice");
    editor->setEditMode(game::EditMode::Monster);
    editor->onCellClick(cell);
    editor->setEditMode(std::nullopt);
    editor->onCellClick(cell);
    ctrl = true;
    editor->onCellClick(Point { 8, 8 });
    EXPECT_EQ(objectsAt(cell), (std::vector<std::string> { "CageSpawner" }));
    EXPECT_TRUE(objectsAt(Point { 8, 8 }).empty());
    EXPECT_FALSE(editor->isUnsaved());
    EXPECT_FALSE(editor->isDialogOpen());
    // One message in all: the Ctrl click on the empty cell is told in a box, and none of the other
    // failures opens one.
    EXPECT_EQ(dialogs.messages, (std::vector<std::string> { "Ooops: No parameters to edit" }));
    EXPECT_TRUE(app.logContains("NoSuchDevice"));
}

TEST_F(EditorTest, EveryChangeToTheLevelMarksItUnsavedAndNothingElseDoes)
{
    const Point cell { 5, 5 };
    // The rows build on each other and cannot be reordered. The count goes from 0 to 3, is
    // confirmed as 3, is typed as 7 but cancelled; then the first right click removes the home and
    // the second finds nothing. The second paint likewise needs the tile the first one left.
    const struct {
        const char* change;
        std::function<void()> make;
        bool changes;
    } cases[] = {
        { "a floor tile painted", [&] { editor->setFloorTile(6); editor->paintFloor(cell); }, true },
        { "the same tile painted again", [&] { editor->paintFloor(cell); }, false },
        { "a value edited", [&] {
              ctrl = true;
              editor->onCellClick(cell);
              editor->getDialog()->setEditText("3");
              editor->getDialog()->ok();
          }, true },
        { "the same value confirmed", [&] {
              ctrl = true;
              editor->onCellClick(cell);
              editor->getDialog()->ok();
          }, false },
        { "the dialog cancelled after typing", [&] {
              ctrl = true;
              editor->onCellClick(cell);
              editor->getDialog()->setEditText("7");
              editor->getDialog()->cancel();
          }, false },
        { "the cell's objects removed", [&] { cellAt(cell)->onRightButtonDown(); }, true },
        { "an empty cell's objects removed", [&] { cellAt(cell)->onRightButtonDown(); }, false },
    };
    // The home must stand on the cell before the loop, or the Ctrl clicks would find no parameters
    // and open no dialog.
    editor->placeHome(cell);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        editor->setUnsaved(false);
        // Earlier rows leave Ctrl pressed, so it is released here and each row that needs it sets
        // it again.
        ctrl = false;
        c.make();
        EXPECT_EQ(editor->isUnsaved(), c.changes);
    }
    // Editing, painting and removing ask nothing; a question belongs to discarding the level.
    EXPECT_TRUE(dialogs.questions.empty());

    // A home's count set to 3, then New: the question comes, and Cancel keeps the level.
    editor->placeHome(cell);
    editor->setUnsaved(false);
    ctrl = true;
    editor->onCellClick(cell);
    editor->getDialog()->setEditText("3");
    editor->getDialog()->ok();
    auto* file = screen->getLayout()->find<engine::TextItem>("editorFileText");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getText(), "(not saved) *");
    dialogs.answer = false;
    EXPECT_FALSE(editor->confirmDiscard());
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The count was set through the dialog and must still be there after the refused discard.
    EXPECT_EQ(homeAt(cell)->minCount, 3);
    dialogs.questions.clear();

    // With the mark set, each call asks again and returns the answer given: false for Cancel, true
    // for OK. That makes the two questions counted below.
    editor->setUnsaved(true);
    dialogs.answer = false;
    EXPECT_FALSE(editor->confirmDiscard());
    dialogs.answer = true;
    EXPECT_TRUE(editor->confirmDiscard());
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0], std::string("Are you sure?: ") + LevelEditor::kDiscardText);
}

TEST_F(EditorTest, WallClicksPaintOpenAndTurnEdges)
{
    // The numbers are those of edgeTypeNumber(): 0 is a wall, 1 an open edge, 2 and 3 the two
    // directions of a one-way edge, 4 a secret wall.
    struct Click {
        const char* what;
        int32_t wallType;
        int32_t before;
        bool right;
        int32_t after;
    };
    // With type 2 chosen, an edge of 0 or 1 becomes 2, an edge already 2 turns to 3, and 3 turns
    // back to 2. The last row has a wall chosen, yet the right click gives 1: opening ignores the
    // chosen type.
    const Click clicks[] = {
        { "one-way on a wall", 2, 0, false, 2 },
        { "one-way on one-way turns it", 2, 2, false, 3 },
        { "and back", 2, 3, false, 2 },
        { "one-way on an open edge", 2, 1, false, 2 },
        { "a wall", 0, 1, false, 0 },
        { "a secret wall", 4, 0, false, 4 },
        { "right click opens", 0, 4, true, 1 },
    };
    screen->applyEditMode("editModeWall");
    EXPECT_TRUE(screen->getWallLayer()->isVisible());
    EXPECT_FALSE(screen->getCellLayer()->isVisible());
    game::WallHighlight* wall = wallAt(Point { 3, 2 }, 1);
    ASSERT_NE(wall, nullptr);
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        editor->setWallType(static_cast<game::EdgeType>(click.wallType));
        // The starting type is written into the maze directly, so that each row stands on its own
        // and does not depend on the result of the row before.
        editor->getMaze()->getVEdge(Point { 3, 2 }).setType(static_cast<game::EdgeType>(click.before));
        editor->setUnsaved(false);
        if (click.right)
            wall->onRightButtonDown();
        else
            wall->onLeftButtonDown();
        EXPECT_EQ(game::edgeTypeNumber(editor->getMaze()->getVEdge(Point { 3, 2 }).getType()), click.after);
        EXPECT_TRUE(editor->isUnsaved());
    }
    // A cell's right click removes its objects, which is a change too.
    editor->placeCageSpawner(Point { 1, 1 });
    editor->setUnsaved(false);
    // The handler is called directly, so it does not matter that the cell layer is hidden while
    // walls are edited.
    cellAt(Point { 1, 1 })->onRightButtonDown();
    EXPECT_TRUE(objectsAt(Point { 1, 1 }).empty());
    EXPECT_TRUE(editor->isUnsaved());
}

TEST_F(EditorTest, AWallHighlightShowsOnlyAnOpenEdgeUnderThePointer)
{
    game::WallHighlight* wall = wallAt(Point { 0, 0 }, 0);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->isVisible());
    wall->onMouseEnter();
    EXPECT_TRUE(wall->isVisible());
    // An open edge has nothing to show until pointed at; then its highlight appears at this
    // strength.
    EXPECT_FLOAT_EQ(wall->getAlpha(), 0.8f);
    wall->onMouseLeave();
    EXPECT_FALSE(wall->isVisible());
    editor->getMaze()->getHEdge(Point { 0, 0 }).setType(game::EdgeType::Wall);
    // The type was changed in the maze behind the highlight's back, so it has to be told to look
    // again. On a wall it stays visible but fully transparent.
    wall->refreshLook();
    EXPECT_TRUE(wall->isVisible());
    EXPECT_FLOAT_EQ(wall->getAlpha(), 0.0f);
    // Positions are relative to the layer, without the grid offset of 6. With cells of 47, half a
    // cell is 23 in whole numbers, so the horizontal edge of the first cell is centred at 23, 47
    // and the vertical one at 47, 23.
    EXPECT_EQ(wall->getPosition(), (engine::Vec2 { 23.0f, 47.0f }));
    EXPECT_EQ(wallAt(Point { 0, 0 }, 1)->getPosition(), (engine::Vec2 { 47.0f, 23.0f }));
    // The centre of cell 2, 1: 2 x 47 + 23 = 117 across and 1 x 47 + 23 = 70 down.
    EXPECT_EQ(cellAt(Point { 2, 1 })->getPosition(), (engine::Vec2 { 117.0f, 70.0f }));
}

TEST_F(EditorTest, VoidOverlaysAndSecretMarkersSitWhereTheMazeSays)
{
    // Floor tile 6 is a void, which the screen covers with an overlay. Both changes go straight to
    // the maze, so nothing shows before refresh().
    editor->getMaze()->setFloorTile(Point { 4, 4 }, 6);
    editor->getMaze()->getVEdge(Point { 3, 2 }).setType(game::EdgeType::Secret);
    screen->refresh();
    // Unlike the highlights, overlays are placed with the grid offset: 6 + 188 + 23 = 217 in both
    // directions.
    const engine::Vec2 voidCentre { 6.0f + 4 * 47 + 23, 6.0f + 4 * 47 + 23 };
    engine::Container* voids = screen->getLayer(game::ScreenLayer::Voids);
    ASSERT_EQ(voids->getChildCount(), 1u);
    EXPECT_EQ(voids->getChild(0)->getPosition(), voidCentre);
    engine::Container* markers = screen->getLayer(game::ScreenLayer::Markers);
    ASSERT_EQ(markers->getChildCount(), 1u);
    // The vertical edge lies on the right side of cell 3, 2: 6 + 4 x 47 = 194 across. Down it is 6
    // + 2 x 47 + 23.5 = 123.5, with the half pixel kept here, where the void's centre drops it.
    EXPECT_EQ(markers->getChild(0)->getPosition(), (engine::Vec2 { 194.0f, 123.5f }));
}

TEST_F(EditorTest, TheDialogHandsTypedValuesToTheObjectOnlyOnOk)
{
    const Point cell { 6, 6 };
    editor->placeHome(cell);
    editor->setUnsaved(false);
    ctrl = true;
    // Ctrl turns a click on an occupied cell from placing into editing the object's parameters.
    editor->onCellClick(cell);
    ParamDialog* dialog = editor->getDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->getNames(), (std::vector<std::string> { "minCount", "note" }));
    EXPECT_EQ(dialog->getSelectedIndex(), 0);
    EXPECT_EQ(dialog->getEditText(), "0");
    EXPECT_NE(dialog->getPanel(), nullptr);
    EXPECT_EQ(dialog->getPanel()->getParent(), &host);
    // The editor takes no clicks meanwhile.
    editor->setEditMode(game::EditMode::CageSpawn);
    ctrl = false;
    // A plain click in cage mode would replace the home if the editor took it. The open dialog
    // would then be editing an object no longer in the level.
    editor->onCellClick(cell);
    EXPECT_EQ(objectsAt(cell), (std::vector<std::string> { "WimbitHome" }));

    dialog->setEditText("3");
    // Choosing another name stores the text typed so far inside the dialog, under the name being
    // left.
    dialog->selectName(1);
    EXPECT_EQ(dialog->getEditText(), "plain");
    dialog->setEditText("changed");
    dialog->selectName(0);
    EXPECT_EQ(dialog->getEditText(), "3") << "a value typed for one name stays when another is chosen";
    EXPECT_EQ(homeAt(cell)->minCount, 0) << "nothing reaches the object before OK";
    dialog->ok();
    EXPECT_EQ(homeAt(cell)->minCount, 3);
    EXPECT_EQ(homeAt(cell)->note, "changed");
    EXPECT_FALSE(editor->isDialogOpen());
    // Closing takes the panel out of the host, so no part of it remains to catch clicks.
    EXPECT_EQ(host.getChildCount(), 0u);
    EXPECT_TRUE(editor->isUnsaved());
}

TEST_F(EditorTest, CancelAndEscapeChangeNothing)
{
    const Point cell { 2, 8 };
    editor->placeHome(cell);
    for (const char* how : { "cancel", "escape" }) {
        SCOPED_TRACE(how);
        ctrl = true;
        editor->onCellClick(cell);
        ParamDialog* dialog = editor->getDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setEditText("9");
        if (std::string(how) == "cancel")
            dialog->cancel();
        else
            dialog->getPanel()->handleKey(27);
        EXPECT_FALSE(editor->isDialogOpen());
        EXPECT_EQ(homeAt(cell)->minCount, 0);
    }
    // Enter is OK.
    editor->onCellClick(cell);
    editor->getDialog()->setEditText("5");
    editor->getDialog()->getPanel()->handleKey(13);
    EXPECT_EQ(homeAt(cell)->minCount, 5);
}

TEST_F(EditorTest, ALongValueIsCutTo127Bytes)
{
    Ref<ParamDialog> dialog = new ParamDialog;
    engine::AttributeSet params;
    params.setString("spawnParams", "x");
    dialog->setParams(params);
    // The dialog also runs without a host or a callback, which is enough to test its values.
    ASSERT_TRUE(dialog->run(nullptr, nullptr));
    const Ref<ParamDialog> second = new ParamDialog;
    // A dialog counts as current from run() until it closes, and a second run() is refused in that
    // time. A test that leaves one open would therefore spoil the next.
    EXPECT_FALSE(second->run(nullptr, nullptr)) << "one dialog at a time";
    dialog->setEditText(std::string(200, 'a'));
    // getString() already includes the text in the edit box, before OK and before another name is
    // chosen.
    EXPECT_EQ(dialog->getString("spawnParams", ""), std::string(127, 'a'));
    dialog->cancel();
    EXPECT_EQ(ParamDialog::current(), nullptr);
}

TEST_F(EditorTest, HostileLevelNamesNeverReachTheDisk)
{
    // Separators, dots, spaces, punctuation, control characters and bytes beyond ASCII are
    // refused, as is the empty name. "level.xml" is refused too, because the ending is added by
    // levelPath() and is not part of a name.
    const char* const refused[] = { "", "../escape", "a/b", "..", ".", "level.xml", "na me", "semi;colon",
        "back\\slash", "tab\tname", "\xe9t\xe9" };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(game::EditorFiles::isValidName(name));
        EXPECT_EQ(game::EditorFiles::levelPath(name), "");
        dialogs.messages.clear();
        // Set for each name, so that a refused save is seen to leave the mark in place.
        editor->setUnsaved(true);
        EXPECT_FALSE(editor->saveAs(name));
        EXPECT_TRUE(editor->isUnsaved());
        EXPECT_EQ(dialogs.messages.size(), 1u);
    }
    // Each letter is allowed, so it is the length of 65 that is refused.
    EXPECT_FALSE(game::EditorFiles::isValidName(std::string(65, 'a')));
    // This is where "../escape" would have landed if it had been joined to the folder unchecked.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.xml"));
    for (const char* name : { "a", "Level-01_b", "ZZ9" }) {
        EXPECT_TRUE(game::EditorFiles::isValidName(name)) << name;
        EXPECT_EQ(game::EditorFiles::levelPath(name), folder.string() + "/" + name + ".xml");
    }
}

TEST_F(EditorTest, ALevelIsSavedAndOpenedAgainFromTheUserFolder)
{
    editor->placePlayerSpawner(Point { 5, 5 });
    editor->placeCageSpawner(Point { 1, 1 });
    // The home goes through FakeHome::writeXml() and comes back through readElement(); without
    // either the count of 3 objects below would not be reached.
    editor->placeHome(Point { 9, 1 });
    editor->getMaze()->getHEdge(Point { 2, 2 }).setType(game::EdgeType::OneWay);
    editor->getMaze()->setFloorTile(Point { 0, 0 }, 3);
    editor->setName("My level");
    ASSERT_TRUE(editor->saveAs("mine"));
    EXPECT_FALSE(editor->isUnsaved());
    EXPECT_EQ(editor->getFileName(), "mine");
    EXPECT_EQ(editor->getFilePath(), (folder / "mine.xml").string());
    ASSERT_TRUE(std::filesystem::exists(folder / "mine.xml"));

    // Empties the level first, so what is found after opening can only have come from the file.
    editor->newLevel();
    ASSERT_TRUE(editor->open("mine"));
    EXPECT_EQ(editor->getName(), "My level");
    EXPECT_EQ(editor->getObjects().size(), 3u);
    ASSERT_NE(editor->getPlayer(), nullptr);
    EXPECT_EQ(editor->getPlayer()->getCell(), (Point { 5, 5 }));
    EXPECT_EQ(editor->getMaze()->getHEdge(Point { 2, 2 }).getType(), game::EdgeType::OneWay);
    EXPECT_EQ(editor->getMaze()->getFloorTile(Point { 0, 0 }), 3);
    EXPECT_FALSE(editor->isUnsaved());
    // Opening builds the highlights anew: still 110, not a second set on top of the first.
    EXPECT_EQ(highlights<game::CellHighlight>(screen->getCellLayer()).size(), 110u);
}

TEST_F(EditorTest, AFailedSaveKeepsTheOldFileAndTheUnsavedFlag)
{
    ASSERT_TRUE(editor->saveAs("kept"));
    const std::string before = [&] {
        std::ifstream in(folder / "kept.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // Changes the level after the first save, so a second save that went through would alter the
    // file's bytes.
    editor->placeCageSpawner(Point { 1, 1 });
    // A folder anybody may write to is no place for the player's levels.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    dialogs.messages.clear();
    EXPECT_FALSE(editor->saveAs("kept"));
    EXPECT_TRUE(editor->isUnsaved());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message has to give the cause, so that the player can tell a refused folder from, say, a
    // bad name.
    EXPECT_NE(dialogs.messages[0].find("not this user's alone"), std::string::npos) << dialogs.messages[0];
    EXPECT_TRUE(game::EditorFiles::savedLevels().empty()) << "nor are levels listed from it";
    std::ifstream in(folder / "kept.xml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
    // Takes the rights of everyone else away again before TearDown removes the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_F(EditorTest, ASaveNeverWritesThroughALinkBesideTheLevel)
{
    const std::filesystem::path outside = paths.scratch("editor_outside.txt");
    std::ofstream(outside) << "untouched";
    std::filesystem::create_directories(folder);
    // These names look like ones a save might use for a temporary file. Each leads to a file
    // outside the folder, whose text would change if a save opened the link and wrote through it.
    for (const char* name : { "linked.xml.saving", "linked.xml.XXXXXX", "linked.xml.tmp" })
        std::filesystem::create_symlink(outside, folder / name);
    editor->placeCageSpawner(Point { 1, 1 });
    ASSERT_TRUE(editor->saveAs("linked"));
    EXPECT_EQ(readFile(outside), "untouched");
    // symlink_status() looks at the entry itself and does not follow it, so a link called
    // linked.xml would not pass as a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "linked.xml")));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++entries;
        EXPECT_TRUE(entry.path().filename() == "linked.xml" || entry.is_symlink()) << entry.path();
    }
    // The three links and the level itself make four.
    EXPECT_EQ(entries, 4u) << "no temporary file is left";
    editor->newLevel();
    ASSERT_TRUE(editor->open("linked"));
    EXPECT_EQ(objectsAt(Point { 1, 1 }), (std::vector<std::string> { "CageSpawner" }));
    // Lies outside the level folder, so TearDown would not remove it.
    std::filesystem::remove(outside);
}

TEST_F(EditorTest, WithoutAHomeThereIsNoLevelFolderAndSavingSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become a user without a password entry";
    // Noted beforehand, because a path built from an empty folder name would start at the root of
    // the disk, and a folder that was there already proves nothing.
    const bool rootLevels = std::filesystem::exists("/levels");
    // Only a process of a user without a password entry can have no home, so a child becomes one.
    const pid_t child = ::fork();
    // The child leaves through _exit() on each path. It must not return into the test, or it would
    // run the rest of the suite and the fixture's TearDown a second time, on the same folder as
    // the parent.
    if (child == 0) {
        // With the three variables gone, no home can be learnt from the environment that the
        // parent was started with.
        for (const char* name : { game::EditorFiles::kFolderVariable, "HOME", "XDG_DATA_HOME" })
            ::unsetenv(name);
        constexpr uid_t kUnknownUser = 54321;
        // The group is changed first: once the user is no longer root, the process may not change
        // its group any more.
        if (::setgid(kUnknownUser) != 0 || ::setuid(kUnknownUser) != 0)
            ::_exit(2);
        editor->placeCageSpawner(Point { 1, 1 });
        dialogs.messages.clear();
        // An expectation that failed in the child would be recorded in the child's memory alone,
        // so the results are gathered here and reported as the exit code.
        const bool none = game::EditorFiles::levelFolder().empty() && game::EditorFiles::levelPath("mine").empty()
            && game::EditorFiles::savedLevels().empty();
        const bool refused = !editor->saveAs("mine") && editor->isUnsaved() && dialogs.messages.size() == 1
            && dialogs.messages[0].find("no home folder") != std::string::npos;
        ::_exit(!none ? 3 : !refused ? 4 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without a normal exit, as after a crash, there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: the child could not change user; 3: a level folder without a home; 4: the save was not refused";
    if (!rootLevels) {
        EXPECT_FALSE(std::filesystem::exists("/levels"));
    }
}

TEST_F(EditorTest, AStoredValueOutsideTheDialogsOldRangesIsConfirmedWithOk)
{
    std::filesystem::create_directories(folder);
    // The file holds 150 and (100,110) for the four fields checked below. The temporary stream is
    // closed at the end of the statement, so the text is on disk before the level is opened.
    std::ofstream(folder / "stored.xml") << R"xml(<level name="Stored" type="normal" time="999">
  <maze gridSize="11,10" cellSize="47" gridOffset="6,6"/>
  <objectList>
    <warpHole cellLoc="1,1" id="150" emergeDir="1"/>
    <warpHole cellLoc="8,8" id="150" emergeDir="3"/>
    <chainCounter cellLoc="4,4" wimbitCount="150" numJewelRange="(100,110)"/>
    <wimbitHome cellLoc="6,6" color="Green" minCount="150"/>
  </objectList>
</level>)xml";
    ASSERT_TRUE(editor->open("stored"));
    // The chain counter is opened twice, once for each of its two fields.
    const struct {
        Point cell;
        const char* name;
        const char* value;
    } stored[] = {
        { Point { 1, 1 }, "id", "150" },
        { Point { 4, 4 }, "wimbitCount", "150" },
        { Point { 4, 4 }, "numJewelRange", "(100,110)" },
        { Point { 6, 6 }, "minCount", "150" },
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.name);
        ctrl = true;
        editor->onCellClick(c.cell);
        ASSERT_NE(editor->getDialog(), nullptr);
        EXPECT_EQ(editor->getDialog()->getString(c.name, ""), c.value);
        // OK with nothing typed puts all the object's values through the dialog. It must neither
        // refuse a stored one nor count it as a change.
        editor->getDialog()->ok();
        ASSERT_FALSE(editor->isDialogOpen()) << editor->getDialog()->getMessage();
        EXPECT_FALSE(editor->isUnsaved()) << "the values are as they were";
    }
    EXPECT_EQ(homeAt(Point { 6, 6 })->minCount, 150);
}

TEST_F(EditorTest, AFailedOpenStartsANewUnnamedLevel)
{
    std::filesystem::create_directories(folder);
    // The text breaks off inside the second edge. The first is complete and would make a wall at
    // 1, 1, so the check for an open edge there shows that nothing half-read stays in the new
    // level.
    std::ofstream(folder / "broken.xml") << "<level name=\"Half\"><maze gridSize=\"11,10\" cellSize=\"47\">"
                                            "<edge dir=\"h\" edgeIndex=\"1,1\" edgeType=\"0\"/><edge";
    // Gives the editor a file name before the failed open, so that losing the name can be seen.
    ASSERT_TRUE(editor->saveAs("other"));
    editor->placeCageSpawner(Point { 1, 1 });
    EXPECT_FALSE(editor->open("broken"));
    EXPECT_EQ(editor->getFileName(), "") << "a save must not write the half-read level over the file";
    EXPECT_TRUE(editor->getObjects().empty());
    EXPECT_EQ(editor->getMaze()->getHEdge(Point { 1, 1 }).getType(), game::EdgeType::Open);
    // Neither "Half" from the broken file nor the old level's name is kept.
    EXPECT_EQ(editor->getName(), "Untitled");
    // A name with no file leaves the level being edited alone.
    editor->placeCageSpawner(Point { 2, 2 });
    // Here there is nothing to read, so the failure comes before the level is emptied. With the
    // broken file above, the old level was already gone.
    EXPECT_FALSE(editor->open("missing"));
    EXPECT_EQ(objectsAt(Point { 2, 2 }), (std::vector<std::string> { "CageSpawner" }));
}

// Grids the editor cannot show are refused with a message and a new level; the work is the new level's
// 110 cell and 220 wall highlights, never the file's millions.
TEST_F(EditorTest, AGridTheEditorCannotShowIsRefusedWithAMessage)
{
    // An empty reason means that a message must come but its words are not checked.
    const struct {
        const char* what;
        const char* maze;
        const char* reason;
    } cases[] = {
        { "a huge grid", R"(gridSize="100000,100000" cellSize="47")",
            "its grid of 1024 x 1024 cells does not fit the screen" },
        { "cells too small to point at", R"(gridSize="30,20" cellSize="8")",
            "its cells of 8 pixels are smaller than 16" },
        { "a grid off the screen", R"(gridSize="11,10" cellSize="47" gridOffset="-20,6")",
            "its grid of 11 x 10 cells does not fit the screen" },
        { "no cells", R"(gridSize="0,4" cellSize="47")", "" },
    };
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "hostile.xml") << "<level name=\"Big\"><maze " << c.maze
                                              << R"(/><objectList><cageSpawner cellLoc="3,3"/></objectList></level>)";
        dialogs.messages.clear();
        // An object in the level each time, so that the empty list below shows a new level was
        // started and not that the old one was empty.
        editor->placeCageSpawner(Point { 1, 1 });
        EXPECT_FALSE(editor->open("hostile"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        if (*c.reason) {
            EXPECT_EQ(dialogs.messages[0],
                std::string("Load Error: The editor cannot show the level hostile: ") + c.reason
                    + ". A new level was started.");
        }
        EXPECT_EQ(editor->getFileName(), "");
        EXPECT_TRUE(editor->getObjects().empty());
        EXPECT_EQ(editor->getMaze()->getWidth(), 11);
        // The counts belong to the new 11 x 10 level; a highlight built for the refused grid would
        // show up here as a surplus.
        EXPECT_EQ(screen->getCellLayer()->getChildCount(), 110u);
        EXPECT_EQ(screen->getWallLayer()->getChildCount(), 220u);
    }
    // Cells of no size are read as the game's own, so that nothing piles up in a corner.
    std::ofstream(folder / "flat.xml") << R"(<level><maze gridSize="11,10" cellSize="0"/><objectList>)"
                                          R"(<cageSpawner cellLoc="3,3"/></objectList></level>)";
    EXPECT_TRUE(editor->open("flat"));
    // A size of 0 is replaced by 47 on reading, so this grid has the usual measures and is
    // accepted.
    EXPECT_EQ(editor->getMaze()->getCellSize(), 47);
    EXPECT_EQ(objectsAt(Point { 3, 3 }), (std::vector<std::string> { "CageSpawner" }));
}

TEST_F(EditorTest, TheShippedDataHoldsEveryNameTheEditorLooksUp)
{
    engine::TransitionScreen* layout = screen->getLayout();
    auto* modes = layout->find<engine::RadioGroup>("mainSelection");
    ASSERT_NE(modes, nullptr);
    for (const char* mode : { "editModePlayerSpawn", "editModeCageSpawn", "editModeWimbitHome", "editModeMonster",
             "editModePowerup", "editModeFloor", "editModeWall" }) {
        EXPECT_NE(layout->find<engine::Checkbox>(mode), nullptr) << mode;
        // Selecting in the radio group alone must be enough for the screen to report the mode,
        // which ties the names in the layout to those in the code.
        modes->setSelection(mode);
        EXPECT_EQ(screen->getEditMode(), mode);
    }
    // The code finds these by name, so renaming one in the layout breaks the editor without any
    // compile error.
    for (const char* name : { "editorColorBtn", "editorCageTypeBtn", "editorMonsterBtn", "editorDeviceBtn",
             "editorWallTypeBtn", "editorFloorBtn", "editorLevelTypeBtn", "editorTimeBtn", "editorThemeBtn",
             "editorNamesBtn", "editorNewBtn", "editorOpenBtn", "editorSaveBtn", "editorPlayBtn", "editorExitBtn" })
        EXPECT_NE(layout->find<engine::TextButton>(name), nullptr) << name;
    for (const char* name : { "editorLevelNameText", "editorFileText" })
        EXPECT_NE(layout->find<engine::TextItem>(name), nullptr) << name;
    for (const char* image : { "cellHighlight", "hWallSegment", "vWallSegment", "hWallSecret", "vWallSecret",
             "playerSpawner", "DecoMissingEditor" })
        EXPECT_NE(theme->getImage(image), nullptr) << image;
    EXPECT_NE(theme->getFont("editorFont"), nullptr);
    // The count must exceed 6 because tiles are numbered from 0 and tile 6 is the void.
    EXPECT_GT(theme->getFloorTileCount(), 6);
    EXPECT_NE(app.getImage(EditorScreen::kVoidOverlay), nullptr);

    Ref<engine::TransitionScreen> panel = new engine::TransitionScreen;
    ASSERT_TRUE(panel->loadLayout(ParamDialog::kLayout));
    EXPECT_NE(panel->find<engine::ListBox>("paramNameList"), nullptr);
    EXPECT_NE(panel->find<engine::EditBox>("paramValueBox"), nullptr);
    // The panel's default and cancel actions come from the layout file, while the dialog compares
    // them with its own constants, so the two texts have to agree.
    EXPECT_EQ(panel->getDefaultAction(), ParamDialog::kOkAction);
    EXPECT_EQ(panel->getCancelAction(), ParamDialog::kCancelAction);
}

// The editor shows the maze a level is built on: a level's decos are kept for its file but never drawn,
// neither as pictures on the screen nor stamped into the maze's picture.
TEST_F(EditorTest, ALevelsDecosAreKeptForItsFileButNeverDrawn)
{
    std::ifstream in(paths.tree / "res/levels/meadow01.xml", std::ios::binary);
    // The extra brackets around the first argument keep this from being read as the declaration of
    // a function.
    const std::string decorated((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = decorated.find("<decoList>");
    const std::string end = "</decoList>";
    const size_t to = decorated.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string bare = decorated;
    // The length runs from the opening tag to the end of the closing one, so the two files differ
    // in the deco list and in nothing else.
    bare.erase(from, to + end.size() - from);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "decorated.xml", std::ios::binary) << decorated;
    std::ofstream(folder / "bare.xml", std::ios::binary) << bare;
    // Opens the level and returns a copy of the maze's picture, since the next open may redraw or
    // replace the bitmap. It uses expectations and not assertions, because an assertion can only
    // leave a function that returns nothing; without a bitmap it returns an empty list.
    const auto mazePicture = [&](const std::string& name) {
        EXPECT_TRUE(editor->open(name)) << name;
        auto* picture = dynamic_cast<engine::MemoryBitmap*>(screen->getBackground());
        EXPECT_NE(picture, nullptr) << name;
        if (!picture)
            return std::vector<uint32_t> {};
        const uint32_t* pixels = picture->pixels();
        return std::vector<uint32_t>(
            pixels, pixels + static_cast<size_t>(picture->getWidth()) * static_cast<size_t>(picture->getHeight()));
    };
    const std::vector<uint32_t> plain = mazePicture("bare");
    EXPECT_TRUE(editor->getDecos().empty());
    const std::vector<uint32_t> withDecos = mazePicture("decorated");
    ASSERT_EQ(editor->getDecos().size(), 8u);
    for (const Ref<game::Deco>& deco : editor->getDecos()) {
        // A deco without a picture could not have been drawn anyway, and the comparison below
        // would prove nothing.
        EXPECT_TRUE(deco->hasImage()) << deco->getName() << " has a picture to draw";
        EXPECT_EQ(deco->getParent(), nullptr) << deco->getName() << " is on the screen";
    }
    // Guards the comparison: two pictures that both failed to load would be equal as well.
    ASSERT_FALSE(plain.empty());
    // Compared as one yes or no, so a failure prints the sentence and not the pixels.
    EXPECT_TRUE(withDecos == plain) << "the decos were drawn into the maze";
}

} // namespace

namespace {

// The dialog a save of an unnamed level opens, with the file name typed and OK pressed.
void answerSaveName(LevelEditor& editor, const std::string& name)
{
    // A failed assertion leaves this helper but not the test that called it, so callers go on to
    // check the file or the dialog themselves.
    ParamDialog* dialog = editor.getDialog();
    ASSERT_NE(dialog, nullptr) << "an unnamed level asks for its name";
    ASSERT_EQ(dialog->getNames()[0], LevelEditor::kFileNameField);
    // The dialog has to stand on the file name before text is typed, or the text would go to
    // whichever field is selected.
    dialog->selectName(0);
    dialog->setEditText(name);
    dialog->ok();
}

TEST_F(EditorTest, TheFilePanelShowsTheNameWithoutTheUnsavedMarkOnceTheNameDialogHasSaved)
{
    editor->placePlayerSpawner(Point { 5, 5 });
    // With no name known, save() opens the dialog and returns without writing. The file is written
    // when OK is pressed.
    editor->save();
    answerSaveName(*editor, "named");
    ASSERT_TRUE(std::filesystem::exists(folder / "named.xml"));
    auto* file = screen->getLayout()->find<engine::TextItem>("editorFileText");
    ASSERT_NE(file, nullptr);
    // Nothing here calls showChoices(), so the save that follows the dialog has to refresh the
    // panel itself.
    EXPECT_EQ(file->getText(), "named");
}

TEST_F(EditorTest, NewThenSaveAsksForANameAndNeverWritesOverTheLevelSavedBefore)
{
    editor->placePlayerSpawner(Point { 5, 5 });
    editor->placeCageSpawner(Point { 1, 1 });
    editor->save();
    answerSaveName(*editor, "first");
    ASSERT_FALSE(editor->isDialogOpen());
    ASSERT_TRUE(std::filesystem::exists(folder / "first.xml"));
    EXPECT_EQ(editor->getSaveName(), "first");
    const std::string before = readFile(folder / "first.xml");

    editor->newLevel();
    // The save name is the one the next save will use, the file name the file the level was read
    // from or written to. Both must be empty: with "first" still in either, the next save could go
    // to the old file.
    EXPECT_EQ(editor->getSaveName(), "") << "a new level has no name until given one";
    EXPECT_EQ(editor->getFileName(), "");
    auto* file = screen->getLayout()->find<engine::TextItem>("editorFileText");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getText(), "(not saved)");
    editor->placePlayerSpawner(Point { 2, 2 });
    editor->save();
    ParamDialog* dialog = editor->getDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getEditText(), "") << "the old name is not offered";
    // OK without a name is refused in the dialog, which stays open saying why; Cancel saves nothing.
    dialog->ok();
    // The very same dialog, not a new one opened after the refusal.
    ASSERT_EQ(editor->getDialog(), dialog) << "the dialog that refused the empty name stays open";
    EXPECT_NE(editor->getDialog()->getMessage().find("file name"), std::string::npos)
        << editor->getDialog()->getMessage();
    dialog->cancel();
    EXPECT_EQ(readFile(folder / "first.xml"), before);
    EXPECT_EQ(game::EditorFiles::savedLevels(), (std::vector<std::string> { "first" }));
    // Cancel is no save, so the level still counts as changed.
    EXPECT_TRUE(editor->isUnsaved());

    editor->save();
    answerSaveName(*editor, "second");
    EXPECT_EQ(readFile(folder / "first.xml"), before);
    EXPECT_EQ(game::EditorFiles::savedLevels(), (std::vector<std::string> { "first", "second" }));
    EXPECT_FALSE(editor->isUnsaved());
    // No file was replaced at any point, so nothing had to be asked.
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(EditorTest, SavingOntoAnotherSavedLevelAsksBeforeReplacingIt)
{
    editor->placeCageSpawner(Point { 1, 1 });
    ASSERT_TRUE(editor->saveAs("taken"));
    const std::string before = readFile(folder / "taken.xml");
    editor->newLevel();
    editor->placePlayerSpawner(Point { 3, 3 });
    // With a save name set, save() skips the name dialog and meets the existing file directly.
    editor->setSaveName("taken");

    dialogs.yes = false;
    editor->save();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the box
    // begins with the caption.
    EXPECT_EQ(dialogs.questions[0].rfind(std::string(LevelEditor::kReplaceCaption) + ": ", 0), 0u);
    EXPECT_NE(dialogs.questions[0].find("taken"), std::string::npos);
    EXPECT_EQ(readFile(folder / "taken.xml"), before) << "No keeps the old file byte for byte";
    EXPECT_TRUE(editor->isUnsaved());
    // The refused name must not become the level's file. If it did, the next save would take
    // "taken" for the level's own file and replace it without asking.
    EXPECT_EQ(editor->getFileName(), "");
    auto* file = screen->getLayout()->find<engine::TextItem>("editorFileText");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getText(), "(not saved) *") << "the panel names the level held, not the other one";

    dialogs.yes = true;
    // Given again, so that this attempt does not depend on what the refusal did with the name.
    editor->setSaveName("taken");
    editor->save();
    EXPECT_EQ(dialogs.questions.size(), 2u);
    // The old file held a cage spawner and the new level holds a player spawner, so the bytes must
    // differ once the save goes through.
    EXPECT_NE(readFile(folder / "taken.xml"), before);
    EXPECT_FALSE(editor->isUnsaved());
    EXPECT_EQ(editor->getFileName(), "taken");
    // Its own file is saved again without a question.
    editor->placeCageSpawner(Point { 4, 4 });
    editor->save();
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_FALSE(editor->isUnsaved());
}

TEST_F(EditorTest, TheOpenChooserListsTheSavedLevelsAndOpensTheChosenOne)
{
    Ref<game::EditorLevelChooser> chooser = new game::EditorLevelChooser;
    ASSERT_TRUE(chooser->loadLayout(game::EditorLevelChooser::kLayout));
    chooser->init();
    ASSERT_NE(chooser->getList(), nullptr);
    auto* message = chooser->find<engine::TextItem>("message");
    ASSERT_NE(message, nullptr);
    // No level has been saved yet, which must give an empty list and its own text, not a failure.
    chooser->refill("");
    EXPECT_TRUE(chooser->getNames().empty());
    EXPECT_EQ(chooser->getChosenName(), "");
    EXPECT_EQ(message->getText(), game::EditorLevelChooser::kNoneText);

    // Saved out of order, so the sorted list below cannot be the order of saving.
    for (const char* name : { "beta", "Alpha", "gamma" }) {
        editor->newLevel();
        editor->setName(std::string("Level ") + name);
        ASSERT_TRUE(editor->saveAs(name));
    }
    // Files that no level name can make stay out of the list.
    std::ofstream(folder / "notes.txt") << "x";
    std::ofstream(folder / "two words.xml") << "<level/>";
    std::filesystem::create_directory(folder / "folder.xml");
    editor->newLevel();
    // A new level has no save name, so no entry matches and the first one is chosen.
    chooser->refill(editor->getSaveName());
    EXPECT_EQ(chooser->getNames(), (std::vector<std::string> { "Alpha", "beta", "gamma" }));
    EXPECT_EQ(message->getText(), game::EditorLevelChooser::kPickText);
    EXPECT_EQ(chooser->getChosenName(), "Alpha");
    chooser->getList()->setSelectedIndex(2);
    ASSERT_EQ(chooser->getChosenName(), "gamma");
    ASSERT_TRUE(editor->open(chooser->getChosenName()));
    EXPECT_EQ(editor->getName(), "Level gamma");
    EXPECT_EQ(editor->getSaveName(), "gamma");
    chooser->refill(editor->getSaveName());
    EXPECT_EQ(chooser->getChosenName(), "gamma") << "the open level is the one chosen";
}

TEST_F(EditorTest, TheOpenChooserShowsManyLevelsPageByPage)
{
    Ref<game::EditorLevelChooser> chooser = new game::EditorLevelChooser;
    ASSERT_TRUE(chooser->loadLayout(game::EditorLevelChooser::kLayout));
    chooser->init();
    // Taken from the layout, so that the numbers below hold for whatever height the list has
    // there.
    const int32_t rows = chooser->getList()->getVisibleRowCount();
    ASSERT_GT(rows, 3);
    std::filesystem::create_directories(folder);
    // Two full pages and one level more. With 10 rows, for example, that is 21 levels, level00 to
    // level20, on pages 0, 1 and 2.
    const int32_t count = rows * 2 + 1;
    // A leading zero makes the names sort as the numbers do. This works up to 99, which is enough
    // while a page has fewer than 50 rows.
    const auto name = [](int32_t i) { return std::string(i < 10 ? "level0" : "level") + std::to_string(i); };
    for (int32_t i = 0; i < count; ++i)
        std::ofstream(folder / (name(i) + ".xml")) << "<level/>";
    // Number rows + 1 is the second row of page 1. In the example with 10 rows, level11 is found
    // there and stays the one chosen.
    chooser->refill(name(rows + 1));
    EXPECT_EQ(chooser->getPageCount(), 3);
    EXPECT_EQ(chooser->getPage(), 1) << "the page of the open level";
    EXPECT_EQ(chooser->getChosenName(), name(rows + 1));
    chooser->turnPage(1);
    EXPECT_EQ(chooser->getPage(), 2);
    EXPECT_EQ(chooser->getList()->getRowCount(), 1);
    // Turning the page chooses a row on the new one; the last page has just one to offer.
    EXPECT_EQ(chooser->getChosenName(), name(count - 1));
    EXPECT_FALSE(chooser->getComponent("levelNext")->isVisible());
    // A turn past either end stops at the end: 2 + 5 stays on 2, and 2 - 9 goes to 0. The button
    // leading further is hidden there.
    chooser->turnPage(5);
    EXPECT_EQ(chooser->getPage(), 2);
    chooser->turnPage(-9);
    EXPECT_EQ(chooser->getPage(), 0);
    EXPECT_EQ(chooser->getChosenName(), "level00");
    EXPECT_FALSE(chooser->getComponent("levelPrev")->isVisible());
    EXPECT_TRUE(chooser->getComponent("levelNext")->isVisible());
}

// Each field refuses what it cannot keep, says why and keeps its old value; what it can keep is written in
// its own form.
TEST_F(EditorTest, TheDialogRefusesAValueItsFieldCannotTake)
{
    // One character over the limit of 64. It has its own variable because the table keeps a
    // pointer into it, which must stay valid as long as the table is used.
    const std::string longTitle(65, 'n');
    // Each row holds the field, its valid old value, the text typed and a part of the reason. A
    // number too large even for 64 bits is still out of range and not "not a number", 2147483648
    // is one more than 32 signed bits hold, and 1e400, too large for a double, is no time at all.
    const struct {
        const char* field;
        const char* old;
        const char* typed;
        const char* reason;
    } refused[] = {
        { "minCount", "2", "abc", "is not a number" },
        { "minCount", "2", "", "is not a number" },
        { "minCount", "2", "3x", "is not a number" },
        { "minCount", "2", "-1", "out of range" },
        { "minCount", "2", "10000", "out of range" },
        { "minCount", "2", "99999999999999999999", "out of range" },
        { "wimbitCount", "5", "0", "out of range" },
        { "id", "1", "2147483648", "out of range" },
        { "id", "1", "1.5", "is not a number" },
        { "emergeDir", "0", "7", "is not a direction" },
        { "emergeDir", "0", "Up", "is not a direction" },
        { "jewelPointRange", "(3,5)", "(5,3)", "ends below its start" },
        { "jewelPointRange", "(3,5)", "(1,x)", "is not a range" },
        { "jewelPointRange", "(3,5)", "(1,2,3)", "is not a range" },
        { "numJewelRange", "(5,5)", "(1,4000000000)", "out of range" },
        { "jewelLifeTime", "(12,12.5)", "nan", "is not a time" },
        { "jewelLifeTime", "(12,12.5)", "(0,1000)", "out of range" },
        { "jewelPointRange", "(3,5)", "(3,10001)", "out of range" },
        { "jewelLifeTime", "(12,12.5)", "1e400", "is not a time" },
        { "color", "Green", "Red", "is not a colour" },
        { ParamRules::kFileNameField, "mine", "../escape", "cannot name a file" },
        { ParamRules::kLevelNameField, "Mine", longTitle.c_str(), "at most 64" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        Ref<ParamDialog> dialog = new ParamDialog;
        engine::AttributeSet params;
        params.setString(c.field, c.old);
        dialog->setParams(params);
        dialog->setCheck(&ParamRules::check);
        // Set by the callback, which runs when the dialog closes, so it stays false as long as the
        // value is refused.
        bool closed = false;
        ASSERT_TRUE(dialog->run(nullptr, [&](bool, ParamDialog&) { closed = true; }));
        dialog->setEditText(c.typed);
        dialog->ok();
        EXPECT_FALSE(closed) << "the dialog stays open on a refused value";
        EXPECT_EQ(dialog->getString(c.field, ""), c.old);
        // The box shows the old value again, so a second OK would confirm what the object already
        // has.
        EXPECT_EQ(dialog->getEditText(), c.old);
        EXPECT_NE(dialog->getMessage().find(c.reason), std::string::npos) << dialog->getMessage();
        EXPECT_EQ(dialog->getMessage().rfind(std::string(c.field) + ": ", 0), 0u) << dialog->getMessage();
        // Needed for the next row: while this dialog is open, no other one can run.
        dialog->cancel();
    }
    // What is kept is the field's own form: spaces and a plus sign are dropped, a direction
    // becomes its number, a colour gets its capital, one number becomes a range from itself to
    // itself, and times get six decimals. The empty file name passes this check, so its refusal
    // when saving is made elsewhere.
    const struct {
        const char* field;
        const char* typed;
        const char* kept;
    } accepted[] = {
        { "minCount", " 7 ", "7" },
        { "minCount", "+0", "0" },
        { "emergeDir", "West", "3" },
        { "color", "blue", "Blue" },
        { "jewelPointRange", "4", "(4,4)" },
        { "jewelLifeTime", "( 2 , 3.5 )", "(2.000000,3.500000)" },
        { "spawnParams", "E3 P1 W3", "E3 P1 W3" },
        { ParamRules::kFileNameField, "", "" },
        { ParamRules::kLevelNameField, " Short one ", "Short one" },
        { ParamRules::kLevelNameField, "A very long name for a level board", "A very long name for a level board" },
        { ParamRules::kLevelNameField, "", "" },
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        Ref<ParamDialog> dialog = new ParamDialog;
        engine::AttributeSet params;
        // "old" fits few of these fields, but the typed text takes its place before OK judges the
        // value.
        params.setString(c.field, "old");
        dialog->setParams(params);
        dialog->setCheck(&ParamRules::check);
        // Starts as a text no row expects, so a dialog that stayed open is told apart from one
        // that was cancelled.
        std::string kept = "not closed";
        ASSERT_TRUE(dialog->run(nullptr, [&](bool ok, ParamDialog& closing) {
            kept = ok ? closing.getString(c.field, "") : "cancelled";
        }));
        dialog->setEditText(c.typed);
        dialog->ok();
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(EditorTest, ARefusedValueInTheEditorKeepsTheObjectsOldValueAndSaysWhyOnThePanel)
{
    const Point cell { 6, 6 };
    editor->placeHome(cell);
    // Set directly, so the old value differs from the 0 a home starts with and restoring it can be
    // told from clearing it.
    homeAt(cell)->minCount = 2;
    ctrl = true;
    editor->onCellClick(cell);
    ParamDialog* dialog = editor->getDialog();
    ASSERT_NE(dialog, nullptr);
    auto* message = dialog->getPanel()->find<engine::TextItem>("paramMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getText(), "");
    auto* title = dialog->getPanel()->find<engine::TextItem>("paramTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Home") << "the kind's name, not its class";

    dialog->setEditText("abc");
    // Leaving a field checks it just as OK does. The refused text is dropped, 2 is put back, and
    // the note is not selected.
    dialog->selectName(1);
    EXPECT_EQ(dialog->getSelectedIndex(), 0) << "leaving a refused field stays on it";
    EXPECT_EQ(dialog->getEditText(), "2");
    EXPECT_NE(message->getText(), "");
    dialog->setEditText("abc");
    dialog->ok();
    ASSERT_TRUE(editor->isDialogOpen());
    EXPECT_EQ(homeAt(cell)->minCount, 2);
    // The reason is wrapped into the panel's line width.
    engine::Font* font = message->getFont();
    ASSERT_NE(font, nullptr);
    // The reason must be longer than one line here, or the width check below would not test any
    // wrapping.
    EXPECT_GT(message->getLines().size(), 1u);
    for (const std::string& line : message->getLines())
        EXPECT_LE(font->getStringWidth(line), ParamDialog::kMessageWidth) << line;
    // The refusal leaves the dialog in working order: a good value typed afterwards is taken and
    // closes it.
    dialog->setEditText("4");
    dialog->ok();
    EXPECT_FALSE(editor->isDialogOpen());
    EXPECT_EQ(homeAt(cell)->minCount, 4);
}

TEST_F(EditorTest, ThePanelNamesTheKindsAsAPlayerDoesAndKeepsLongNamesReadable)
{
    engine::TransitionScreen* layout = screen->getLayout();
    auto* device = layout->find<engine::TextButton>("editorDeviceBtn");
    ASSERT_NE(device, nullptr);
    // Each device is shown by its readable name, which must differ from the class name and fit the
    // button without being cut.
    for (int32_t i = 0; i < LevelEditor::kDeviceCount; ++i) {
        editor->setDevice(i);
        screen->showChoices();
        const std::string shown = device->getLabel()->getText();
        EXPECT_EQ(shown, game::KindNames::of(LevelEditor::kDeviceTypeNames[i]));
        EXPECT_NE(shown, LevelEditor::kDeviceTypeNames[i]);
        EXPECT_EQ(shown.find("..."), std::string::npos) << shown;
    }
    editor->setDevice(0);
    screen->showChoices();
    EXPECT_EQ(device->getLabel()->getText(), "Chain counter");

    auto* name = layout->find<engine::TextItem>("editorLevelNameText");
    ASSERT_NE(name, nullptr);
    editor->setName("The longest level name anyone ever gave");
    screen->showChoices();
    ASSERT_EQ(name->getLines().size(), 1u);
    EXPECT_EQ(name->getText().rfind("The long", 0), 0u) << name->getText();
    // A name too wide for its 100 pixels loses its end and gets three dots, instead of being
    // wrapped or drawn narrower.
    EXPECT_EQ(name->getText().substr(name->getText().size() - 3), "...");
    EXPECT_LE(name->getFont()->getStringWidth(name->getText()), 100);
    EXPECT_FLOAT_EQ(name->getScale().x, 1.0f) << "never squeezed";
}

// While the parameter dialog is open the editor's own choices wait: none of them changes the level or what
// the next click places, and each works again once the dialog is closed.
TEST_F(EditorTest, TheEditorsChoicesDoNothingWhileTheParameterDialogIsOpen)
{
    test::FakeGame fake;
    // The state works on the fixture's real editor here, while the game around it is a double, so
    // a command has its full effect on the level.
    fake.editor.levelEditor = editor.get();
    engine::Ref<game::EditorState> state = new game::EditorState(&fake.flow, fake.editor, fake.run);
    // With a name set, editorSave writes the file at once. Without one it would open the name
    // dialog, and the last choice could not change the picture.
    editor->setSaveName("waiting");
    // Puts everything the choices can change into one text: colour, cage type, device, wall type,
    // floor tile, level type, time, theme, and whether the file exists. Comparing two of them
    // shows that nothing moved, or that something did, without a check for each choice.
    const auto picture = [this] {
        return std::to_string(game::followerColorIndex(editor->getColor())) + " "
            + std::to_string(static_cast<int32_t>(editor->getCageType())) + " "
            + std::to_string(editor->getDevice()) + " " + std::to_string(game::edgeTypeNumber(editor->getWallType())) + " "
            + std::to_string(editor->getFloorTile()) + " " + std::string(game::levelTypeName(editor->getType()))
            + " " + std::to_string(editor->getTimeLimit()) + " " + editor->getThemeName() + " "
            + (std::filesystem::exists(folder / "waiting.xml") ? "saved" : "unsaved");
    };
    const Point cell { 6, 6 };
    editor->placeHome(cell);
    ctrl = true;
    editor->onCellClick(cell);
    // Released again, so that the dialog alone, and not the key, is what holds the choices back.
    ctrl = false;
    ASSERT_TRUE(editor->isDialogOpen());
    const char* choices[] = { "editorNextColor", "editorNextCageType", "editorNextDevice", "editorNextWallType",
        "editorNextFloor", "editorNextLevelType", "editorNextTime", "editorNextTheme", "editorSave" };
    for (const char* choice : choices) {
        SCOPED_TRACE(choice);
        const std::string before = picture();
        state->onCommand(choice);
        EXPECT_EQ(picture(), before);
        EXPECT_TRUE(editor->isDialogOpen());
    }
    editor->getDialog()->cancel();
    ASSERT_FALSE(editor->isDialogOpen());
    // The same list must now have an effect each time, which proves that the first loop was
    // stopped by the dialog and not by commands that do nothing. For editorSave the change is the
    // new file, from "unsaved" to "saved".
    for (const char* choice : choices) {
        SCOPED_TRACE(choice);
        const std::string before = picture();
        state->onCommand(choice);
        EXPECT_NE(picture(), before);
    }
}

} // namespace
