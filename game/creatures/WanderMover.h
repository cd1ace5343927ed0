#pragma once
// A mover that picks a weighted random direction at every cell, preferring to go straight and strongly
// disliking turning back; with a delay it pauses at every cell it reached by wandering.

#include <cstdint>

#include "game/creatures/Mover.h"

namespace game {

class WanderMover : public Mover {
public:
    explicit WanderMover(Maze& maze);

    // Installs the wander mover as the world's wanderer, which the floating bonus letter walks with.
    static void registerAsWanderer();

    // "delayPerCell", then the base keys.
    void readParams(const engine::AttributeSet& attributes) override;
    int32_t update(const engine::FrameEvent& frame) override;

    int32_t getWeight(Direction direction) const { return m_weights.get(direction); }
    int32_t getWeightTotal() const { return m_weights.getTotal(); }
    // Consecutive steps straight on: +1 for each, 0 after a turn or a stop.
    int32_t getStraightRun() const { return m_straightRun; }
    int32_t getStraightRunLimit() const { return m_straightRunLimit; }
    float getDelayPerCell() const { return m_delayPerCell; }

    // Recomputes the four weights for the current cell and direction.
    virtual void computeWeights();
    // None when every weight is 0.
    Direction pickWeighted() const { return m_weights.pick(); }

protected:
    void chooseNextStep() override;
    void beginStep(Direction direction) override;

    // True when the way ahead is open and leads to no warp hole: the only ways a wanderer considers.
    bool isWanderable(Direction direction) const;
    // The pause rule that opens every choice: true when the mover waits at this cell instead.
    bool takePause();
    // The wandering step every mover of this family falls back on: logs nothing, stands on None.
    bool wander();
    void stand();
    DirectionWeights& weights() { return m_weights; }
    void setStraightRunLimit(int32_t limit) { m_straightRunLimit = limit; }

private:
    float m_delayPerCell = 0.0f;
    float m_pauseLeft = 0.0f;
    bool m_pauseArmed = false;
    DirectionWeights m_weights;
    int32_t m_straightRunLimit = 4;
    int32_t m_straightRun = 0;
};

} // namespace game
