#pragma once
// Keyframe curves that also put their value on a component: a position, a scale pair or a uniform scale.
// Screens animate their parts with them by evaluating every track at one clock value.

#include "engine/ui/Component.h"
#include "engine/ui/KeyframeCurve.h"

namespace game {

template <typename Value> class ComponentTrack : public engine::KeyframeCurve<Value> {
public:
    using engine::KeyframeCurve<Value>::addKey;

    void addKey(float time, const Value& value, float easeInTime = 0.0f, float easeInSpeed = 1.0f,
        float easeOutTime = 0.0f, float easeOutSpeed = 1.0f)
    {
        engine::Key<Value> key;
        key.time = time;
        key.value = value;
        key.easeInTime = easeInTime;
        key.easeInSpeed = easeInSpeed;
        key.easeOutTime = easeOutTime;
        key.easeOutSpeed = easeOutSpeed;
        addKey(key);
    }

    virtual void apply(engine::Component& component, const Value& value) = 0;

    // Nothing happens without a component.
    void applyAt(engine::Component* component, float t)
    {
        if (component)
            apply(*component, this->evaluate(t));
    }
};

using PointTrack = ComponentTrack<engine::Vec2>;
using FloatTrack = ComponentTrack<float>;

class PositionTrack : public PointTrack {
public:
    void apply(engine::Component& component, const engine::Vec2& value) override
    {
        component.setPosition(value);
    }
};

class ScaleXYTrack : public PointTrack {
public:
    void apply(engine::Component& component, const engine::Vec2& value) override
    {
        component.setScaleXY(value.x, value.y);
    }
};

class ScaleTrack : public FloatTrack {
public:
    void apply(engine::Component& component, const float& value) override { component.setScale(value); }
};

} // namespace game
