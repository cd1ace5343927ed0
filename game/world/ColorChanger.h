#pragma once
// A coloured marker on a maze cell: it carries a colour number 0-4, shows itself tinted in it, is filed
// both as a device and as a colour changer, and reports its colour to the running level when the hero
// touches it.

#include "game/world/ColorDevice.h"

namespace game {

class ColorChanger : public ColorDevice {
public:
    explicit ColorChanger(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHeroTouch(HeroWimbit* hero) override;

    virtual void remove() { setDead(); }

protected:
    // The white "colorChangerBase", tinted additively in the colour.
    void showColor(engine::Container& view) override;
};

} // namespace game
