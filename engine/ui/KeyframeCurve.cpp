/*
 * Solves and evaluates a position curve of up to three phases that join without a jump in position
 * or speed; evaluate only reads what init stored.
 */
#include "engine/ui/KeyframeCurve.h"

namespace engine {

void MotionProfile::init(float vs, float ve, float t1, float t2)
{
    startSpeed = vs;
    endSpeed = ve;
    accelerationEnd = t1;
    decelerationStart = t2;
    const float h = 1.0f - t2;
    // The areas under the three speed phases must add up to 1. With both end speeds 0, t1 0.25 and
    // t2 0.75 this gives 2 / 1.5, about 1.33.
    cruiseSpeed = (2.0f - t1 * vs - h * ve) / (t2 - t1 + 1.0f);
    accelerationCoefficient = t1 != 0.0f ? (cruiseSpeed - vs) / (2.0f * t1) : 0.0f;
    decelerationCoefficient = t2 != 1.0f ? (ve - cruiseSpeed) / (2.0f * h) : 0.0f;
    positionAtAccelerationEnd = t1 * (vs + t1 * accelerationCoefficient);
    positionAtDecelerationStart = positionAtAccelerationEnd + (t2 - t1) * cruiseSpeed;
}

float MotionProfile::evaluate(float t) const
{
    if (t < accelerationEnd)
        return t * (t * accelerationCoefficient + startSpeed);
    if (t < decelerationStart)
        return cruiseSpeed * (t - accelerationEnd) + positionAtAccelerationEnd;
    const float u = t - decelerationStart;
    return u * (u * decelerationCoefficient + cruiseSpeed) + positionAtDecelerationStart;
}

} // namespace engine
