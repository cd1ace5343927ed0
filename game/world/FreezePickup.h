#pragma once
// The power-up that freezes every monster; its frost effect waits over its cell and plays when it is taken.

#include "engine/ui/ParticleSystem.h"
#include "game/world/PowerUp.h"

namespace game {

class FreezePickup : public PowerUp {
public:
    explicit FreezePickup(Level* owner);
    ~FreezePickup() override;

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void setCell(const engine::Point& cell) override;
    void attachGameView(GameScreen* screen) override;
    const char* getElementName() const override { return "freezePickup"; }
    const char* getEditorImage() const override { return "freezePickupBase"; }
    engine::ParticleSystem* getEffect() const { return m_effect.get(); }

protected:
    void startPowerUp(PlayEvents& controller) override;

private:
    engine::Ref<engine::ParticleSystem> m_effect;
};

} // namespace game
