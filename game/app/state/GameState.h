#pragma once
// The base of the Game's flow states: everything that happens to the Game (the frame, every screen's
// actions, the activation as "blur", keys and mouse buttons) reaches the current one. A state ignores
// every action text it does not know.

#include <cstdint>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/State.h"

namespace game {

class Game;

using FlowState = engine::State<const engine::FrameEvent&, const std::string&>;
using FlowStateHolder = engine::StateHolder<const engine::FrameEvent&, const std::string&>;

class GameState : public FlowState {
public:
    explicit GameState(Game* game)
        : m_game(game)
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
    Game* m_game;
};

} // namespace game
