/*
 * Builds 16-bit PCM format records and keeps the list of handles attached to a loaded sound.
 * Adding and removing return the new count, and release consults the same list before it lets the
 * source go.
 */
#include "engine/audio/SoundDataSource.h"

#include <algorithm>

namespace engine {

PcmFormat makePcmFormat(int32_t channels, int32_t sampleRate)
{
    PcmFormat format;
    format.formatTag = os::kFormatPcm;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSec = static_cast<uint32_t>(sampleRate);
    format.bitsPerSample = 16;
    // Stereo gives 2 * 16 / 8 = 4 bytes, so 44100 Hz comes to 176400 bytes per second.
    format.blockAlign = static_cast<uint16_t>(channels * 16 / 8);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    format.extraSize = 0;
    return format;
}

float SoundDataSource::getDuration() const
{
    const uint32_t rate = getFormat().avgBytesPerSec;
    return rate == 0 ? 0.0f : static_cast<float>(getSize()) / static_cast<float>(rate);
}

int32_t SoundDataSource::addHandle(SoundHandle* handle)
{
    m_handles.push_back(handle);
    return static_cast<int32_t>(m_handles.size());
}

int32_t SoundDataSource::removeHandle(SoundHandle* handle)
{
    m_handles.erase(std::remove(m_handles.begin(), m_handles.end(), handle), m_handles.end());
    return static_cast<int32_t>(m_handles.size());
}

int32_t SoundDataSource::getHandleCount() const
{
    return static_cast<int32_t>(m_handles.size());
}

bool SoundDataSource::release()
{
    if (!m_handles.empty())
        return false;
    // The source must come from new, and the caller must drop its pointer after a true result.
    delete this;
    return true;
}

} // namespace engine
