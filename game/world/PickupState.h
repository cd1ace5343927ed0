#pragma once
// The states of the pickups' own state machines (letters, jewels, the trapped hero's bubble, the chain
// counter): a state with a plain pointer to its owner, which forwards the frame and the hero's touch to
// its current state through the holder below.

#include "engine/core/FrameEvent.h"
#include "engine/core/State.h"

namespace game {

class HeroWimbit;

class PickupState : public engine::State<engine::FrameEvent&, HeroWimbit*> {
public:
    // The state's name, for logs and tests.
    virtual const char* getName() const = 0;
    // The hero touches the owner; most states ignore it.
    void handle(HeroWimbit*) override { }
};

class PickupStateHolder : public engine::StateHolder<engine::FrameEvent&, HeroWimbit*> {
public:
    PickupState* current() const { return static_cast<PickupState*>(currentState()); }
    const char* currentName() const { return current() ? current()->getName() : "none"; }
};

} // namespace game
