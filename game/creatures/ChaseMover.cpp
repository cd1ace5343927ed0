/*
 * Chooses the next step for movers that react to a hero or its chain. Each choice first honours a
 * pause, then looks for the hero afresh, then tries its rules in order until one begins a step,
 * with weighted wandering as the last resort. The look leaves the hero's cell, distance and
 * direction in fields that the later rules read, so it has to come before them. Sight needs a
 * clear line in the maze, while the distance is kept even through walls.
 */
#include "game/creatures/ChaseMover.h"

#include <limits>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"

namespace game {

using engine::Point;

namespace {

constexpr int32_t kChaseStraightRunLimit = 2;

constexpr int32_t kMedOpenWeight = 100;
constexpr int32_t kMedStraightFarWeight = 170;
constexpr int32_t kMedStraightNearWeight = 40;
constexpr int32_t kMedTowardHeroBonus = 300;
constexpr int32_t kTurnBackWeight = 2;

constexpr int32_t kFleeTowardHeroWeight = 10;
constexpr int32_t kFleeOtherWeight = 90;

} // namespace

SimpleChaseMover::SimpleChaseMover(Maze& maze, const HeroLocator* heroes)
    : WanderMover(maze)
    , m_heroes(heroes)
{
    setStraightRunLimit(kChaseStraightRunLimit);
}

void SimpleChaseMover::readParams(const engine::AttributeSet& attributes)
{
    // A missing key sets the default, not the value held before, so reading the parameters again
    // resets whatever they leave out.
    m_sightDist = attributes.getInt("sightDist", 100);
    m_chaseHeroChance = attributes.getFloat("chaseHeroChance", 0.95f);
    m_wanderTurnChance = attributes.getFloat("wanderTurnChance", 0.5f);
    m_chaseChainChance = attributes.getFloat("chaseChainChance", 0.5f);
    WanderMover::readParams(attributes);
}

void SimpleChaseMover::lookForHero()
{
    const std::optional<HeroSighting> hero = m_heroes ? m_heroes->locateHero() : std::nullopt;
    if (!hero) {
        // Nothing to see and nothing to smell.
        m_heroDistance = std::numeric_limits<int32_t>::max();
        forgetHero();
        return;
    }
    const Point cell = getCell();
    m_heroCell = hero->cell;
    m_heroSeen = hero->interactive && getMaze().hasLineOfSight(cell, m_heroCell);
    // Cell and distance are stored before the sight test and stay valid when it fails;
    // MedChaseMover needs them for a hero behind a wall.
    m_heroDistance = manhattanDistance(cell, m_heroCell);
    // The hero must be nearer than the sight distance, whereas a chain member at exactly that
    // distance still counts: with 100, a hero 100 cells away is ignored and a member is not.
    if (m_heroSeen && m_heroDistance < m_sightDist)
        m_heroDirection = directionFromDelta(cell, m_heroCell);
    else
        forgetHero();
}

void SimpleChaseMover::forgetHero()
{
    m_heroSeen = false;
    m_heroDirection = Direction::None;
}

void SimpleChaseMover::lookForChain()
{
    m_chainPositions.clear();
    if (m_heroes)
        m_heroes->listChainPositions(m_chainPositions);
    const Point cell = getCell();
    // The first member in list order that is both visible and in range wins, even when a later one
    // is closer.
    for (const engine::Vec2& position : m_chainPositions) {
        const Point memberCell = getMaze().pixelToCell(position);
        m_chainSeen = getMaze().hasLineOfSight(cell, memberCell);
        if (!m_chainSeen)
            continue;
        m_chainDistance = manhattanDistance(cell, memberCell);
        if (m_chainDistance <= m_sightDist) {
            m_chainDirection = directionFromDelta(cell, memberCell);
            return;
        }
    }
    m_chainDirection = Direction::None;
    // The last member tested may have been visible but too far away, which leaves the flag true;
    // it has to be cleared here.
    m_chainSeen = false;
}

void SimpleChaseMover::chooseNextStep()
{
    if (takePause())
        return;
    forgetHero();
    lookForHero();
    if (chaseHero() || chaseChain() || keepStraight())
        return;
    wander();
}

bool SimpleChaseMover::chaseHero()
{
    // A hero straight behind is not chased, so this rule doesn't make the mover reverse; one that
    // is not moving yet may set off in any direction.
    if (!m_heroSeen || (getDirection() != Direction::None && m_heroDirection == opposite(getDirection())))
        return false;
    if (engine::randomFloat(0.0f, 1.0f) >= m_chaseHeroChance)
        return false;
    beginStep(m_heroDirection);
    return true;
}

bool SimpleChaseMover::chaseChain()
{
    // With no chance of chasing, the line-of-sight scan over the whole chain is skipped.
    if (m_chaseChainChance <= 0.0f)
        return false;
    lookForChain();
    if (!m_chainSeen || (getDirection() != Direction::None && m_chainDirection == opposite(getDirection())))
        return false;
    if (engine::randomFloat(0.0f, 1.0f) > m_chaseChainChance)
        return false;
    beginStep(m_chainDirection);
    return true;
}

bool SimpleChaseMover::keepStraight()
{
    const Direction direction = getDirection();
    if (direction == Direction::None || !isWanderable(direction))
        return false;
    if (engine::randomFloat(0.0f, 1.0f) <= m_wanderTurnChance)
        return false;
    beginStep(direction);
    return true;
}

MedChaseMover::MedChaseMover(Maze& maze, const HeroLocator* heroes)
    : SimpleChaseMover(maze, heroes)
{
}

// Weighs the open directions for wander(). With the hero near, going straight on toward it weighs
// 40 + 300 = 340, and a turn that closes the other axis 100 + 300 = 400. A turn that brings it no
// closer stays at 100. Blocked directions get no entry.
void MedChaseMover::computeWeights()
{
    DirectionWeights& table = weights();
    table.clear();
    const Direction direction = getDirection();
    const bool near = getHeroDistance() <= kSmellDistance;
    const Point delta = getHeroCell() - getCell();
    for (const Direction d : kDirections) {
        if (!isWanderable(d))
            continue;
        int32_t weight = kMedOpenWeight;
        if (d == direction) {
            // Going straight loses its high weight after a long run, so that the mover turns off
            // sooner or later, and also near the hero, where the bonus should decide.
            if (getStraightRun() > getStraightRunLimit() || near)
                weight = kMedStraightNearWeight;
            else
                weight = kMedStraightFarWeight;
        }
        if (near) {
            const Point step = directionStep(d);
            // The product is positive only when the step and the hero lie on the same side of this
            // axis; a hero level with the mover gives 0 and no bonus.
            if (step.x * delta.x > 0)
                weight += kMedTowardHeroBonus;
            if (step.y * delta.y > 0)
                weight += kMedTowardHeroBonus;
        }
        // This replaces the weight, bonus included, so turning back stays unlikely at 2 even when
        // the hero is behind.
        if (d == opposite(direction))
            weight = kTurnBackWeight;
        table.set(d, weight);
    }
}

void MedChaseMover::chooseNextStep()
{
    if (takePause())
        return;
    forgetHero();
    lookForHero();
    if (chaseHero() || chaseChain())
        return;
    // Within smelling range the straight rule is passed over, so that the weights leaning toward
    // the hero decide the step.
    if (getHeroDistance() > kSmellDistance && keepStraight())
        return;
    if (!wander() && engine::getApp())
        engine::getApp()->log("unable to move! %s\n", getCell().toString().c_str());
}

FleeMover::FleeMover(Maze& maze, const HeroLocator* heroes)
    : SimpleChaseMover(maze, heroes)
{
}

void FleeMover::chooseNextStep()
{
    if (takePause())
        return;
    forgetHero();
    lookForHero();
    if (flee() || keepStraight())
        return;
    wander();
}

// Any open direction may be drawn, turning back included. With four open ways the total is 10 + 3
// * 90 = 280, so the mover runs at the hero in about 1 of 28 choices; when that is the only open
// way, it takes it.
bool FleeMover::flee()
{
    if (!isHeroSeen())
        return false;
    // A draw of 1..total against sums reaching it picks what the table picks from the same number.
    DirectionWeights table;
    for (const Direction d : kDirections) {
        if (isWanderable(d))
            table.set(d, d == getHeroDirection() ? kFleeTowardHeroWeight : kFleeOtherWeight);
    }
    const Direction direction = table.pick();
    // No direction could be drawn, so the mover stands, and the true below keeps the later rules
    // from moving it.
    if (direction == Direction::None)
        stand();
    else
        beginStep(direction);
    return true;
}

} // namespace game
