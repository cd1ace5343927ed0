#pragma once
// The game's first flow state: while the splash screen shows, it builds what start-up did not, one step
// per frame in which the screen manager is idle, and fills the load bar after each; then the main menu.
// What comes next is decided by what is still missing, so a step that built its member is never run
// again. A step that throws is logged and passed over, and the loading goes on.

#include <functional>
#include <string>
#include <vector>

#include "game/app/flows/MenuHost.h"
#include "game/app/state/GameState.h"

namespace game {

struct LoadingStep {
    std::string name;
    std::function<bool()> isBuilt;
    std::function<void()> build;
    float progress = 0.0f;
};

class LoadingState : public GameState {
public:
    static constexpr float kStartDelay = 1.0f;

    LoadingState(FlowServices* services, MenuHost& menu, std::vector<LoadingStep> steps);

    void enter() override;
    void update(const engine::FrameEvent& event) override;

private:
    // The first step still to run, or none.
    LoadingStep* nextStep();

    MenuHost& m_menu;
    std::vector<LoadingStep> m_steps;
    std::vector<bool> m_failed;
    float m_delay = 0.0f;
};

} // namespace game
