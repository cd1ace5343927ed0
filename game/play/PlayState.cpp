/*
 * Turns key presses and releases into the owner's held directions by default, and limits the flow
 * holder to one successful switch until its changed flag is cleared.
 */
#include "game/play/PlayState.h"

#include "engine/os/VirtualKeys.h"
#include "game/play/PlayStateContext.h"

namespace game {

bool isPauseKey(int32_t key)
{
    return key == os::VK_ESCAPE || key == os::VK_P;
}

bool isSkipKey(int32_t key)
{
    return key == os::VK_SPACE || key == os::VK_RETURN;
}

void PlayState::keyDown(int32_t key)
{
    m_owner.pressDirection(key);
}

void PlayState::keyUp(int32_t key)
{
    m_owner.releaseDirection(key);
}

void PlayFlowHolder::update(engine::FrameEvent& event)
{
    const engine::Ref<StateType> running = currentState();
    if (running)
        running->update(event);
}

bool PlayFlowHolder::setStateOncePerFrame(PlayState* state)
{
    // Taken before the refusal, so a state newly made for this call is released even when refused.
    const engine::Ref<PlayState> keep = state;
    if (m_changed)
        return false;
    m_changed = setState(state);
    return m_changed;
}

} // namespace game
