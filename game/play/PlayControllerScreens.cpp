// The play controller's screens: the HUD and its splat layer, and the level-start board's life on them.

#include "game/play/PlayController.h"

namespace game {

void PlayController::createHud(const std::string& layout)
{
    // The old HUD leaves the screen while m_hud still points to it; the member is overwritten
    // below.
    if (m_hud) {
        takeOffScreen(m_hud.get());
        m_hud.reset();
    }
    engine::Ref<GameHud> hud = new GameHud();
    hud->bindLayout(layout, this);
    m_hud = hud;
    // Without a game screen the HUD is still made and kept, but it has no layer and no command
    // receiver.
    if (m_gameScreen) {
        m_gameScreen->addToLayer(ScreenLayer::Hud, m_hud.get());
        m_hud->actionSignal.connect(m_gameScreen.get(), &GameScreen::onCommand);
    }
    markForRemoval(m_splats.get());
    m_splats = new engine::SplatFactory();
    m_splats->loadDefinitions("res/splats/scoreSplats.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Splats, m_splats.get());
}

void PlayController::buildStartScreens()
{
    m_startBoard.build();
}

void PlayController::removeHud()
{
    if (!m_hud)
        return;
    // This empties the whole HUD layer, not just m_hud.
    if (m_gameScreen)
        if (engine::Container* layer = m_gameScreen->getLayer(ScreenLayer::Hud))
            layer->removeAllChildren();
    m_hud.reset();
}

void PlayController::removeStartScreens()
{
    m_startBoard.remove();
}

void PlayController::detachHudParts()
{
    // Both objects are handled through their pointers first, and only then are the references
    // dropped.
    takeOffScreen(m_hud.get());
    markForRemoval(m_splats.get());
    m_hud.reset();
    m_splats.reset();
    m_startBoard.detach();
}

void PlayController::setSpeed(float factor)
{
    // Slowing down is impossible: 0.5 becomes 1.0, while 2.5 stays.
    m_speed = factor > 1.0f ? factor : 1.0f;
}

engine::Vec2 PlayController::getMazeCentre() const
{
    const Maze* maze = getMaze();
    return maze ? maze->getHalfSize() : engine::Vec2 { 320.0f, 240.0f };
}

} // namespace game
