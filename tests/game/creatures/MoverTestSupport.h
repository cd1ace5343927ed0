#pragma once
// Small helpers shared by the mover tests: frames, a hero locator the test sets by hand, and arriving at a
// cell with a heading.

#include <optional>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "game/creatures/HeroLocator.h"
#include "game/creatures/Mover.h"

namespace test {

inline engine::FrameEvent frame(float seconds)
{
    engine::FrameEvent event;
    event.elapsed = seconds;
    return event;
}

class FakeHeroLocator : public game::HeroLocator {
public:
    std::optional<game::HeroSighting> locateHero() const override { return hero; }
    void listChainPositions(std::vector<engine::Vec2>& positions) const override { positions = chain; }

    std::optional<game::HeroSighting> hero;
    std::vector<engine::Vec2> chain;
};

// Makes the mover arrive at the cell heading the given way and choose its next step.
inline void arriveAt(game::Mover& mover, const engine::Point& cell, game::Direction heading)
{
    mover.placeAt(cell);
    mover.setDirection(heading);
    mover.update(frame(0.0f));
}

} // namespace test
