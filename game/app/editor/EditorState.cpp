/*
 * Turns the text commands of the editor's layouts into calls on the level being edited, and runs a
 * saved level as a play-test. onCommand looks the text up in the action table. Most rows go
 * through choose(), which changes the level and then refreshes the panel, while the rows of the
 * Open chooser go through inChooser(). m_popup records which chooser lies over the editor, and
 * showPopup() and closePopup() keep it in step with the dimming and deactivation of the main
 * screens. tryLevel() switches to EditorTestState, whose enter() prepares the controller and whose
 * first update() loads the level file and passes control to the game's play state.
 */
#include "game/app/editor/EditorState.h"

#include <exception>
#include <iterator>

#include "engine/audio/MusicPlayer.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/os/DialogService.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/Container.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/editor/EditorLevelChooser.h"
#include "game/app/editor/EditorScreen.h"
#include "game/app/editor/LevelEditor.h"
#include "game/creatures/MonsterManifest.h"
#include "game/play/LevelRunner.h"
#include "game/world/CageSpawner.h"
#include "game/world/LevelManifest.h"

namespace game {

namespace {

constexpr int32_t kFloorTileCount = 8;
const int32_t kTimes[] = { 999, 60, 90, 120, 180, 240, 300 };
// The world themes a level can be play-tested in; empty is the editor's own.
const char* const kThemes[] = { "", "res/Themes/meadowTheme.xml" };

// Steps to the following number and wraps at count: next(7, 8) is (7 + 1 + 8) % 8 = 0. A value of
// -1 gives 0. A count of 0, as when there is no monster manifest, also gives 0 instead of dividing
// by zero.
int32_t next(int32_t value, int32_t count)
{
    return count > 0 ? (value + 1 + count) % count : 0;
}

// Gives the index after the entry equal to current, wrapping at the end. A value that is not in
// the table leads to index 0, so a level with an unlisted value joins the cycle at its start.
template <typename T, size_t N> size_t nextIndex(const T (&values)[N], const T& current)
{
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == current)
            return (i + 1) % N;
    }
    return 0;
}

} // namespace

EditorState::EditorState(FlowServices* services, EditorHost& editor, RunHost& run)
    : GameState(services)
    , m_editor(editor)
    , m_run(run)
{
}

EditorState::~EditorState() = default;

LevelEditor* EditorState::editor() const
{
    return m_editor.getLevelEditor();
}

EditorScreen* EditorState::screen() const
{
    return m_editor.getEditorScreen();
}

// Runs on each entry to the state, so it also undoes the play-testing flag that EditorTestState
// sets. The menu's music and background are put away here because the editor draws its own screen.
void EditorState::enter()
{
    m_editor.setPlayTesting(false);
    if (engine::MusicPlayer* music = m_services->getMusicPlayer())
        music->stop();
    if (engine::Container* background = m_services->getMenuBackground())
        background->setVisible(false);
    showEditor();
    LevelEditor* level = editor();
    if (!level)
        return;
    // newLevel() builds the editor view itself, so the explicit rebuild is needed just for a level
    // that is already held, such as one that has come back from a play-test.
    if (!level->hasLevel())
        level->newLevel();
    else if (EditorScreen* editorScreen = screen())
        editorScreen->buildEditorView();
}

// Needs both a popup and a popup manager. With either absent it returns before dimming anything,
// so the editor cannot end up deactivated with nothing shown over it.
void EditorState::showPopup(engine::TransitionScreen* popup)
{
    engine::ScreenMgr* popups = m_services->getPopupScreenMgr();
    if (!popup || !popups)
        return;
    if (engine::ScreenMgr* screens = m_services->getScreenMgr()) {
        // With additive colour the negative values are added to each channel, so 0.9 is drawn as
        // 0.7 and the editor looks darker behind the chooser.
        screens->setColorRGB(-0.2f, -0.2f, -0.2f);
        screens->setColorMode(engine::ColorMode::Additive);
        screens->deactivate();
    }
    // The popup manager is added to the root scene on first use. The hasChild test keeps a later
    // popup from adding it a second time.
    if (engine::Scene* scene = m_services->getRootScene(); scene && !scene->hasChild(popups))
        scene->addChild(popups);
    popups->queueScreen(popup, 0.0f);
    m_popup = popup;
}

// Does nothing when no popup is up, so callers need not check first. It reverses the three changes
// showPopup() made to the main screens: colour, colour mode and activation.
void EditorState::closePopup()
{
    if (!m_popup)
        return;
    m_popup = nullptr;
    // The popup manager is used without a null check because m_popup is set just where showPopup()
    // has already found one.
    m_services->getPopupScreenMgr()->queueScreen(nullptr, 0.0f);
    if (engine::ScreenMgr* screens = m_services->getScreenMgr()) {
        screens->setColorRGB(0.0f, 0.0f, 0.0f);
        screens->setColorMode(engine::ColorMode::None);
        screens->activate();
    }
}

