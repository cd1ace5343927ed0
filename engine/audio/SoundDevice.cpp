/*
 * Joins a mixer to an optional SDL output. Device and output share the mixer, which also makes the
 * buffers, so an offline device differs only in having no output.
 */
#include "engine/audio/SoundDevice.h"

namespace os {

std::unique_ptr<SoundDevice> SoundDevice::create(std::string* error)
{
    std::shared_ptr<Mixer> mixer = Mixer::create(AudioDevice::kRate);
    std::unique_ptr<AudioDevice> output = AudioDevice::open(mixer, error);
    if (!output)
        return nullptr;
    return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(mixer), std::move(output)));
}

std::unique_ptr<SoundDevice> SoundDevice::createOffline(uint32_t outputRate)
{
    return std::unique_ptr<SoundDevice>(new SoundDevice(Mixer::create(outputRate), nullptr));
}

SoundDevice::SoundDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioDevice> output)
    : m_mixer(std::move(mixer))
    , m_output(std::move(output))
{
}

SoundDevice::~SoundDevice()
{
    close();
}

bool SoundDevice::setCooperativeLevel(void*, uint32_t level)
{
    // The window is ignored and the level only checked; nothing is stored.
    return level >= 1 && level <= 3;
}

std::unique_ptr<SoundBuffer> SoundDevice::createSoundBuffer(const BufferDesc& desc)
{
    return m_mixer->createBuffer(desc);
}

void SoundDevice::close()
{
    // The destructor comes here again after an explicit close.
    if (m_output)
        m_output->close();
}

} // namespace os
