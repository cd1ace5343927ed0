/*
 * Turns a monster kind's movement sets and a maze's edges into pace and distance figures. The
 * kind's quickest pace comes from its movement sets, a breadth-first search from the target cell
 * gives step counts, and stepsForGrace turns a pace and a grace time into a least step count to
 * compare them with.
 */
#include "MonsterReach.h"

#include <cmath>
#include <deque>

#include "game/creatures/MonsterParamSet.h"
#include "game/creatures/MonsterType.h"
#include "game/world/GridObject.h"
#include "game/world/Maze.h"

namespace levelgen {

using engine::Point;

std::optional<float> quickestSecondsPerCell(const game::MonsterType& kind)
{
    std::optional<float> quickest;
    for (int32_t i = 0; i < kind.getMoveParamCount(); ++i) {
        const engine::AttributeSet& set = kind.getMoveParams(i)->getAttributes();
        // A set without a type is skipped, so a kind with no typed set gives none.
        const std::string type = set.getString("type", "");
        if (type.empty())
            continue;
        float pace = set.getFloat("rate", 0.001f);
        if (type != game::MonsterMoveType::Slide)
            pace += set.getFloat("delayPerCell", 0.0f);
        if (!quickest || pace < *quickest)
            quickest = pace;
    }
    return quickest;
}

float walkBeforeGo(const game::MonsterType& kind)
{
    return kind.getAiClass() == "GenericZoog" ? kWalkBeforeGo : 0.0f;
}

std::vector<int32_t> monsterStepsTo(const game::Maze& maze, const Point& target)
{
    const int32_t width = maze.getWidth();
    std::vector<int32_t> steps(static_cast<size_t>(width * maze.getHeight()), -1);
    if (!maze.isInside(target))
        return steps;
    const auto slot = [width](const Point& p) { return static_cast<size_t>(p.x + p.y * width); };
    std::deque<Point> open { target };
    steps[slot(target)] = 0;
    while (!open.empty()) {
        const Point cell = open.front();
        open.pop_front();
        for (const game::Direction d : game::kDirections) {
            // The search runs backwards: a monster would walk from here to cell, so the edge is
            // tested in that direction, which one-way edges depend on.
            const Point from = cell + game::directionStep(d);
            if (!maze.isInside(from) || steps[slot(from)] >= 0 || maze.testCellFlag(from, game::CellFlag::WarpHole)
                || !maze.isPassable(from, cell))
                continue;
            steps[slot(from)] = steps[slot(cell)] + 1;
            open.push_back(from);
        }
    }
    return steps;
}

int32_t stepsForGrace(float secondsPerCell, float speed, float grace)
{
    // At 0.5 s per cell, speed 1.5 and 5 s of grace, 15 cells are walked and 16 steps result.
    return static_cast<int32_t>(std::ceil(grace * speed / secondsPerCell)) + 1;
}

} // namespace levelgen
