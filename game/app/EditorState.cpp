/*
 * Turns command strings and keys into changes to the edited level, and runs a play-test of its
 * file. onCommand() handles leaving, testing and tool modes itself, passes what remains to
 * onChoice(), and redraws the choices when that accepts the command. The level is reached through
 * Game, not held by a state, so it is still there when a test ends and a new EditorState takes
 * over. The test state builds its controller in enter(), loads the level in update(), and leaves
 * by raising m_leaving, which update() turns into the switch.
 */
#include "game/app/EditorState.h"

#include <exception>
#include <iterator>

#include "engine/core/App.h"
#include "engine/os/DialogService.h"
#include "game/app/EditorScreen.h"
#include "game/app/Game.h"
#include "game/app/LevelEditor.h"
#include "game/app/MainMenuState.h"
#include "game/creatures/MonsterManifest.h"

namespace game {

namespace {

constexpr int32_t kKeyC = 67;
constexpr int32_t kColorCount = 5;
constexpr int32_t kCageTypeCount = 3;
constexpr int32_t kEdgeTypeCount = 7;
constexpr int32_t kFloorTileCount = 8;
const int32_t kTimes[] = { 999, 60, 90, 120, 180, 240, 300 };
// The world themes a level can be play-tested in; empty is the editor's own.
const char* const kThemes[] = { "", "res/Themes/meadowTheme.xml" };

// Steps to the following choice and wraps at the end: with a count of 5, 4 becomes 0, and so does
// -1. A count of zero, as with no monster manifest, gives 0 instead of dividing by zero.
int32_t next(int32_t value, int32_t count)
{
    return count > 0 ? (value + 1 + count) % count : 0;
}

// A value that is not in the table gives index 0. A time limit of 75 therefore moves on to 999,
// and so does 300, the last entry.
template <typename T, size_t N> size_t nextIndex(const T (&values)[N], const T& current)
{
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == current)
            return (i + 1) % N;
    }
    return 0;
}

} // namespace

EditorState::EditorState(Game* game)
    : GameState(game)
{
}

EditorState::~EditorState() = default;

LevelEditor* EditorState::editor() const
{
    return m_game->getLevelEditor();
}

EditorScreen* EditorState::screen() const
{
    return m_game->getEditorScreen();
}

void EditorState::enter()
{
    if (engine::MusicPlayer* music = m_game->getMusicPlayer())
        music->stop();
    if (engine::Container* background = m_game->getMenuBackground())
        background->setVisible(false);
    showEditor();
    LevelEditor* level = editor();
    if (!level)
        return;
    // Coming back from a play-test finds a level already there, so only its view is rebuilt. A new
    // level is made just when there is none.
    if (!level->hasLevel())
        level->newLevel();
    else if (EditorScreen* editorScreen = screen())
        editorScreen->buildEditorView();
}

void EditorState::showEditor()
{
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    if (screens && screen())
        screens->queueScreen(screen(), 0.0f);
}

void EditorState::onKeyDown(int32_t key)
{
    LevelEditor* level = editor();
    // The key is ignored while a dialog is open, so that typing the letter into a text box does
    // not bring up the converter.
    if (key == kKeyC && !(level && level->isDialogOpen()))
        m_game->openMapConverter();
}

