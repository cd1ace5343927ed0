/*
 * Opens an SDL output device and feeds it from an AudioRenderer. After open succeeds, SDL calls
 * callback on its own thread, and that passes the buffer on to the renderer until close. Each open
 * device holds one reference to SDL's audio subsystem, which close gives back.
 */
#include "engine/os/AudioDevice.h"

#include <SDL.h>
#include <cstring>

namespace os {

std::unique_ptr<AudioDevice> AudioDevice::open(std::shared_ptr<AudioRenderer> renderer, std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = static_cast<int>(kRate);
    want.format = AUDIO_S16SYS;
    want.channels = AudioRenderer::kChannels;
    want.samples = 1024;
    want.callback = &AudioDevice::callback;
    // The object must exist before the device is opened, since SDL keeps its address as the
    // callback's user data.
    auto* device = new AudioDevice(std::move(renderer));
    want.userdata = device;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        if (error)
            *error = SDL_GetError();
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->m_deviceId = id;
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<AudioDevice>(device);
}

AudioDevice::AudioDevice(std::shared_ptr<AudioRenderer> renderer)
    : m_renderer(std::move(renderer))
{
}

AudioDevice::~AudioDevice()
{
    close();
}

void AudioDevice::close()
{
    // Makes a second call harmless, as when the destructor follows an explicit close.
    if (m_deviceId == 0)
        return;
    SDL_CloseAudioDevice(m_deviceId);
    m_deviceId = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::callback(void* user, uint8_t* stream, int length)
{
    auto* device = static_cast<AudioDevice*>(user);
    // A frame is two 16-bit samples, so 4096 bytes make 1024 frames.
    const auto frames = static_cast<uint32_t>(length) / (AudioRenderer::kChannels * sizeof(int16_t));
    device->m_renderer->render(reinterpret_cast<int16_t*>(stream), frames);
}

} // namespace os
