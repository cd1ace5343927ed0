#pragma once
// The level editor's flow states: EditorState while a level is edited (the editor screen's commands, the
// choices of what a click places, new, open, save, the choosers it shows over the editor and the way back
// to the menu),
// and EditorTestState, which plays the edited level's file once and returns to the editor at every end
// of that run. A play-test records, saves and submits nothing.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/GameState.h"
#include "game/play/PlayController.h"
#include "game/world/GameTheme.h"

namespace game {

class LevelEditor;
class EditorScreen;

class EditorState : public GameState {
public:
    explicit EditorState(Game* game);
    ~EditorState() override;

    void enter() override;
    void onCommand(const std::string& text) override;
    void onKeyDown(int32_t key) override;

private:
    // A command of the screen's choices; false when the text is none of them.
    bool onChoice(const std::string& text);
    // A command of the Open chooser; false when the text is none of them.
    bool onOpenChooser(const std::string& text);
    void showEditor();
    // Shows a chooser over the editor, which stays drawn behind it, dimmed and deaf to the mouse.
    void showPopup(engine::TransitionScreen* popup);
    void closePopup();

    LevelEditor* editor() const;
    EditorScreen* screen() const;

    engine::TransitionScreen* m_popup = nullptr;
};

class EditorTestState : public GameState {
public:
    static constexpr const char* kHud = "res/screenLayouts/normalGameHUD.xml";
    static constexpr const char* kLoadErrorText = "Unable to load last editor level";
    static constexpr const char* kLoadErrorCaption = "Load Error";

    // Mode 0 normal, 1 retro.
    EditorTestState(Game* game, int32_t mode);
    ~EditorTestState() override;

    void enter() override;
    void exit() override;
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;
    bool isGamePlay() override { return m_started; }
    void onKeyDown(int32_t key) override;
    void onKeyUp(int32_t key) override;
    void onLeftButtonDown(const engine::Point& point) override;
    void onLeftButtonUp(const engine::Point& point) override;
    void onRightButtonDown(const engine::Point& point) override;

    int32_t getMode() const { return m_mode; }
    PlayController* getController() const { return m_controller.get(); }

private:
    void backToEditor();

    int32_t m_mode;
    bool m_started = false;
    bool m_leaving = false;
    engine::Ref<PlayController> m_controller;
    engine::Ref<GameTheme> m_theme;
};

} // namespace game
