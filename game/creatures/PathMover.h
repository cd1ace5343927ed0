#pragma once
// A mover that walks toward a target cell along a shortest way, searched afresh at every cell it reaches.
// It stands when the target is reached or no way leads there.

#include "engine/core/Signal.h"
#include "game/creatures/Mover.h"
#include "game/creatures/PathFinder.h"

namespace game {

class PathMover : public Mover {
public:
    explicit PathMover(Maze& maze);

    // The owner sets the rate with setSecondsPerCell: no keys are read.
    void readParams(const engine::AttributeSet&) override { }
    // Fires the cell-reached signal once for every completed step.
    int32_t update(const engine::FrameEvent& frame) override;
    bool isDone() const override { return getCell() == m_target; }

    // Only stores the target: the way is searched when the mover next stands at a cell.
    void setTarget(const engine::Point& cell) { m_target = cell; }
    engine::Point getTarget() const { return m_target; }
    engine::Vec2 getToPoint() const { return Mover::getToPoint(); }
    // The way found at the last cell (null when none was found or the target was reached).
    const Path* getPath() const { return m_path.get(); }

    // Argument: the cell just reached.
    engine::Signal<const engine::Point&> cellReachedSignal;

protected:
    void chooseNextStep() override;

private:
    PathFinder m_finder;
    engine::Ref<Path> m_path;
    engine::Point m_target { 0, 0 };
};

} // namespace game
