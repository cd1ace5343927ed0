#pragma once
// The flight of a collected pickup into the HUD: its position and scale follow two tracks, and it dies when
// the position track has finished. The collected letter and the rescued hero's bubble share it.

#include "engine/ui/KeyframeCurve.h"

namespace game {

class PickupFlight {
public:
    void start(const engine::Vec2& from, const engine::Vec2& to, float seconds);
    void addScaleKey(float time, float scale) { m_scale.addKey(time, scale); }
    // Advances both tracks by dt and gives their values; true once the position track has finished.
    bool advance(float dt, engine::Vec2& position, float& scale);

private:
    engine::Vec2KeyframeTrack m_position;
    engine::FloatKeyframeTrack m_scale;
};

} // namespace game
