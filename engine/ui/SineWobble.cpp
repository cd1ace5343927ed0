/*
 * Adds a sine offset to a component's position, or drives its scale with a sine. Each effect keeps
 * one running time that both axes share, and every update advances it before the axes are computed
 * separately. Periods pass through usablePeriod before they are stored, so the sine formulas can
 * divide by them without a check.
 */
#include "engine/ui/SineWobble.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.1415927f;

// A period of 0 would put an infinity into the sine; it is read as one second, as the constructor does.
float usablePeriod(float period)
{
    return period == 0.0f ? 1.0f : period;
}

} // namespace

SineWobble::SineWobble(float periodX, float periodY, float amplitudeX, float amplitudeY, float startTime)
    : m_periodX(usablePeriod(periodX))
    , m_periodY(usablePeriod(periodY))
    , m_amplitudeX(amplitudeX)
    , m_amplitudeY(amplitudeY)
    , m_time(startTime)
{
}

void SineWobble::setX(float period, float amplitude)
{
    m_periodX = usablePeriod(period);
    m_amplitudeX = amplitude;
}

void SineWobble::setY(float period, float amplitude)
{
    m_periodY = usablePeriod(period);
    m_amplitudeY = amplitude;
}

void SineWobble::update(FrameEvent& event, Component& component)
{
    m_time += event.elapsed;
    const float offsetX = m_amplitudeX * std::sin(2.0f * kPi * m_time / m_periodX);
    const float offsetY = m_amplitudeY * std::sin(2.0f * kPi * m_time / m_periodY);
    const Vec2 p = component.getPosition();
    // Only the change since the last update is added, so other moves of the component survive: an
    // offset going from 6 to 10 moves it by 4. The stored offset is the one already applied, so a
    // new period or amplitude causes no lasting drift.
    component.setPositionXY(p.x + offsetX - m_lastOffsetX, p.y + offsetY - m_lastOffsetY);
    m_lastOffsetX = offsetX;
    m_lastOffsetY = offsetY;
}

SinePulse::SinePulse(
    float periodX, float minX, float maxX, float periodY, float minY, float maxY, float startTime)
    : m_periodX(usablePeriod(periodX))
    , m_periodY(usablePeriod(periodY))
    , m_minX(minX)
    , m_maxX(maxX)
    , m_minY(minY)
    , m_maxY(maxY)
    , m_time(startTime)
{
}

void SinePulse::setXRange(float period, float minimum, float maximum)
{
    m_periodX = usablePeriod(period);
    m_minX = minimum;
    m_maxX = maximum;
}

void SinePulse::setYRange(float period, float minimum, float maximum)
{
    m_periodY = usablePeriod(period);
    m_minY = minimum;
    m_maxY = maximum;
}

void SinePulse::apply(FrameEvent& event, Component& component)
{
    m_time += event.elapsed;
    // Maps the sine from -1..1 to minX..maxX: with 0.8 and 1.2, a sine of 0 gives 1.0 and a sine
    // of 1 gives 1.2.
    const float sx = m_minX + (std::sin(2.0f * kPi * m_time / m_periodX) + 1.0f) * (m_maxX - m_minX) * 0.5f;
    const float sy = m_minY + (std::sin(2.0f * kPi * m_time / m_periodY) + 1.0f) * (m_maxY - m_minY) * 0.5f;
    component.setScaleXY(sx, sy);
}

} // namespace engine
