// The play controller's keyboard and mouse input: held directions and pause keys.

#include <algorithm>

#include "engine/core/App.h"
#include "engine/os/VirtualKeys.h"
#include "game/creatures/HeroWimbit.h"
#include "game/play/PlayController.h"
#include "game/play/PlayStates.h"

namespace game {

// The pause test comes before the state's own handling, so a pause key is used up here and never
// reaches keyDown, unless the state refuses pause keys.
void PlayController::onKeyDown(int32_t key)
{
    // The reference keeps this state alive through the call, even if its handler switches the flow
    // to another one.
    const engine::Ref<PlayState> state = m_flow.current();
    if (!state)
        return;
    // For such a state Escape and P are ordinary keys, passed on like any other.
    if (!state->acceptsPauseKeys()) {
        state->keyDown(key);
        return;
    }
    if (isPauseKey(key)) {
        handlePauseKeys();
        return;
    }
    state->keyDown(key);
}

void PlayController::onKeyUp(int32_t key)
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->keyUp(key);
}

void PlayController::onLeftButtonDown()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->leftButtonDown();
}

void PlayController::onLeftButtonUp()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->leftButtonUp();
}

void PlayController::onRightButtonDown()
{
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->rightButtonDown();
}

void PlayController::handlePauseKeys()
{
    if (m_gameScreen)
        m_gameScreen->actionSignal.fire("gamePause");
}
namespace {

// None marks a key that isn't an arrow; pressDirection and releaseDirection both ignore it.
Direction directionOfKey(int32_t key)
{
    switch (key) {
    case os::VK_LEFT:
        return Direction::West;
    case os::VK_UP:
        return Direction::North;
    case os::VK_RIGHT:
        return Direction::East;
    case os::VK_DOWN:
        return Direction::South;
    default:
        return Direction::None;
    }
}

} // namespace

void PlayController::pressDirection(int32_t key)
{
    const Direction direction = directionOfKey(key);
    if (direction == Direction::None)
        return;
    m_heldFlags[directionIndex(direction)] = true;
    // The newest press goes last: Left and then Up gives West, North.
    m_heldDirections.push_back(direction);
}

void PlayController::releaseDirection(int32_t key)
{
    const Direction direction = directionOfKey(key);
    if (direction == Direction::None)
        return;
    // Every copy of the direction goes, so one release is enough however many presses added it.
    m_heldDirections.erase(
        std::remove(m_heldDirections.begin(), m_heldDirections.end(), direction), m_heldDirections.end());
    m_heldFlags[directionIndex(direction)] = false;
}

void PlayController::clearHeldDirections()
{
    // Swapping with an empty temporary also gives up the vector's storage, which clear() would
    // keep.
    std::vector<Direction>().swap(m_heldDirections);
    m_heldFlags.fill(false);
}

void PlayController::releaseInput()
{
    clearHeldDirections();
    restoreCursorPos();
}

bool PlayController::isDirectionHeld(Direction direction) const
{
    // isHeading is tested first, so None is never used as an index.
    return isHeading(direction) && m_heldFlags[directionIndex(direction)];
}

} // namespace game
