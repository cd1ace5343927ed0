#pragma once
// Time-based animation values: eased keyframe curves over floats and points, tracks that add a playhead,
// and the accelerate-cruise-decelerate motion profile that eases each segment.

#include <algorithm>
#include <iterator>
#include <map>
#include <type_traits>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace engine {

// A normalised motion that covers the distance 1 over the time 1: a ramp from the start speed to the cruise
// speed, the cruise, and a ramp to the end speed.
struct MotionProfile {
    float startSpeed = 1.0f;
    float endSpeed = 1.0f;
    float accelerationEnd = 0.0f;
    float decelerationStart = 1.0f;
    float cruiseSpeed = 1.0f;
    float accelerationCoefficient = 0.0f;
    float decelerationCoefficient = 0.0f;
    float positionAtAccelerationEnd = 0.0f;
    float positionAtDecelerationStart = 1.0f;

    void init(float startSpeed, float endSpeed, float accelerationEnd, float decelerationStart);
    // Distance covered at t: 0 at 0 and 1 at 1.
    float evaluate(float t) const;
};

template <typename Value>
struct Key {
    float time = 0.0f;
    Value value{};
    float easeInTime = 0.0f;
    float easeInSpeed = 1.0f;
    float easeOutTime = 0.0f;
    float easeOutSpeed = 1.0f;
};

using FloatKey = Key<float>;
using Vec2Key = Key<Vec2>;

template <typename Value>
class KeyframeCurve : public Object {
public:
    using KeyType = Key<Value>;

    KeyframeCurve() = default;
    // The cached segment points into the key map, so a curve is never copied.
    KeyframeCurve(const KeyframeCurve&) = delete;
    KeyframeCurve& operator=(const KeyframeCurve&) = delete;

    // A key at a time the curve already holds is ignored; either way the cached segment moves there.
    virtual void addKey(const KeyType& key)
    {
        m_cached = m_keys.emplace(key.time, key).first;
        m_prepared = false;
    }

    virtual void clear()
    {
        m_keys.clear();
        m_cached = m_keys.end();
        m_prepared = false;
    }

    // The eased value at t: the first value before the first key, the last from the last key on.
    virtual Value evaluate(float t);

    virtual float getStartTime() const { return m_keys.empty() ? 0.0f : m_keys.begin()->first; }
    virtual float getEndTime() const { return m_keys.empty() ? 0.0f : m_keys.rbegin()->first; }

    size_t keyCount() const { return m_keys.size(); }

    void prepareSegment(const KeyType& from, const KeyType& to);

private:
    using Iterator = typename std::map<float, KeyType>::iterator;

    std::map<float, KeyType> m_keys;
    Iterator m_cached = m_keys.end();
    MotionProfile m_profile;
    bool m_prepared = false;
    Iterator m_preparedFrom = m_keys.end();
};

using FloatKeyframeCurve = KeyframeCurve<float>;
using Vec2KeyframeCurve = KeyframeCurve<Vec2>;

// A curve with a playhead that its owner advances each frame; the playhead stops at the last key's time.
template <typename Value>
class KeyframeTrack {
public:
    KeyframeTrack() = default;
    ~KeyframeTrack() { m_curve.clear(); }

    // Keys added here have no easing: every segment is linear.
    void addKey(float time, const Value& value)
    {
        Key<Value> key;
        key.time = time;
        key.value = value;
        m_curve.addKey(key);
    }

    void rewind() { m_playhead = 0.0f; }
    void advance(float dt) { m_playhead = std::min(m_playhead + dt, m_curve.getEndTime()); }
    bool isFinished() const { return m_playhead >= m_curve.getEndTime(); }
    Value getValue() { return m_curve.evaluate(m_playhead); }

    float playhead() const { return m_playhead; }
    KeyframeCurve<Value>& curve() { return m_curve; }

private:
    KeyframeCurve<Value> m_curve;
    float m_playhead = 0.0f;
};

using FloatKeyframeTrack = KeyframeTrack<float>;
using Vec2KeyframeTrack = KeyframeTrack<Vec2>;

template <typename Value>
void KeyframeCurve<Value>::prepareSegment(const KeyType& from, const KeyType& to)
{
    const float inv = 1.0f / (to.time - from.time);
    const float accelerationEnd = inv * from.easeOutTime;
    float decelerationStart = 1.0f - inv * to.easeInTime;
    if (decelerationStart < accelerationEnd)
        decelerationStart = accelerationEnd;
    m_profile.init(from.easeOutSpeed, to.easeInSpeed, accelerationEnd, decelerationStart);
}

template <typename Value>
Value KeyframeCurve<Value>::evaluate(float t)
{
    if (m_keys.empty())
        return Value{};
    Iterator current = m_cached == m_keys.end() ? m_keys.begin() : m_cached;
    Iterator next = std::next(current);
    while (next != m_keys.end() && t > next->first) {
        current = next;
        ++next;
    }
    while (current != m_keys.begin() && t < current->first) {
        next = current;
        --current;
    }
    m_cached = current;
    if (next == m_keys.end())
        return current->second.value;
    if (!m_prepared || m_preparedFrom != current) {
        prepareSegment(current->second, next->second);
        m_preparedFrom = current;
        m_prepared = true;
    }
    if (t < current->first)
        return current->second.value;
    const float u = (t - current->first) / (next->first - current->first);
    const float e = m_profile.evaluate(u);
    const Value& a = current->second.value;
    const Value& b = next->second.value;
    if constexpr (std::is_same_v<Value, Vec2>)
        return Vec2(a.x + e * (b.x - a.x), a.y + e * (b.y - a.y));
    else
        return a + e * (b - a);
}

} // namespace engine
