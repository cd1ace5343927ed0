#pragma once
// The hero and its chain as the running level's monsters see them: the movers' view of the play
// controller's hero.

#include "game/creatures/HeroLocator.h"

namespace game {

class PlayEvents;

class PlayHeroLocator : public HeroLocator {
public:
    void setController(PlayEvents* controller) { m_controller = controller; }

    std::optional<HeroSighting> locateHero() const override;
    void listChainPositions(std::vector<engine::Vec2>& positions) const override;

private:
    // Not counted: the controller holds the monsters that hold this.
    PlayEvents* m_controller = nullptr;
};

} // namespace game
