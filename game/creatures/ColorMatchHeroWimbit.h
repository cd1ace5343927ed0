#pragma once
// A hero that carries one of the four follower colours and shows it: one south-facing picture recoloured
// per colour instead of the walking direction pictures, and no dash. Steering, trail, chain and states are
// the plain hero's. Nothing in the game creates it; its class record makes it available by record.

#include <cstdint>

#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "game/creatures/HeroWimbit.h"

namespace game {

class ColorMatchHeroWimbit : public HeroWimbit {
public:
    // The creature theme's picture every colour is made from.
    static constexpr const char* kSourcePicture = "heroSouth0";

    explicit ColorMatchHeroWimbit(Level* owner);
    ~ColorMatchHeroWimbit() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    FollowerColor getColor() const override { return m_color; }
    void dash() override { }

    // Colour number 0-3 ("Green", "Blue", "Purple", "Yellow"); the picture of that colour shows at once.
    void setColor(FollowerColor color);

    // The recoloured pictures, one child per colour; empty when the source picture was missing.
    engine::Selector* getColorImages() const { return m_colorImages.get(); }

private:
    // The source recoloured by one row of the colour table; none when no picture can be made.
    engine::Ref<engine::Bitmap> recolour(engine::Bitmap& source, float hueShift, float saturationShift) const;

    engine::Ref<engine::Selector> m_colorImages;
    engine::Ref<engine::Image> m_variantImage;
    FollowerColor m_color = FollowerColor::Green;
};

} // namespace game