void EditorState::showEditor()
{
    engine::ScreenMgr* screens = m_services->getScreenMgr();
    if (screens && screen())
        screens->queueScreen(screen(), 0.0f);
}

// The key is ignored while a chooser or a parameter dialog is up, since a C may then be meant as
// typed text.
void EditorState::onKeyDown(int32_t key)
{
    LevelEditor* level = editor();
    if (key == os::VK_C && !m_popup && !(level && level->isDialogOpen()))
        m_editor.openMapConverter();
}

// Builds the table once, as static data. The handlers capture nothing, so they convert to plain
// function pointers and get the state as an argument. They may dereference editor() because
// onCommand() has checked it before dispatching.
ActionTable<EditorState> EditorState::actions()
{
    using State = EditorState;
    using Text = const std::string&;
    static constexpr ActionRow<State> rows[] = {
        { "editorExit", [](State& s, Text) {
             if (s.editor()->confirmDiscard()) {
                 s.m_services->queueMenuMusic();
                 s.m_services->switchState(s.m_services->makeMainMenu());
             }
         } },
        { "editorPlay", [](State& s, Text) {
             // The play-test reads the level from its file, not from memory. That is why unsaved
             // edits are asked about first and a level without a file name is turned away: there
             // would be nothing to load.
             LevelEditor& level = *s.editor();
             if (!level.confirmDiscard())
                 return;
             if (level.getFileName().empty()) {
                 os::dialogService().showMessage("Play Test", "Save the level before trying it.", false);
                 return;
             }
             s.showPopup(s.m_editor.getEditModeChooser());
         } },
        { "editTryModeNormal", [](State& s, Text) { s.tryLevel(GameMode::Normal); } },
        { "editTryModeRetro", [](State& s, Text) { s.tryLevel(GameMode::Retro); } },
        { "editTryCancel", [](State& s, Text) { s.closePopup(); } },
        { "editorOpenPrev", [](State& s, Text) { s.turnChooserPage(-1); } },
        { "editorOpenNext", [](State& s, Text) { s.turnChooserPage(1); } },
        { "editorOpenCancel", [](State& s, Text) {
             s.inChooser([](State& state, EditorLevelChooser&) { state.closePopup(); });
         } },
        { "editorOpenChosen", [](State& s, Text) {
             s.inChooser([](State& state, EditorLevelChooser& chooser) {
                 // The name is read while the chooser is still shown. With nothing chosen the
                 // chooser stays open; otherwise it closes before the discard question, so
                 // answering Cancel leads back to the editor with its level kept.
                 const std::string name = chooser.getChosenName();
                 if (name.empty())
                     return;
                 state.closePopup();
                 if (LevelEditor* level = state.editor(); level && level->confirmDiscard())
                     level->open(name);
             });
         } },
        { "editorNextColor", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) { level.setColor(followingColor(level.getColor())); });
         } },
        { "editorNextCageType", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 level.setCageType(nextCageType(level.getCageType()));
             });
         } },
        { "editorNextMonster", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 // Without a manifest the count is 0 and next() settles on type 0.
                 MonsterManifest* manifest = level.getMonsterTypes();
                 level.setMonsterType(next(level.getMonsterType(), manifest ? manifest->getTypeCount() : 0));
             });
         } },
        { "editorNextDevice", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 level.setDevice(next(level.getDevice(), LevelEditor::kDeviceCount));
             });
         } },
        { "editorNextWallType", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) { level.setWallType(static_cast<EdgeType>(next(edgeTypeNumber(level.getWallType()), kEdgeTypeCount))); });
         } },
        { "editorNextFloor", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 level.setFloorTile(next(level.getFloorTile(), kFloorTileCount));
             });
         } },
        { "editorNextLevelType", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 level.setType(level.getType() == LevelType::Normal ? LevelType::Bonus : LevelType::Normal);
                 level.setUnsaved(true);
             });
         } },
        { "editorNextTime", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 // A limit of 60 sits at index 1, so the next is 90; 300 wraps round to 999. A
                 // limit read from a file that is not in the list, such as 75, also goes to 999.
                 level.setTimeLimit(kTimes[nextIndex(kTimes, level.getTimeLimit())]);
                 level.setUnsaved(true);
             });
         } },
        { "editorNextTheme", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 // Index 0 stands unless the level's theme is found in the list, so an unlisted
                 // theme moves to the editor's own. With two entries the button otherwise toggles
                 // between them.
                 size_t index = 0;
                 for (size_t i = 0; i < std::size(kThemes); ++i) {
                     if (level.getThemeName() == kThemes[i])
                         index = (i + 1) % std::size(kThemes);
                 }
                 level.setEditorTheme(kThemes[index]);
                 level.setUnsaved(true);
             });
         } },
        { "editorNames", [](State& s, Text) { s.choose([](State&, LevelEditor& level) { level.editNames(); }); } },
        { "editorNew", [](State& s, Text) {
             s.choose([](State&, LevelEditor& level) {
                 if (level.confirmDiscard())
                     level.newLevel();
             });
         } },
        { "editorOpen", [](State& s, Text) {
             s.choose([](State& state, LevelEditor& level) {
                 if (EditorLevelChooser* chooser = state.m_editor.getEditorLevelChooser()) {
                     // The chooser is refilled before it is shown, so its list is fresh at each
                     // opening and takes in levels saved since the last one.
                     chooser->refill(level.getSaveName());
                     state.showPopup(chooser);
                 }
             });
         } },
        { "editorSave", [](State& s, Text) { s.choose([](State&, LevelEditor& level) { level.save(); }); } },
    };
    return rows;
}

