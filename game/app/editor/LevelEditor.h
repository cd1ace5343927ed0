#pragma once
// The level being edited and the editing rules: what a click on a cell puts there (the cell is cleared
// first), how an object's parameters are edited, how a new level starts, how levels are saved to and
// opened from the user's level folder, and the guard against losing unsaved changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "game/app/editor/EditMode.h"
#include "game/app/editor/ParamDialog.h"
#include "game/app/editor/ParamRules.h"
#include "game/world/CageSpawner.h"
#include "game/world/Level.h"

namespace game {

class EditorScreen;
class MonsterManifest;

class LevelEditor : public Level {
public:
    static constexpr int32_t kWidth = 11;
    static constexpr int32_t kHeight = 10;
    static constexpr int32_t kCellSize = 47;
    // The editor shows the whole grid on the 640x480 screen, each cell big enough to point at.
    static constexpr int32_t kScreenWidth = 640;
    static constexpr int32_t kScreenHeight = 480;
    static constexpr int32_t kMinCellSize = 16;
    static constexpr int32_t kDeviceCount = 7;
    static const char* const kDeviceTypeNames[kDeviceCount];
    static constexpr const char* kDiscardText = "There are unsaved changes\n are you sure you want to do this?\n";
    static constexpr const char* kDiscardCaption = "Are you sure?";
    static constexpr const char* kReplaceCaption = "Replace level?";
    // The fields of the names dialog and of the question a first save asks.
    static constexpr const char* kFileNameField = ParamRules::kFileNameField;
    static constexpr const char* kLevelNameField = ParamRules::kLevelNameField;

    LevelEditor();
    ~LevelEditor() override;

    void addObject(GridObject* object) override;
    void addDeco(Deco* deco) override { appendDeco(deco); }
    void removeDeco(Deco* deco) override { eraseDeco(deco); }

    bool confirmDiscard();
    bool hasLevel() const;
    void newLevel();

    void onCellClick(const engine::Point& cell);
    void removeObjectsAt(const engine::Point& cell);
    void placePlayerSpawner(const engine::Point& cell);
    void placeCageSpawner(const engine::Point& cell);
    void placeHome(const engine::Point& cell);
    void placeMonsterSpawner(const engine::Point& cell);
    void placeDevice(const engine::Point& cell, const std::string& className);
    void paintFloor(const engine::Point& cell);
    // Opens the parameter dialog for the first object of the cell that has parameters; the edited set
    // reaches the object when the dialog closes with OK.
    void editParamsAt(const engine::Point& cell);

    // Saves under the save name. A level without one asks for it first (the dialog's file name), and a
    // save onto another saved level asks before it replaces that one.
    void save();
    // Saves under a level name of the user's folder; false (with a message) for a refused name or a failed
    // write, which keeps the old file and the unsaved flag.
    bool saveAs(const std::string& name);
    // The names dialog: the name the level is saved under and the title it shows.
    void editNames();
    // Opens a level of the user's folder; a refused name, a failed load or a grid the editor cannot show
    // starts a new, unnamed level.
    bool open(const std::string& name);
    // Why the editor cannot show this maze (no cells, cells too small, a grid past the screen); empty when
    // it can.
    static std::string whyNotShown(const Maze& maze);

    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }
    bool isUnsaved() const { return m_unsaved; }
    void setEditorScreen(EditorScreen* screen);
    EditorScreen* getEditorScreen() const { return m_screen; }
    // Where the parameter dialog's panel is shown (above the editor screen).
    void setDialogHost(engine::Container* host) { m_dialogHost = host; }
    ParamDialog* getDialog() const { return m_dialog.get(); }
    bool isDialogOpen() const { return m_dialog && m_dialog->isOpen(); }

    // Without a mode a click places nothing.
    void setEditMode(std::optional<EditMode> mode) { m_editMode = mode; }
    std::optional<EditMode> getEditMode() const { return m_editMode; }
    void setColor(FollowerColor color) { m_color = color; }
    FollowerColor getColor() const { return m_color; }
    // The monster types the editor places, which the level also reads its spawners' types from.
    void setMonsterTypes(MonsterManifest* manifest);
    MonsterManifest* getMonsterTypes() const { return m_monsterTypes.get(); }
    void setMonsterType(int32_t index) { m_monsterType = index; }
    int32_t getMonsterType() const { return m_monsterType; }
    void setWallType(EdgeType type) { m_wallType = type; }
    EdgeType getWallType() const { return m_wallType; }
    void setFloorTile(int32_t tile) { m_floorTile = tile; }
    int32_t getFloorTile() const { return m_floorTile; }
    void setDevice(int32_t device) { m_device = device; }
    int32_t getDevice() const { return m_device; }
    void setCageType(CageType type) { m_cageType = type; }
    CageType getCageType() const { return m_cageType; }

    // Edits a set of values in the parameter dialog under the title; the handler gets the edited set on OK,
    // once every value passed the check.
    void editValues(const engine::AttributeSet& values, std::function<void(const engine::AttributeSet&)> onOk,
        const std::string& title = ParamDialog::kTitle, ParamDialog::Check check = nullptr);
    // The name the level is saved under: empty for a new level, the file's own once saved or opened.
    void setSaveName(const std::string& name) { m_saveName = name; }
    const std::string& getSaveName() const { return m_saveName; }

    // The level's name in the user's folder (empty until saved or opened) and its file.
    const std::string& getFileName() const { return m_fileName; }
    std::string getFilePath() const;
    // The world theme the level is play-tested with; empty for the editor's own theme.
    std::string getThemeName() const { return getEditorTheme(); }

private:
    // Makes an object through the level file's reader of the element, as a level file would.
    bool placeByElement(const std::string& element, const engine::Point& cell, engine::AttributeSet attributes);
    void placed();
    void resetMaze();
    // The dialog a save of an unnamed level opens: the file name it needs and the level's title.
    void askSaveName();
    void namesEdited(const engine::AttributeSet& edited);

    bool m_unsaved = false;
    EditorScreen* m_screen = nullptr;
    std::optional<EditMode> m_editMode = EditMode::PlayerSpawn;
    FollowerColor m_color = FollowerColor::Green;
    engine::Ref<MonsterManifest> m_monsterTypes;
    int32_t m_monsterType = 0;
    EdgeType m_wallType = EdgeType::Wall;
    int32_t m_floorTile = 0;
    int32_t m_device = 0;
    CageType m_cageType = CageType::Ordinary;
    std::string m_fileName;
    std::string m_saveName;
    engine::Container* m_dialogHost = nullptr;
    engine::Ref<ParamDialog> m_dialog;
};

} // namespace game
