#include "game/app/flows/LoadingState.h"

#include <exception>
#include <utility>

#include "engine/core/App.h"
#include "game/app/flows/Game.h"

namespace game {

LoadingState::LoadingState(Game* game, std::vector<LoadingStep> steps)
    : GameState(game)
    , m_steps(std::move(steps))
    , m_failed(m_steps.size(), false)
{
}

void LoadingState::enter()
{
    m_delay = kStartDelay;
    if (engine::ScreenMgr* screens = m_game->getScreenMgr())
        screens->queueScreen(m_game->getSplashScreen(), 0.0f);
}

LoadingStep* LoadingState::nextStep()
{
    for (size_t i = 0; i < m_steps.size(); ++i)
        if (!m_failed[i] && !m_steps[i].isBuilt())
            return &m_steps[i];
    return nullptr;
}

void LoadingState::update(const engine::FrameEvent& event)
{
    m_delay -= event.elapsed;
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    if ((screens && screens->isBusy()) || m_delay >= 0.0f)
        return;
    LoadingStep* step = nextStep();
    if (!step) {
        if (engine::App* app = engine::getApp())
            app->log("LoadingState::update - everything is built, the main menu follows.\n");
        m_game->enterMainMenu();
        return;
    }
    const float progress = step->progress;
    try {
        step->build();
    } catch (const std::exception& e) {
        m_failed[static_cast<size_t>(step - m_steps.data())] = true;
        if (engine::App* app = engine::getApp())
            app->log("LoadingState::update - %s failed: %s\n", step->name.c_str(), e.what());
    }
    m_game->showLoadProgress(progress);
}

} // namespace game
