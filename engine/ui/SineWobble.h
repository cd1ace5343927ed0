#pragma once
// Endless sine effects: the wobble sways a component's position by the change of its offset, so that it
// adds to other motion; the pulse sets the component's scale outright.

#include "engine/ui/Component.h"

namespace engine {

class SineWobble : public ComponentEffect {
public:
    SineWobble(float periodX, float periodY, float amplitudeX, float amplitudeY, float startTime);

    virtual void setX(float period, float amplitude);
    virtual void setY(float period, float amplitude);
    void update(FrameEvent& event, Component& component) override;

private:
    float m_periodX;
    float m_periodY;
    float m_amplitudeX;
    float m_amplitudeY;
    float m_time;
    float m_lastOffsetX = 0.0f;
    float m_lastOffsetY = 0.0f;
};

class SinePulse : public ComponentEffect {
public:
    SinePulse(float periodX, float minX, float maxX, float periodY, float minY, float maxY, float startTime);

    virtual void setXRange(float period, float minimum, float maximum);
    virtual void setYRange(float period, float minimum, float maximum);
    void update(FrameEvent& event, Component& component) override { apply(event, component); }
    void apply(FrameEvent& event, Component& component);

private:
    float m_periodX;
    float m_periodY;
    float m_minX, m_maxX;
    float m_minY, m_maxY;
    float m_time;
};

} // namespace engine
