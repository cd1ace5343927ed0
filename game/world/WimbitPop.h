#pragma once
// A one-shot device of one follower colour: touched by the hero it hands its colour to the play controller,
// whose colour-pop state releases the caged followers of that colour one after another, and leaves.

#include "game/world/ColorDevice.h"

namespace game {

class WimbitPop : public ColorDevice {
public:
    explicit WimbitPop(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHeroTouch(HeroWimbit* hero) override;

protected:
    // The picture "wimbitPop" followed by the colour's name.
    void showColor(engine::Container& view) override;
};

} // namespace game
