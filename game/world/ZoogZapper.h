/*
 * Supplies what PowerUp leaves to its subclasses: the class record, the names, the game view and
 * the effect itself.
 */
#pragma once
// The power-up that makes the hero the monster zapper.

#include "game/world/PowerUp.h"

namespace game {

class ZoogZapper : public PowerUp {
public:
    explicit ZoogZapper(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    const char* getElementName() const override { return "zoogZapper"; }
    const char* getEditorImage() const override { return "zoogZapper"; }

protected:
    // The controller comes as a reference, so the override has no null case to handle.
    void startPowerUp(PlayEvents& controller) override;
};

} // namespace game
