#pragma once
// What the level editor's flow states ask of the game: the editor, its screen and choosers, built on the
// first open; the world theme and the monster manifest its levels are edited and tried with; the map
// converter; and whether a play-test of its level runs. The Game implements it; tests fake it.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/TransitionScreen.h"
#include "game/world/GameTheme.h"

namespace game {

class EditorLevelChooser;
class EditorScreen;
class LevelEditor;
class MonsterManifest;

class EditorHost {
public:
    // The editor is offered only when the game starts with -editor.
    virtual bool isEditorEnabled() const = 0;
    virtual void setEditorEnabled(bool enabled) = 0;
    // Builds the editor and its screens the first time and switches to editing.
    virtual void openEditor() = 0;
    virtual void releaseEditor() = 0;
    virtual LevelEditor* getLevelEditor() const = 0;
    virtual EditorScreen* getEditorScreen() const = 0;
    virtual EditorLevelChooser* getEditorLevelChooser() const = 0;
    // The chooser of the mode a level is tried in.
    virtual engine::TransitionScreen* getEditModeChooser() const = 0;
    // A world theme over the base theme for an edited level; the editor's own theme for an empty path or
    // one that fails to load.
    virtual engine::Ref<GameTheme> loadEditorWorldTheme(const std::string& path) = 0;
    // The monster manifest read again, as the editor and its play-test see it.
    virtual MonsterManifest* reloadEditorMonsterManifest() = 0;
    // A play-test of the edited level records, saves and submits nothing.
    virtual bool isPlayTesting() const = 0;
    virtual void setPlayTesting(bool testing) = 0;
    // The map converter as a popup that returns to the current state.
    virtual void openMapConverter() = 0;

protected:
    ~EditorHost() = default;
};

} // namespace game
