// The Game's share of the level editor: building the editor and its screen on the first "edit", the world
// themes and monster manifest its levels are edited and tried with, and the map converter popup.

#include <exception>

#include "engine/core/App.h"
#include "engine/ui/Fader.h"
#include "engine/ui/SlideFader.h"
#include "game/app/editor/EditorState.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/PopupState.h"
#include "game/creatures/MonsterManifest.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/ObjectFactory.h"

namespace game {

namespace {

// The theme for an empty path, and the one fallen back on when another world theme does not load.
constexpr const char* kEditorTheme = "res/Themes/editorTheme.xml";

} // namespace

// Builds each of the three objects only while its pointer is null, so a later call finds the
// editor as it was left and makes just a new EditorState. The editor comes first because the
// screen takes its theme and its maze.
void Game::openEditor()
{
    if (!m_levelEditor) {
        registerGridObjectReaders();
        m_levelEditor = new LevelEditor;
        m_levelEditor->setTheme(loadEditorWorldTheme("").get());
        m_levelEditor->setCreatureTheme(m_creatureTheme.get());
        m_levelEditor->setMonsterTypes(reloadEditorMonsterManifest());
        m_levelEditor->setDialogHost(m_rootScene.get());
    }
    if (!m_editorScreen) {
        m_editorScreen = new EditorScreen(m_levelEditor.get());
        engine::Ref<engine::Fader> fade = new engine::AlphaFader(0.3f);
        m_editorScreen->setTransitions(fade.get(), fade.get());
        m_editorScreen->setTheme(m_levelEditor->getTheme());
        m_editorScreen->setMaze(m_levelEditor->getMaze());
        m_editorScreen->loadLayout(EditorScreen::kLayout);
        connectScreen(m_editorScreen.get());
        m_levelEditor->setEditorScreen(m_editorScreen.get());
    }
    if (!m_editorLevelChooser) {
        m_editorLevelChooser = new EditorLevelChooser;
        engine::Ref<engine::SlideFader> in = new engine::SlideFader(0.3f);
        // The window is 480 high, so both paths are offset by one full window height.
        in->setPath(engine::Vec2 { 0.0f, 480.0f }, engine::Vec2 { 0.0f, 0.0f });
        engine::Ref<engine::SlideFader> out = new engine::SlideFader(0.3f);
        out->setPath(engine::Vec2 { 0.0f, -480.0f }, engine::Vec2 { 0.0f, 0.0f });
        m_editorLevelChooser->setTransitions(in.get(), out.get());
        m_editorLevelChooser->loadLayout(EditorLevelChooser::kLayout);
        m_editorLevelChooser->init();
        connectScreen(m_editorLevelChooser.get());
    }
    switchState(new EditorState(this, *this, *this));
}

// A popup is a state of its own, so the state it returns to is looked at instead; otherwise a
// popup over the editor would let the window close unasked.
bool Game::confirmClose()
{
    GameState* state = getCurrentState();
    if (auto* popup = dynamic_cast<PopupState*>(state))
        state = popup->getReturnState();
    if (!m_levelEditor || !dynamic_cast<EditorState*>(state))
        return true;
    return m_levelEditor->confirmDiscard();
}

// The editor lets go of its screen and objects while both still exist. The manifest goes last
// because the editor was given a plain pointer to it. Does nothing harmful when the editor was
// never opened.
void Game::releaseEditor()
{
    if (m_levelEditor) {
        m_levelEditor->setEditorScreen(nullptr);
        m_levelEditor->clearObjects();
    }
    m_editorScreen.reset();
    m_editorLevelChooser.reset();
    m_levelEditor.reset();
    m_editorManifest.reset();
}

// Tries the wanted file, then the editor's own. If "res/Themes/x.xml" throws, that is logged and
// the second pass loads editorTheme.xml.
engine::Ref<GameTheme> Game::loadEditorWorldTheme(const std::string& path)
{
    engine::App* app = engine::getApp();
    const std::string wanted = path.empty() ? std::string(kEditorTheme) : path;
    for (const std::string& file : { wanted, std::string(kEditorTheme) }) {
        engine::Ref<GameTheme> theme = new GameTheme;
        try {
            theme->load(file);
            theme->setParent(m_baseTheme.get());
            return theme;
        } catch (const std::exception& error) {
            if (app)
                app->log("Game: the world theme %s failed (%s); the editor's theme is used\n", file.c_str(),
                    error.what());
        }
        // When even the editor's theme throws, it is returned as far as it got, with the base
        // theme as parent, so the caller still gets an object.
        if (file == kEditorTheme) {
            theme->setParent(m_baseTheme.get());
            return theme;
        }
    }
    return nullptr;
}

// Held apart from the manifest of play, so that reloading one leaves the other alone.
MonsterManifest* Game::reloadEditorMonsterManifest()
{
    engine::Ref<MonsterManifest> manifest = new MonsterManifest;
    // The editor places every type whose class the game can make; how the class moves is play's business.
    manifest->load(MonsterManifest::kPath, [](const std::string& aiClass) -> std::optional<MonsterSetUse> {
        if (!ObjectFactory::isKnown(aiClass))
            return std::nullopt;
        return MonsterSetUse::None;
    });
    m_editorManifest = manifest.get();
    return m_editorManifest.get();
}

// Closing the popup leads back to whichever state was current at this call.
void Game::openMapConverter()
{
    if (!m_mapConverter)
        return;
    openPopup(m_mapConverter.get(), getCurrentState());
}

} // namespace game
