#pragma once
// The three single-use power-up devices: touched once by the hero they start a power-up of the running
// level and leave it. FallIn starts the chain-shrink mode, FreezePickup freezes every monster, ZoogZapper
// makes the hero the monster zapper.

#include "engine/ui/ParticleSystem.h"
#include "game/world/PlayObjects.h"

namespace game {

class PowerUp : public Device {
public:
    PowerUp(Level* owner, float radius);

    void setCell(const engine::Point& cell) override;
    void attachEditorView(GameScreen* screen) override;
    void writeXml(engine::XmlWriter& writer) override;
    // Starts the power-up on the running level and leaves the level.
    void onHeroTouch(HeroWimbit* hero) override;

    // The element name of the level file and the picture of the editor.
    virtual const char* getElementName() const = 0;
    virtual const char* getEditorImage() const = 0;

protected:
    virtual void startPowerUp(PlayController& controller) = 0;
    // A new container named "backgroundCharacter" at the cell, on the y-sorted layer.
    engine::Container* newView(GameScreen* screen, const char* name);
    engine::Bitmap* themeImage(const char* name) const;
};

class FallIn : public PowerUp {
public:
    explicit FallIn(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    const char* getElementName() const override { return "fallIn"; }
    const char* getEditorImage() const override { return "fallIn"; }

protected:
    void startPowerUp(PlayController& controller) override;
};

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
    void startPowerUp(PlayController& controller) override;

private:
    engine::Ref<engine::ParticleSystem> m_effect;
};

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
    void startPowerUp(PlayController& controller) override;
};

} // namespace game
