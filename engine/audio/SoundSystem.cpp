/*
 * Group volumes start at 1.0 and are limited to 0..1 when set, so readers need not check them.
 */
#include "engine/audio/SoundSystem.h"

#include <algorithm>

namespace engine {

float clampUnit(float v)
{
    // Written as a negation because comparisons with NaN are false, which sends NaN here too.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

SoundSystem::SoundSystem()
{
    std::fill(std::begin(m_groupVolumes), std::end(m_groupVolumes), 1.0f);
}

void SoundSystem::setGroupVolume(int32_t group, float volume)
{
    if (group >= 0 && group < kSoundGroupCount)
        m_groupVolumes[group] = clampUnit(volume);
}

float SoundSystem::getGroupVolume(int32_t group)
{
    return group >= 0 && group < kSoundGroupCount ? m_groupVolumes[group] : 1.0f;
}

} // namespace engine
