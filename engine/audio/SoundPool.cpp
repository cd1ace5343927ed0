/*
 * The pool creates its voices up front and keeps them until its destructor releases them. Each
 * request scans m_handles for the first voice that is not playing and resets it to the pool's
 * volume and pitch. play() then scales those two by its own arguments before it starts the voice.
 */
#include "engine/audio/SoundPool.h"

#include <algorithm>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundHandle.h"
#include "engine/core/App.h"

namespace engine {

SoundPool::SoundPool(
    SimpleSoundDX* system, const std::string& name, int32_t count, float volume, float pitch, int32_t group)
    : m_volume(volume)
    , m_pitch(pitch)
    , m_name(name)
    , m_system(system)
    , m_group(group)
{
    if (count > kMaxVoices) {
        if (App* app = getApp())
            app->logEngine("SoundPool: %d voices asked for %s, %d made\n", count, name.c_str(), kMaxVoices);
        count = kMaxVoices;
    }
    // A voice that can't be created is skipped, so m_handles may be shorter than count but never
    // holds null; the loops over it rely on that.
    for (int32_t i = 0; i < count; ++i) {
        if (SoundHandle* handle = createVoice())
            m_handles.push_back(handle);
    }
}

SoundPool::~SoundPool()
{
    for (SoundHandle* handle : m_handles)
        handle->release();
}

SoundHandle* SoundPool::createVoice()
{
    if (!m_system)
        return nullptr;
    SoundHandle* handle = m_system->createHandle(m_name, true, 0);
    if (handle)
        handle->setGroup(m_group);
    return handle;
}

void SoundPool::prepare(SoundHandle* handle)
{
    handle->setVolume(m_volume);
    handle->setFrequency(m_pitch);
}

SoundHandle* SoundPool::getFreeHandle(bool grow)
{
    for (SoundHandle* handle : m_handles) {
        if (!handle->isPlaying()) {
            prepare(handle);
            return handle;
        }
    }
    // With grow, a pool of 32 busy voices still answers null.
    if (!grow || static_cast<int32_t>(m_handles.size()) >= kMaxVoices)
        return nullptr;
    SoundHandle* handle = createVoice();
    if (!handle)
        return nullptr;
    prepare(handle);
    m_handles.push_back(handle);
    return handle;
}

void SoundPool::play(float volume, float pitch)
{
    SoundHandle* handle = getFreeHandle(false);
    if (!handle)
        return;
    // These replace what prepare() has just set: 0.5 asked of a pool at 0.8 plays at 0.4.
    handle->setVolume(volume * m_volume);
    handle->setFrequency(pitch * m_pitch);
    handle->play();
}

int32_t SoundPool::countPlaying()
{
    return static_cast<int32_t>(
        std::count_if(m_handles.begin(), m_handles.end(), [](SoundHandle* h) { return h->isPlaying(); }));
}

} // namespace engine
