#pragma once
// The base of the play controller's play-flow states and the holder that switches them, with the
// once-per-frame switch: within one frame only the first request through it takes effect.

#include <cstdint>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/State.h"

namespace game {

class PlayStateContext;

class PlayState : public engine::State<engine::FrameEvent&, const std::string&> {
public:
    explicit PlayState(PlayStateContext& owner)
        : m_owner(owner)
    {
    }

    // The state's name, for logs and tests.
    virtual const char* getName() const = 0;
    virtual void onCommand(const std::string&) { }
    virtual void onFollowerLost() { }
    virtual void keyDown(int32_t key);
    virtual void keyUp(int32_t key);
    virtual void leftButtonDown() { }
    virtual void leftButtonUp() { }
    virtual void rightButtonDown() { }
    virtual bool acceptsPauseKeys() const { return true; }

protected:
    PlayStateContext& m_owner;
};

// Escape and P pause the play; Space and Enter hurry a level's start along.
bool isPauseKey(int32_t key);
bool isSkipKey(int32_t key);

class PlayFlowHolder : public engine::StateHolder<engine::FrameEvent&, const std::string&> {
public:
    // Play states switch from inside their own update; the running state is kept alive for the call.
    void update(engine::FrameEvent& event) override;
    // Switches only when no switch happened through it in this frame; false when refused.
    bool setStateOncePerFrame(PlayState* state);
    void clearChanged() { m_changed = false; }
    bool hasChanged() const { return m_changed; }
    PlayState* current() const { return static_cast<PlayState*>(currentState()); }

private:
    bool m_changed = false;
};

} // namespace game
