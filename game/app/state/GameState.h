#pragma once
// The base of the game's flow states: everything that happens to the game (the frame, every screen's
// actions, the activation as "blur", keys and mouse buttons) reaches the current one. A state ignores
// every action text it does not know. It reaches the game through the flow services it is made with and
// through the host of its own kind that the state itself holds.

#include <cstdint>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/State.h"
#include "game/app/state/FlowServices.h"

namespace game {

using FlowState = engine::State<const engine::FrameEvent&, const std::string&>;
using FlowStateHolder = engine::StateHolder<const engine::FrameEvent&, const std::string&>;

class GameState : public FlowState {
public:
    explicit GameState(FlowServices* services)
        : m_services(services)
    {
    }

    // The holder's handle is the action road: it lands here.
    void handle(const std::string& text) override { onCommand(text); }

    virtual void onCommand(const std::string&) { }
    virtual bool isGamePlay() { return false; }
    virtual void onKeyDown(int32_t) { }
    virtual void onKeyUp(int32_t) { }
    virtual void onLeftButtonDown(const engine::Point&) { }
    virtual void onLeftButtonUp(const engine::Point&) { }
    virtual void onRightButtonDown(const engine::Point&) { }

protected:
    FlowServices* m_services;
};

} // namespace game