void EditorState::onCommand(const std::string& text)
{
    LevelEditor* level = editor();
    if (!level)
        return;
    if (text == "editorExit") {
        if (level->confirmDiscard()) {
            m_game->queueMenuMusic();
            m_game->switchState(new MainMenuState(m_game));
        }
    } else if (text == "editorPlay") {
        // The test loads the level from its file, so edits that were not saved would be missing
        // from it. The user settles those first, and a level without a file name is refused. The
        // mode chooser then answers with one of the editTry commands below.
        if (!level->confirmDiscard())
            return;
        if (level->getFileName().empty()) {
            os::dialogService().showMessage("Play Test", "Save the level before trying it.", false);
            return;
        }
        if (engine::ScreenMgr* screens = m_game->getScreenMgr())
            screens->queueScreen(m_game->getEditModeChooser(), 0.0f);
    } else if (text == "editTryModeNormal") {
        m_game->switchState(new EditorTestState(m_game, 0));
    } else if (text == "editTryModeRetro") {
        m_game->switchState(new EditorTestState(m_game, 1));
    } else if (text == "editTryCancel") {
        showEditor();
    } else if (text.rfind("editMode", 0) == 0) {
        if (EditorScreen* editorScreen = screen())
            editorScreen->applyEditMode(text);
    } else if (onChoice(text)) {
        if (EditorScreen* editorScreen = screen())
            editorScreen->showChoices();
    }
}

// Needs a non-null editor, which onCommand() has checked. The result is true for a known command
// even when the user declines to discard the level; false means an unknown command or an open
// dialog, and nothing has been changed.
bool EditorState::onChoice(const std::string& text)
{
    LevelEditor& level = *editor();
    if (level.isDialogOpen())
        return false;
    // Colour, cage, monster, device, wall and floor only choose what is placed next, so they leave
    // the unsaved mark alone. Level type, time limit and theme belong to the level and set it.
    if (text == "editorNextColor") {
        level.setColor(next(level.getColor(), kColorCount));
    } else if (text == "editorNextCageType") {
        level.setCageType(next(level.getCageType(), kCageTypeCount));
    } else if (text == "editorNextMonster") {
        auto* manifest = dynamic_cast<MonsterManifest*>(level.getMonsterManifest());
        level.setMonsterType(next(level.getMonsterType(), manifest ? manifest->getTypeCount() : 0));
    } else if (text == "editorNextDevice") {
        level.setDevice(next(level.getDevice(), LevelEditor::kDeviceCount));
    } else if (text == "editorNextWallType") {
        level.setWallType(next(level.getWallType(), kEdgeTypeCount));
    } else if (text == "editorNextFloor") {
        level.setFloorTile(next(level.getFloorTile(), kFloorTileCount));
    } else if (text == "editorNextLevelType") {
        level.setType(level.getType() == "normal" ? "bonus" : "normal");
        level.setUnsaved(true);
    } else if (text == "editorNextTime") {
        level.setTimeLimit(kTimes[nextIndex(kTimes, level.getTimeLimit())]);
        level.setUnsaved(true);
    } else if (text == "editorNextTheme") {
        // Index 0 also serves a theme name that matches no entry. With two entries, the empty name
        // leads to 1 and the meadow theme to (1 + 1) % 2 = 0.
        size_t index = 0;
        for (size_t i = 0; i < std::size(kThemes); ++i) {
            if (level.getThemeName() == kThemes[i])
                index = (i + 1) % std::size(kThemes);
        }
        level.setEditorTheme(kThemes[index]);
        level.setUnsaved(true);
    } else if (text == "editorNames") {
        editLevelNames();
    } else if (text == "editorNew") {
        if (level.confirmDiscard())
            level.newLevel();
    } else if (text == "editorOpen") {
        if (level.confirmDiscard())
            level.open(level.getSaveName());
    } else if (text == "editorSave") {
        level.saveAs(level.getSaveName());
    } else {
        return false;
    }
    return true;
}

// The level's own name and the name it is saved under, in the parameter dialog.
void EditorState::editLevelNames()
{
    LevelEditor* level = editor();
    engine::AttributeSet names;
    names.setString("fileName", level->getSaveName());
    names.setString("levelName", level->getName());
    // The handler may run after this method has returned, so it looks up the editor again and
    // refreshes the choices itself. Only a changed level name marks the level unsaved; a new save
    // name does not.
    level->editValues(names, [this](const engine::AttributeSet& edited) {
        LevelEditor* target = editor();
        if (!target)
            return;
        target->setSaveName(edited.getString("fileName", target->getSaveName()));
        const std::string name = edited.getString("levelName", target->getName());
        if (name != target->getName()) {
            target->setName(name);
            target->setUnsaved(true);
        }
        if (EditorScreen* editorScreen = screen())
            editorScreen->showChoices();
    });
}

