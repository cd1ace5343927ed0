#pragma once
// A show or hide transition that slides its target between two points, fully opaque, as its level runs.

#include "engine/ui/Fader.h"

namespace engine {

class SlideFader : public Fader {
public:
    explicit SlideFader(float duration)
        : Fader(duration)
    {
    }

    void setPath(const Vec2& from, const Vec2& to);
    void apply() override;

private:
    Vec2 m_from { 0.0f, 0.0f };
    Vec2 m_to { 0.0f, 0.0f };
};

} // namespace engine
