/*
 * Declares a power-up that supplies its own names, game view and start action and leaves the rest
 * to its base class.
 */
#pragma once
// The power-up that starts the chain-shrink mode.

#include "game/world/PowerUp.h"

namespace game {

class FallIn : public PowerUp {
public:
    explicit FallIn(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    // The element name and the editor image happen to share one string, but they are separate
    // settings.
    const char* getElementName() const override { return "fallIn"; }
    const char* getEditorImage() const override { return "fallIn"; }

protected:
    void startPowerUp(PlayEvents& controller) override;
};

} // namespace game
