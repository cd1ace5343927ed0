#pragma once
// Walks something over the maze from cell centre to cell centre; a world object that moves on its own (the
// floating bonus letter) holds one and copies its place every frame. The movers of game/creatures
// implement it and install the maker of the wandering one.

#include <cstdint>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace game {

class Maze;

class MazeWalker : public virtual engine::Object {
public:
    virtual void setSecondsPerCell(float seconds) = 0;
    // Stands at the cell's centre.
    virtual void placeAt(const engine::Point& cell) = 0;
    // 1 when a step with a direction was completed this frame, else 0.
    virtual int32_t update(const engine::FrameEvent& frame) = 0;
    virtual engine::Vec2 getPosition() const = 0;
    virtual engine::Point getCell() const = 0;
};

// Makes a walker that wanders the maze at random (no reference taken yet); null while none is installed.
using WandererMaker = MazeWalker* (*)(Maze& maze);
void setWandererMaker(WandererMaker maker);
MazeWalker* makeWanderer(Maze& maze);

} // namespace game