EditorTestState::EditorTestState(Game* game, int32_t mode)
    : GameState(game)
    , m_mode(mode)
{
}

EditorTestState::~EditorTestState() = default;

void EditorTestState::enter()
{
    m_game->setPlayTesting(true);
    LevelEditor* level = m_game->getLevelEditor();
    GameScreen* gameScreen = m_game->getGameScreen();
    // Leaving is only flagged here; update() makes the switch, and without a controller it skips
    // the loading.
    if (!level || !gameScreen) {
        m_leaving = true;
        return;
    }
    m_controller = m_game->makeController(m_mode);
    m_theme = m_game->loadEditorWorldTheme(level->getThemeName());
    m_controller->setTheme(m_theme.get());
    m_controller->setCreatureTheme(m_game->getCreatureTheme());
    m_controller->setMonsterManifest(m_game->reloadEditorMonsterManifest());
    m_controller->createHud(kHud);
    m_controller->buildStartScreens();
    if (engine::ScreenMgr* screens = m_game->getScreenMgr())
        screens->queueScreen(gameScreen, 0.0f);
}

void EditorTestState::exit()
{
    m_game->setPlayTesting(false);
    m_controller.reset();
}

void EditorTestState::update(const engine::FrameEvent& event)
{
    // Success sets m_started and failure sets m_leaving, so the load is tried once. m_started is
    // set before startLevel(), which makes isGamePlay() true while the level starts.
    if (!m_leaving && m_controller && !m_started) {
        LevelEditor* level = m_game->getLevelEditor();
        if (!level || !m_controller->loadLevel(level->getFilePath())) {
            os::dialogService().showMessage(kLoadErrorCaption, kLoadErrorText, true);
            m_leaving = true;
        } else {
            m_started = true;
            m_controller->startLevel();
        }
    }
    if (!m_leaving && m_controller) {
        engine::FrameEvent frame = event;
        m_controller->update(frame);
    }
    // The switch waits for the controller's own calls to return: it releases the controller.
    if (m_leaving)
        m_game->switchState(new EditorState(m_game));
}

// Every end of the tried run, and leaving it, goes back to the editor with its level.
void EditorTestState::onCommand(const std::string& text)
{
    if (text == "gameLevelClear" || text == "gameOver" || text == "bonusLevelFailed" || text == "gamePause"
        || text == "gameExitYes" || text == "gameExitNoSave" || text == "pauseSaveQuit")
        backToEditor();
}

// Only raises the flag, because the command can come from inside the controller's update(), and
// switching there would release the controller while it is still running.
void EditorTestState::backToEditor()
{
    m_leaving = true;
}

void EditorTestState::onKeyDown(int32_t key)
{
    // Input reaches the controller only between a successful load and the end of the run; the
    // handlers below apply the same test.
    if (m_controller && m_started && !m_leaving)
        m_controller->onKeyDown(key);
}

void EditorTestState::onKeyUp(int32_t key)
{
    if (m_controller && m_started && !m_leaving)
        m_controller->onKeyUp(key);
}

void EditorTestState::onLeftButtonDown(const engine::Point&)
{
    if (m_controller && m_started && !m_leaving)
        m_controller->onLeftButtonDown();
}

void EditorTestState::onLeftButtonUp(const engine::Point&)
{
    if (m_controller && m_started && !m_leaving)
        m_controller->onLeftButtonUp();
}

void EditorTestState::onRightButtonDown(const engine::Point&)
{
    if (m_controller && m_started && !m_leaving)
        m_controller->onRightButtonDown();
}

} // namespace game
