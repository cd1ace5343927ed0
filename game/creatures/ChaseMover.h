#pragma once
// Movers that look for the hero along rows and columns: SimpleChaseMover turns toward the hero or a chain
// member it can see, MedChaseMover also smells the hero through walls when it is near and leans toward it,
// FleeMover runs from the hero it can see. When they see nothing they wander.

#include <cstdint>
#include <limits>
#include <vector>

#include "game/creatures/HeroLocator.h"
#include "game/creatures/WanderMover.h"

namespace game {

class SimpleChaseMover : public WanderMover {
public:
    // The locator may be null (no hero is ever seen); it must outlive the mover.
    SimpleChaseMover(Maze& maze, const HeroLocator* heroes);

    // "sightDist", "chaseHeroChance", "wanderTurnChance", "chaseChainChance", then the wanderer's keys.
    void readParams(const engine::AttributeSet& attributes) override;

    virtual void lookForHero();
    virtual void forgetHero();
    virtual void lookForChain();

    bool isHeroSeen() const { return m_heroSeen; }
    Direction getHeroDirection() const { return m_heroDirection; }
    engine::Point getHeroCell() const { return m_heroCell; }
    int32_t getHeroDistance() const { return m_heroDistance; }
    bool isChainSeen() const { return m_chainSeen; }
    Direction getChainDirection() const { return m_chainDirection; }
    int32_t getSightDist() const { return m_sightDist; }
    float getChaseHeroChance() const { return m_chaseHeroChance; }
    float getChaseChainChance() const { return m_chaseChainChance; }
    float getWanderTurnChance() const { return m_wanderTurnChance; }

protected:
    void chooseNextStep() override;

    // The chase rules for the hero and the chain; true when one of them began a step.
    bool chaseHero();
    bool chaseChain();
    // Goes on in the current direction when it is open, with the chance 1 - wanderTurnChance.
    bool keepStraight();

private:
    const HeroLocator* m_heroes;
    bool m_heroSeen = false;
    Direction m_heroDirection = Direction::None;
    engine::Point m_heroCell { 0, 0 };
    int32_t m_heroDistance = std::numeric_limits<int32_t>::max();
    bool m_chainSeen = false;
    Direction m_chainDirection = Direction::None;
    int32_t m_chainDistance = 0;
    int32_t m_sightDist = 100;
    float m_chaseHeroChance = 0.95f;
    float m_chaseChainChance = 0.5f;
    float m_wanderTurnChance = 0.5f;
    std::vector<engine::Vec2> m_chainPositions;
};

class MedChaseMover : public SimpleChaseMover {
public:
    MedChaseMover(Maze& maze, const HeroLocator* heroes);

    // Within this many cells the hero is smelled through walls.
    static constexpr int32_t kSmellDistance = 7;

    void computeWeights() override;

protected:
    void chooseNextStep() override;
};

class FleeMover : public SimpleChaseMover {
public:
    FleeMover(Maze& maze, const HeroLocator* heroes);

protected:
    void chooseNextStep() override;

private:
    // Runs from the seen hero: true when the choice is made (a step, or standing when there is no way).
    bool flee();
};

} // namespace game