// The edit modes are a family of actions, each naming its mode after "editMode".
void EditorState::onCommand(const std::string& text)
{
    // The editor test comes first because the table's handlers rely on it. Texts the table does
    // not know fall through to the edit modes.
    if (!editor() || dispatchAction(actions(), *this, text))
        return;
    // rfind with position 0 matches at the start of the text alone, so it acts as a "starts with"
    // test.
    if (text.rfind("editMode", 0) == 0)
        if (EditorScreen* editorScreen = screen())
            editorScreen->applyEditMode(text);
}

// The popup is closed first so that the main screens get their colour and activation back before
// the next state uses them.
void EditorState::tryLevel(GameMode mode)
{
    closePopup();
    m_services->switchState(new EditorTestState(m_services, m_editor, m_run, mode));
}

void EditorState::turnChooserPage(int32_t step)
{
    if (EditorLevelChooser* chooser = shownChooser()) {
        chooser->turnPage(step);
        showChoices();
    }
}

void EditorState::showChoices()
{
    if (EditorScreen* editorScreen = screen())
        editorScreen->showChoices();
}

// Refuses the change while a parameter dialog is open, since that dialog edits values of the same
// level. The panel is redrawn after the change even if the change altered nothing, for instance
// when a discard was cancelled. Callers must have made sure that editor() is not null.
void EditorState::choose(void (*change)(EditorState& state, LevelEditor& level))
{
    LevelEditor& level = *editor();
    if (level.isDialogOpen())
        return;
    change(*this, level);
    showChoices();
}

// The chooser exists apart from being shown, so it counts as shown just when it is the current
// popup. Its commands are thereby ignored while the play mode chooser is up.
EditorLevelChooser* EditorState::shownChooser() const
{
    EditorLevelChooser* chooser = m_editor.getEditorLevelChooser();
    return chooser && m_popup == chooser ? chooser : nullptr;
}

void EditorState::inChooser(void (*act)(EditorState& state, EditorLevelChooser& chooser))
{
    if (EditorLevelChooser* chooser = shownChooser()) {
        act(*this, *chooser);
        showChoices();
    }
}

EditorTestState::EditorTestState(FlowServices* services, EditorHost& editor, RunHost& run, GameMode mode)
    : GameState(services)
    , m_editor(editor)
    , m_run(run)
    , m_mode(mode)
{
}

EditorTestState::~EditorTestState() = default;

// Sets up the run but does not read the level yet; that waits for update(). The controller must
// get its theme before the HUD and start screens are created here and before update() loads the
// level.
void EditorTestState::enter()
{
    m_editor.setPlayTesting(true);
    engine::Ref<LevelRunner> controller = m_run.startController(m_mode);
    LevelEditor* level = m_editor.getLevelEditor();
    engine::Ref<GameTheme> theme = m_editor.loadEditorWorldTheme(level ? level->getThemeName() : "");
    m_run.setLevelTheme(theme.get());
    controller->setTheme(theme.get());
    // A HUD or start screen that fails to load is logged and the play-test goes on without it.
    try {
        controller->createHud(kHud);
        controller->buildStartScreens();
    } catch (const engine::Exception& e) {
        if (engine::App* app = engine::getApp())
            app->log("EditorTestState - the HUD or the level-start screens did not load: %s\n", e.what());
    }
    m_run.setLevelNumber(kTestLevel);
    m_run.setSequenceIndex(kTestLevel);
}

// Does its work on the first frame and returns at once on later ones. The flag is set before the
// load, so a failed load is reported once and not tried again on the next frame.
void EditorTestState::update(const engine::FrameEvent& event)
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    LevelEditor* level = m_editor.getLevelEditor();
    engine::Ref<LevelRunner> controller = m_run.getPlayController();
    // The tests run left to right, so loadLevel() is reached just when both the editor's level and
    // the controller exist. All three failures end the same way, with a message and a return to
    // the main menu.
    if (!level || !controller || !controller->loadLevel(level->getFilePath())) {
        os::dialogService().showMessage(kLoadErrorCaption, kLoadErrorText, true);
        m_services->enterMainMenu();
        return;
    }
    engine::FrameEvent frame = event;
    // The controller gets this frame's update before the play state takes over, so the level has
    // advanced once when play begins.
    controller->update(frame);
    m_run.enterGamePlay();
}

} // namespace game
