/*
 * Builds the layer tree of the play screen once, in the constructor; the other methods fill it,
 * move it or toggle its debug layer. Components enter through addToLayer, where the sorted layer
 * is handled apart because it sits inside SortHost and not in the layer array. Commands of the
 * loaded layout arrive in onCommand, which acts on two debug commands and passes each command on
 * through actionSignal. Debug items are plain pointers, drawn after the normal tree while the
 * debug layer is visible.
 */
#include "game/world/GameScreen.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/RenderContext.h"

namespace game {

using engine::Component;
using engine::Container;
using engine::Ref;

GameScreen::GameScreen()
{
    setName("GameScreen");
    // Own Visible flags: a layer stays visible (and the debug layer can be toggled) while it is empty.
    m_world = new Container();
    m_world->setOwnFlags(Visible);
    addChild(m_world.get());
    // The array index is the layer number, so number 6 gets a container too, although ScreenLayer
    // has no name for it.
    for (int32_t i = 0; i < kLayerCount; ++i) {
        m_layers[static_cast<size_t>(i)] = new Container();
        std::string name;
        engine::stringPrintf(name, "Layer %d", i);
        m_layers[static_cast<size_t>(i)]->setName(name);
        m_layers[static_cast<size_t>(i)]->setOwnFlags(Visible);
        m_world->addChild(m_layers[static_cast<size_t>(i)].get());
    }
    m_sortLayer = new SortLayer();
    m_sortLayer->setName("SortLayer");
    m_sortLayer->setOwnFlags(Visible);
    layerAt(ScreenLayer::SortHost)->addChild(m_sortLayer.get());
    layerAt(ScreenLayer::Debug)->setVisible(false);
}

GameScreen::~GameScreen() = default;

void GameScreen::setMaze(Maze* maze)
{
    m_maze = maze;
}

void GameScreen::setTheme(Theme* theme)
{
    m_theme = theme;
}

Container* GameScreen::getLayer(ScreenLayer which)
{
    // Sorted is 15, past the end of the array, so it must be answered before the range check
    // refuses it.
    if (which == ScreenLayer::Sorted)
        return m_sortLayer.get();
    const int32_t number = static_cast<int32_t>(which);
    if (number >= 0 && number < kLayerCount)
        return layerAt(which);
    if (engine::App* app = engine::getApp())
        app->log("GameScreen: no layer %d\n", number);
    return nullptr;
}

void GameScreen::addToLayer(ScreenLayer which, Component* component)
{
    if (which == ScreenLayer::Sorted) {
        m_sortLayer->addChild(component);
        return;
    }
    if (Container* container = getLayer(which))
        container->addChild(component);
}

void GameScreen::resortSprite(Component* component)
{
    m_sortLayer->resortChild(component);
}

void GameScreen::setWorldOffset(const engine::Vec2& offset)
{
    m_world->setPositionXY(offset.x, offset.y);
}

bool GameScreen::loadLayout(const std::string& file)
{
    // This empties the sort layer too, where renderMaze puts its walls, so the maze has to be
    // rendered after the layout is loaded.
    m_sortLayer->clear();
    layerAt(ScreenLayer::Layout)->removeAllChildren();
    // A replaced layout that someone still holds must not reach the game any more.
    if (m_layout)
        disconnectFrom(m_layout->actionSignal);
    m_layout = new engine::TransitionScreen();
    layerAt(ScreenLayer::Layout)->addChild(m_layout.get());
    const bool loaded = m_layout->loadLayout(file);
    m_layout->actionSignal.connect(this, &GameScreen::onCommand);
    return loaded;
}

void GameScreen::onCommand(const std::string& text)
{
    // The signal may hand over a text that a handler then changes.
    const std::string command = text;
    if (command == "toggleDebugLayer") {
        Container* debug = layerAt(ScreenLayer::Debug);
        debug->setVisible(!debug->isVisible());
    } else if (command == "dumpTree") {
        debugDump(0);
    }
    // Fired last, so listeners find the debug layer already toggled.
    actionSignal.fire(command);
}

void GameScreen::addDebugItem(DebugDrawable* item)
{
    // The list does not own its items: an item must be removed before it is destroyed. Refusing
    // duplicates makes one removal enough.
    if (item && std::find(m_debugItems.begin(), m_debugItems.end(), item) == m_debugItems.end())
        m_debugItems.push_back(item);
}

void GameScreen::removeDebugItem(DebugDrawable* item)
{
    auto it = std::find(m_debugItems.begin(), m_debugItems.end(), item);
    if (it != m_debugItems.end())
        m_debugItems.erase(it);
}

void GameScreen::draw(engine::RenderContext& context)
{
    TransitionScreen::draw(context);
    if (!layerAt(ScreenLayer::Debug)->isVisible())
        return;
    // A debug item may unregister itself while drawing.
    const std::vector<DebugDrawable*> items = m_debugItems;
    for (DebugDrawable* item : items) {
        // The loop runs over a copy, so each item is looked up in the live list before its pointer
        // is used. If A removes B while drawing, B is skipped.
        if (std::find(m_debugItems.begin(), m_debugItems.end(), item) == m_debugItems.end())
            continue;
        context.pushState();
        item->drawDebug(context);
        context.popState();
    }
}

} // namespace game
