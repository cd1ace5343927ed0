#pragma once
// Moves something from cell centre to cell centre over the maze at a steady rate, one cell at a time, asking
// its subclass at every cell which way to go next. Owners call update once per frame and copy the mover's
// cell, position and direction to themselves.

#include <array>
#include <cstdint>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/world/GridObject.h"
#include "game/world/Maze.h"
#include "game/world/MazeWalker.h"

namespace engine {
class AttributeSet;
}

namespace game {

// The way out of a cell counts for movers when its edge is open or one-way in the direction of travel.
bool isOpenStep(const Maze& maze, const engine::Point& cell, Direction direction);

// Weights of the four directions for a random choice, walked in North, East, South, West order.
class DirectionWeights {
public:
    void clear();
    void set(Direction direction, int32_t weight);
    // 0 for None or anything out of range.
    int32_t get(Direction direction) const;
    int32_t getTotal() const { return m_total; }
    // None when the total is not positive; else a direction drawn with the odds of its weight.
    Direction pick() const;

private:
    std::array<int32_t, 4> m_weights {};
    int32_t m_total = 0;
};

class Mover : public MazeWalker {
public:
    explicit Mover(Maze& maze);
    ~Mover() override;
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    void setSecondsPerCell(float seconds) override { m_secondsPerCell = seconds; }
    virtual float getSecondsPerCell() const { return m_secondsPerCell; }
    virtual void setSpeedFactor(float factor) { m_speedFactor = factor; }
    virtual float getSpeedFactor() const { return m_speedFactor; }
    void placeAt(const engine::Point& cell) override;
    // Takes over an object that may be between two cells, keeping its place and its progress.
    virtual void resume(const engine::Vec2& position, Direction direction);
    // Stores the direction only; begins nothing.
    virtual void setDirection(Direction direction) { m_direction = direction; }
    // "rate": seconds per cell.
    virtual void readParams(const engine::AttributeSet& attributes);
    int32_t update(const engine::FrameEvent& frame) override;
    virtual bool isDone() const { return false; }
    virtual Direction getDirection() const { return m_direction; }
    engine::Vec2 getPosition() const override { return m_position; }
    engine::Point getCell() const override { return m_cell; }
    // After this many completed steps the mover stops choosing; 0 is no limit. Resets the count.
    virtual void setCellLimit(int32_t limit);
    virtual int32_t getCellLimit() const { return m_cellLimit; }
    virtual int32_t getCellsMoved() const { return m_cellsMoved; }
    virtual void resetCellsMoved() { m_cellsMoved = 0; }
    // The part of a step (in cells) by which the last frame ran past the cell where the limit was reached.
    virtual float getOvershoot() const { return m_overshoot; }
    virtual float getProgress() const { return m_progress; }
    virtual engine::Point getToCell() const { return m_toCell; }
    virtual engine::Vec2 interpolatePosition() const;

    Maze& getMaze() const { return *m_maze; }

protected:
    // Called at every cell reached: begins the next step with beginStep or leaves the mover standing.
    virtual void chooseNextStep() = 0;
    // Starts one step from the current cell. The edge is not tested: choosing passable steps is the
    // subclass's task.
    virtual void beginStep(Direction direction);

    engine::Vec2 getToPoint() const { return m_toPoint; }
    void setOvershoot(float overshoot) { m_overshoot = overshoot; }

private:
    float m_progress = 1.0f;
    Direction m_direction = Direction::None;
    engine::Vec2 m_fromPoint { 0.0f, 0.0f };
    engine::Vec2 m_toPoint { 0.0f, 0.0f };
    engine::Point m_toCell { 0, 0 };
    int32_t m_cellsMoved = 0;
    int32_t m_cellLimit = 0;
    engine::Point m_cell { 0, 0 };
    engine::Vec2 m_position { 0.0f, 0.0f };
    float m_secondsPerCell = 0.0f;
    float m_speedFactor = 1.0f;
    float m_overshoot = 0.0f;
    engine::Ref<Maze> m_maze;
};

} // namespace game
