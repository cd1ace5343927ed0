#pragma once
// Component effects that move a level between 0 and 1 over a fixed duration and push it into a target;
// the alpha fader pushes it into the target's alpha and hides the target at level 0.

#include "engine/ui/Component.h"

namespace engine {

class Fader : public ComponentEffect {
public:
    static constexpr int32_t In = 0;
    static constexpr int32_t Out = 1;

    explicit Fader(float duration)
        : m_duration(duration)
    {
    }

    void update(FrameEvent& event, Component& component) override;
    virtual void setTarget(Component* target) { m_target = target; }
    virtual void setLevel(float level);
    virtual void start(int32_t direction);
    virtual bool isDone() { return m_done; }
    virtual void apply() = 0;

    Component* getTarget() const { return m_target; }
    float getLevel() const { return m_level; }
    int32_t getDirection() const { return m_direction; }
    float getDuration() const { return m_duration; }

protected:
    bool reachedEnd() const;

    Component* m_target = nullptr;
    int32_t m_direction = In;
    float m_level = 0.0f;
    float m_duration;
    float m_remaining = 0.0f;
    bool m_done = true;
};

class AlphaFader : public Fader {
public:
    explicit AlphaFader(float duration)
        : Fader(duration)
    {
    }

    void apply() override;
};

} // namespace engine
