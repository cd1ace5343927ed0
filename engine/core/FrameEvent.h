#pragma once
// What the update signal carries and every per-frame update takes.

#include "engine/core/Geometry.h"

namespace engine {

struct FrameEvent {
    Vec2 origin{0.0f, 0.0f}; // absolute position of the parent
    float elapsed = 0.0f;    // seconds since the last frame, at most 0.33
};

} // namespace engine
