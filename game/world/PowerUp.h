#pragma once
// A single-use power-up device: touched once by the hero it starts a power-up of the running level and
// leaves it. FallIn, FreezePickup and ZoogZapper are the power-ups.

#include "game/world/Device.h"

namespace engine {
class Bitmap;
class Container;
class Image;
}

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
    virtual void startPowerUp(PlayEvents& controller) = 0;
    // A new container named "backgroundCharacter" at the cell, on the y-sorted layer.
    engine::Container* newView(GameScreen* screen, const char* name);
    engine::Bitmap* themeImage(const char* name) const;
    // Adds an image of the picture to the view and gives it.
    static engine::Image* addImage(engine::Container& view, engine::Bitmap* picture);
    // The object factory's maker of a power-up class.
    template <typename T> static GridObject* create(Level* owner) { return new T(owner); }
};

} // namespace game
