/*
 * Spreads slow building over many frames so that the splash screen keeps running. Each update
 * counts the delay down, waits for idle screens, then lets nextStep pick the first entry neither
 * built nor marked failed.
 */
#include "game/app/flows/LoadingState.h"

#include <exception>
#include <utility>

#include "engine/core/App.h"
#include "engine/ui/ScreenMgr.h"

namespace game {

// m_failed takes its size from m_steps, as the parameter has been moved from; m_steps must
// therefore stay declared first.
LoadingState::LoadingState(FlowServices* services, MenuHost& menu, std::vector<LoadingStep> steps)
    : GameState(services)
    , m_menu(menu)
    , m_steps(std::move(steps))
    , m_failed(m_steps.size(), false)
{
}

void LoadingState::enter()
{
    m_delay = kStartDelay;
    if (engine::ScreenMgr* screens = m_services->getScreenMgr())
        screens->queueScreen(m_menu.getSplashScreen(), 0.0f);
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
    engine::ScreenMgr* screens = m_services->getScreenMgr();
    // A delay of exactly 0 still waits: with frames of 0.25, the fourth leaves 0 and the fifth
    // builds.
    if ((screens && screens->isBusy()) || m_delay >= 0.0f)
        return;
    LoadingStep* step = nextStep();
    if (!step) {
        if (engine::App* app = engine::getApp())
            app->log("LoadingState::update - everything is built, the main menu follows.\n");
        m_services->enterMainMenu();
        return;
    }
    const float progress = step->progress;
    try {
        step->build();
    } catch (const std::exception& e) {
        // Without this mark a step whose member is still unset would be picked every frame, and
        // the main menu would not come.
        m_failed[static_cast<size_t>(step - m_steps.data())] = true;
        if (engine::App* app = engine::getApp())
            app->log("LoadingState::update - %s failed: %s\n", step->name.c_str(), e.what());
    }
    m_menu.showLoadProgress(progress);
}

} // namespace game
