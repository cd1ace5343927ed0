#pragma once
// Movers that go in straight lines: SlideMover slides a few cells one way, then stands and reports itself
// done; StraightMover goes on one way until the way is blocked, then reports itself done.

#include <cstdint>

#include "game/creatures/Mover.h"

namespace game {

class SlideMover : public Mover {
public:
    explicit SlideMover(Maze& maze);

    // Stands at the cell and begins a random slide.
    void placeAt(const engine::Point& cell) override;
    void resume(const engine::Vec2& position, Direction direction) override;
    // "slideDist" (a range of cells), then the base keys.
    void readParams(const engine::AttributeSet& attributes) override;
    int32_t update(const engine::FrameEvent& frame) override;
    bool isDone() const override { return m_done; }

    // A slide of the given length from the cell in the given direction. A blocked first step (or a length
    // below one cell) ends the slide at once, standing at the cell.
    void start(const engine::Point& cell, Direction direction, int32_t cells);
    // Weights of a slide's direction from the current cell and direction.
    void computeWeights();
    Direction pickWeighted() const { return m_weights.pick(); }

    int32_t getWeight(Direction direction) const { return m_weights.get(direction); }
    int32_t getWeightTotal() const { return m_weights.getTotal(); }
    engine::IntRange getSlideDist() const { return m_slideDist; }

protected:
    void chooseNextStep() override;

private:
    // A slide under way goes on only along an open edge and never onto a warp hole.
    bool canSlideOn(Direction direction) const;
    void endSlide();

    DirectionWeights m_weights;
    int32_t m_slid = 0;
    int32_t m_slideCells = 0;
    bool m_done = false;
    engine::IntRange m_slideDist { 3, 5 };
};

class StraightMover : public Mover {
public:
    explicit StraightMover(Maze& maze);

    int32_t update(const engine::FrameEvent& frame) override;
    bool isDone() const override { return m_done; }

    // Goes on in the direction until an edge stops it; blocked at once, it is done where it stands.
    void go(Direction direction);

protected:
    void chooseNextStep() override;

private:
    void stop();

    bool m_done = true;
};

} // namespace game
