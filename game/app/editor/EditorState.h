#pragma once
// The level editor's flow states: EditorState while a level is edited (the editor screen's commands, the
// choices of what a click places, new, open, save, the choosers it shows over the editor and the way back
// to the menu),
// and EditorTestState, which sets up a run of the edited level's file alone, as level 9999, and hands it to
// the game's play state; the run ends after that one level. A play-test records, saves and submits nothing.

#include <cstdint>
#include <string>

#include "engine/ui/TransitionScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/editor/EditorHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"

namespace game {

class LevelEditor;
class EditorLevelChooser;
class EditorScreen;

class EditorState : public GameState {
public:
    EditorState(FlowServices* services, EditorHost& editor, RunHost& run);
    ~EditorState() override;

    void enter() override;
    void onCommand(const std::string& text) override;
    void onKeyDown(int32_t key) override;
    // The editor screen's and its choosers' actions; the edit modes are matched apart.
    static ActionTable<EditorState> actions();

private:
    void tryLevel(GameMode mode);
    void turnChooserPage(int32_t step);
    // A change of what a click places, new, open or save: ignored while a dialog is open, then shown.
    void choose(void (*change)(EditorState& state, LevelEditor& level));
    // An answer of the Open chooser, ignored unless the chooser is shown.
    void inChooser(void (*act)(EditorState& state, EditorLevelChooser& chooser));
    EditorLevelChooser* shownChooser() const;
    void showChoices();
    void showEditor();
    // Shows a chooser over the editor, which stays drawn behind it, dimmed and deaf to the mouse.
    void showPopup(engine::TransitionScreen* popup);
    void closePopup();

    LevelEditor* editor() const;
    EditorScreen* screen() const;

    EditorHost& m_editor;
    RunHost& m_run;
    engine::TransitionScreen* m_popup = nullptr;
};

class EditorTestState : public GameState {
public:
    static constexpr const char* kHud = "res/screenLayouts/normalGameHUD.xml";
    static constexpr const char* kLoadErrorText = "Unable to load last editor level";
    static constexpr const char* kLoadErrorCaption = "Load Error";
    // The tried level's number and place in the manifest: past every entry, so its run ends after it.
    static constexpr int32_t kTestLevel = 9999;

    EditorTestState(FlowServices* services, EditorHost& editor, RunHost& run, GameMode mode);
    ~EditorTestState() override;

    void enter() override;
    void update(const engine::FrameEvent& event) override;

    GameMode getMode() const { return m_mode; }

private:
    EditorHost& m_editor;
    RunHost& m_run;
    GameMode m_mode;
    bool m_handedOver = false;
};

} // namespace game
