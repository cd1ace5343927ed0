/*
 * Moves a monster along a patrol path written as text. On its first entry with a maze the patrol
 * state takes the text from the guard, parses it into steps and creates a slide mover. Each frame,
 * update either counts down a pause or lets the mover carry the guard, and nextStep picks what
 * follows when a step is over. The steps are parsed once and kept; a respawn only rewinds to the
 * first of them.
 */
#include "game/creatures/GuardZoog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/io/NumberText.h"
#include "game/world/GameScreen.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createGuard(Level* owner)
{
    return new GuardZoog(owner);
}

// Indexed by directionIndex, so the order has to match the direction indices.
constexpr const char* kPictures[4] = { "guardZoogNorth", "guardZoogEast", "guardZoogSouth", "guardZoogWest" };

// None means that the letter starts no slide; parsePath then drops the token.
Direction slideDirection(char letter)
{
    switch (letter) {
    case 'N':
    case 'n':
        return Direction::North;
    case 'E':
    case 'e':
        return Direction::East;
    case 'S':
    case 's':
        return Direction::South;
    case 'W':
    case 'w':
        return Direction::West;
    default:
        return Direction::None;
    }
}

} // namespace

GuardZoog::GuardZoog(Level* owner)
    : FigureZoog(owner)
{
    // This is the guard's own kRadius of 13, which hides the base's 14.
    m_shape = new CircleShape(kRadius);
}

const ClassRecord& GuardZoog::classRecord()
{
    static const ClassRecord record { "GuardZoog", &createGuard, ObjectKind::Monster };
    return record;
}

void GuardZoog::buildStates()
{
    ZoogData& data = *m_data;
    data.moveState = new GuardPatrolState(*this, data);
    GenericZoog::buildStates();
    // A guard never flees: every way into fleeing finds no state and stays on the patrol.
    data.fleeState.reset();
}

std::string GuardZoog::getPatrolText() const
{
    const auto* spawner = dynamic_cast<const MonsterSpawner*>(m_data->spawner);
    // A spawner of another kind gives no path, and the guard then stands.
    return spawner ? spawner->getSpawnParams() : std::string();
}

void GuardZoog::spawn(PlayEvents* controller, GridObject* spawner, bool startPaused)
{
    GenericZoog::spawn(controller, spawner, startPaused);
    // enter does nothing once there is a mover, so a respawn has to rewind the patrol here. It
    // follows the base spawn because the first slide starts from the guard's current cell.
    auto* patrol = dynamic_cast<GuardPatrolState*>(m_data->moveState.get());
    if (patrol && patrol->getMover())
        patrol->restart();
}

void GuardZoog::attachGameView(GameScreen* screen)
{
    FigureZoog::attachGameView(screen);
    loadScaredEyeImages();
}

const char* GuardZoog::pictureName(Direction direction) const
{
    return isHeading(direction) ? kPictures[directionIndex(direction)] : "";
}

// Standing still, the guard keeps looking the way it went.
void GuardZoog::setDirection(Direction direction)
{
    if (isHeading(direction))
        FigureZoog::setDirection(direction);
}

