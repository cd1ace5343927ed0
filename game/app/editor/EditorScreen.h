#pragma once
// The level editor's game screen: the edited maze drawn as in play, an invisible highlight on every cell
// that turns clicks into the editor's cell operations, a highlight on every edge below and right of a cell
// that paints and opens walls, void overlays on the cells where nothing may spawn and marks on secret
// walls. The edit mode chosen in its layout ("mainSelection") decides which highlights take the mouse.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"

namespace engine {
class RadioGroup;
}

namespace game {

class LevelEditor;
class MazeEdge;

class EditorScreen : public GameScreen {
public:
    static constexpr const char* kLayout = "res/screenLayouts/editorScreen.xml";
    static constexpr const char* kVoidOverlay = "res/themes/Editor/editVoidOverlay.jpg";

    explicit EditorScreen(LevelEditor* editor);
    ~EditorScreen() override;

    std::string getTypeName() override { return "EditorScreen"; }
    // Loads the layout and lets the label beside each edit mode's circle choose that mode too.
    bool loadLayout(const std::string& file) override;

    // (Re)creates the highlights for the current maze and redraws.
    void buildEditorView();
    void refresh();
    void drawVoidOverlays();
    void drawSecretMarkers();
    // The selected option of "mainSelection"; empty (logged) when the layout has none selected.
    std::string getEditMode();
    // Gives the editor the mode the action chooses (none for a text no mode has), and the mouse to the wall
    // highlights in the wall mode and to the cell highlights otherwise.
    void applyEditMode(const std::string& action);
    // Puts the editor's current choices into the layout's texts.
    void showChoices();

    LevelEditor* getLevelEditor() const { return m_editor; }
    engine::Container* getWallLayer() const { return m_wallLayer.get(); }
    engine::Container* getCellLayer() const { return m_cellLayer.get(); }

private:
    void onModeLabelClick(engine::MouseEvent* event);
    engine::RadioGroup* modeGroup();

    LevelEditor* m_editor;
    engine::Ref<engine::Container> m_wallLayer;
    engine::Ref<engine::Container> m_cellLayer;
};

// Lights up under the pointer; a left click runs the editor's cell rule, a right click clears the cell.
class CellHighlight : public engine::Image {
public:
    explicit CellHighlight(engine::Bitmap* bitmap);

    void place(EditorScreen* screen, int32_t x, int32_t y);
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onLeftButtonDown() override;
    void onRightButtonDown() override;

    const engine::Point& getCell() const { return m_cell; }

private:
    EditorScreen* m_screen = nullptr;
    engine::Point m_cell { 0, 0 };
};

// Shows an open edge under the pointer; a left click paints the editor's wall type (a one-way edge turns
// around), a right click opens the edge.
class WallHighlight : public engine::Image {
public:
    explicit WallHighlight(engine::Bitmap* bitmap);

    // Orientation 0: the edge below the cell; 1: the edge right of it.
    void place(EditorScreen* screen, int32_t orientation, int32_t x, int32_t y);
    void refreshLook();
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onLeftButtonDown() override;
    void onRightButtonDown() override;

    int32_t getOrientation() const { return m_orientation; }
    const engine::Point& getCell() const { return m_cell; }

private:
    EditorScreen* m_screen = nullptr;
    bool m_hovered = false;
    int32_t m_orientation = 0;
    engine::Point m_cell { 0, 0 };
    MazeEdge* m_edge = nullptr;
};

} // namespace game
