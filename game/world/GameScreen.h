#pragma once
// The screen a level is played and edited on: fourteen layers inside one world container (moved as a whole
// for screen shake), the depth-sorted layer inside the sort host, the game layout in the lowest layer whose
// actions it routes, and the debug layer with its registered debug drawables.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/TransitionScreen.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Image.h"
#include "game/world/Deco.h"
#include "game/world/Maze.h"
#include "game/world/Theme.h"
#include "game/world/SortLayer.h"

namespace game {

// Something that draws itself on the debug layer (grid objects draw their collision shapes).
class DebugDrawable {
public:
    virtual void drawDebug(engine::RenderContext& context) = 0;

protected:
    virtual ~DebugDrawable() = default;
};

// The game screen's layers, drawn from the lowest up; the number is the layer's place (and its name,
// "Layer %d"). Sorted is the depth-sorted layer itself, which sits inside SortHost.
enum class ScreenLayer : int32_t {
    Layout = 0,
    Under = 1,
    Background = 2,
    Voids = 3,
    Floor = 4,
    SortHost = 5,
    Above = 7,
    Effects = 8,
    Hud = 9,
    Splats = 10,
    Overlay = 11,
    Markers = 12,
    Debug = 13,
    Sorted = 15,
};

class GameScreen : public engine::TransitionScreen {
public:
    static constexpr int32_t kLayerCount = 14;

    GameScreen();
    ~GameScreen() override;

    std::string getTypeName() override { return "GameScreen"; }
    void draw(engine::RenderContext& context) override;

    virtual void setMaze(Maze* maze);
    Maze* getMaze() const { return m_maze.get(); }
    // A world theme (GameTheme) gives the floor tiles; any other theme renders without them.
    virtual void setTheme(Theme* theme);
    Theme* getTheme() const { return m_theme.get(); }
    // Draws the maze's architecture from the theme once: background, shadows and the wall sprites. decos may
    // be none.
    virtual void renderMaze(const std::vector<engine::Ref<Deco>>* decos);
    virtual void clearMazeSprites();
    virtual void stampWallDecos(const std::vector<engine::Ref<Deco>>* decos, engine::RenderContext& context,
        engine::Bitmap* block, float cx, float cy);
    const std::vector<engine::Ref<engine::Image>>& getMazeSprites() const { return m_mazeSprites; }
    engine::Bitmap* getBackground() const { return m_background.get(); }
    // The layer's container (the sort layer for Sorted); none, with a log line, for a value that names no
    // layer.
    virtual engine::Container* getLayer(ScreenLayer layer);
    // Refused, with a log line, for a value that names no layer.
    virtual void addToLayer(ScreenLayer layer, engine::Component* component);
    virtual void resortSprite(engine::Component* component);
    virtual void setWorldOffset(const engine::Vec2& offset);
    // Loads the game layout into its own layer (not into the screen itself); false when the file failed to
    // load, in which case the layout keeps what was read and its actions are routed all the same.
    bool loadLayout(const std::string& file) override;
    virtual void onCommand(const std::string& text);
    virtual void addDebugItem(DebugDrawable* item);
    virtual void removeDebugItem(DebugDrawable* item);

    SortLayer* getSortLayer() const { return m_sortLayer.get(); }
    engine::TransitionScreen* getLayout() const { return m_layout.get(); }
    engine::Container* getWorld() const { return m_world.get(); }
    bool isDebugLayerVisible() const { return layerAt(ScreenLayer::Debug)->isVisible(); }

private:
    engine::Ref<Maze> m_maze;
    engine::Ref<engine::TransitionScreen> m_layout;
    engine::Ref<engine::Container> m_world;
    engine::Ref<SortLayer> m_sortLayer;
    std::array<engine::Ref<engine::Container>, kLayerCount> m_layers;
    engine::Ref<engine::Bitmap> m_background;
    engine::Ref<engine::Bitmap> m_shadows;
    std::vector<engine::Ref<engine::Image>> m_mazeSprites;
    engine::Ref<Theme> m_theme;
    std::vector<DebugDrawable*> m_debugItems;

    // A sprite of the bitmap at the point, kept in mazeSprites and added to the layer.
    void addMazeSprite(engine::Bitmap* bitmap, float x, float y, ScreenLayer layer);
    // One of the fourteen numbered layers (not Sorted).
    engine::Container* layerAt(ScreenLayer which) const { return m_layers[static_cast<size_t>(which)].get(); }
    // The steps of renderMaze.
    struct MazePainter;
};

} // namespace game