// With a maze size of 20, "N3.7, P1.5, x, E99" gives a slide North of 3, a pause of 1.5 seconds
// and a slide East of 20; the x is dropped.
std::vector<PatrolStep> GuardPatrolState::parsePath(const std::string& text, int32_t mazeSize)
{
    std::vector<PatrolStep> steps;
    const float longest = static_cast<float>(std::max(mazeSize, 0));
    size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(", ", at);
        if (at == std::string::npos)
            break;
        // The last token has no separator after it; min turns the npos of that search into the
        // text's end.
        const size_t end = std::min(text.find_first_of(", ", at), text.size());
        const std::string token = text.substr(at, end - at);
        at = end;
        // Stays 0 when the token is a bare letter. A token has at least one character, so
        // substr(1) is valid.
        float value = 0.0f;
        engine::scanText(token.substr(1), "%f", { &value });
        if (!std::isfinite(value) || value < 0.0f)
            value = 0.0f;
        PatrolStep step;
        if (token[0] == 'P') {
            step.kind = PatrolStep::Pause;
            step.value = value;
        } else if (const Direction direction = slideDirection(token[0]); direction != Direction::None) {
            step.kind = PatrolStep::Slide;
            step.direction = direction;
            step.value = std::trunc(std::min(value, longest));
        } else {
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

void GuardPatrolState::enter()
{
    // A later entry keeps the steps, the index and the mover, so the guard goes on with the step
    // it was at.
    if (m_mover)
        return;
    Maze* maze = m_data.getMaze();
    if (!maze)
        return;
    // One limit serves both axes, so it is the longer side of the maze.
    m_steps = parsePath(m_guard.getPatrolText(), std::max(maze->getWidth(), maze->getHeight()));
    m_mover = new SlideMover(*maze);
    if (const MonsterParamSet* params = m_data.type ? m_data.type->getMoveParams(0) : nullptr)
        m_mover->readParams(params->getAttributes());
    else
        engine::getApp()->log("GuardZoog: its monster type has no moveParams; the guard stands\n");
    m_mover->setSpeedFactor(m_data.controller->getSpeed());
    restart();
}

void GuardPatrolState::restart()
{
    // nextStep moves the index before it reads a step, so -1 leads to step 0.
    m_stepIndex = -1;
    m_backwards = false;
    nextStep();
}

void GuardPatrolState::stand()
{
    m_waiting = 1;
    m_timer = kStandSeconds;
}

// On a path "N2, P1" that ends away from the spawn cell, the guard goes North 2, pauses, then
// skips the pause at the turn and goes South 2. The index then falls below 0, and it walks forward
// again from step 0.
void GuardPatrolState::nextStep()
{
    const int32_t count = static_cast<int32_t>(m_steps.size());
    if (count == 0) {
        stand();
        return;
    }
    if (!m_backwards) {
        if (++m_stepIndex >= count) {
            if (m_guard.getCell() == m_data.spawnCell) {
                m_stepIndex = 0;
            } else {
                m_backwards = true;
                // The pause at the turn is not kept twice.
                m_stepIndex = m_steps.back().kind == PatrolStep::Slide ? count - 1 : count - 2;
            }
        }
    } else if (--m_stepIndex < 0) {
        m_backwards = false;
        m_stepIndex = m_steps.front().kind == PatrolStep::Pause ? 1 : 0;
    }
    // A path of one pause has no step left to turn onto: the guard stands.
    if (m_stepIndex < 0 || m_stepIndex >= count) {
        // Keeps the index within the list while the guard stands.
        m_stepIndex = std::clamp(m_stepIndex, 0, count - 1);
        stand();
        return;
    }
    const PatrolStep& step = m_steps[static_cast<size_t>(m_stepIndex)];
    if (step.kind == PatrolStep::Pause) {
        m_waiting = 1;
        m_timer = step.value;
        return;
    }
    m_waiting = 0;
    m_timer = 0.0f;
    if (!m_mover)
        return;
    const Direction direction = m_backwards ? opposite(step.direction) : step.direction;
    m_mover->start(m_guard.getCell(), direction, static_cast<int32_t>(step.value));
}

void GuardPatrolState::update(engine::FrameEvent& frame)
{
    if (m_data.paused)
        return;
    // Comes after the paused check, so a pause step does not run down while the monster is held.
    m_timer -= frame.elapsed;
    if (m_waiting) {
        if (m_timer < 0.0f)
            nextStep();
        return;
    }
    if (!m_mover)
        return;
    m_mover->update(frame);
    // The qualified call bypasses the overrides of setCell; the exact position is taken from the
    // mover separately.
    m_guard.GridObject::setCell(m_mover->getCell());
    m_guard.setPosition(m_mover->getPosition());
    m_data.direction = m_mover->getDirection();
    if (m_mover->getDirection() != Direction::None)
        m_guard.setDirection(m_mover->getDirection());
    // Has to come after the cell is updated: nextStep compares it with the spawn cell and starts
    // the next slide from it.
    if (m_mover->isDone())
        nextStep();
}

} // namespace game
