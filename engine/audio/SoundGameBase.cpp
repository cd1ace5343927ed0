/*
 * Starts the sound system, registers it with the application and takes it down with the game. The
 * enable switches set group volumes on the registered system and do nothing when there is none.
 */
#include "engine/audio/SoundGameBase.h"

#include "engine/audio/SimpleSoundDX.h"

namespace engine {

SoundGameBase::~SoundGameBase()
{
    if (!m_soundSystem)
        return;
    // Clear the registration before the delete, and only if it still points at this game's system.
    if (getSoundSystem() == m_soundSystem) {
        if (App* app = getApp())
            app->setSoundSystem(nullptr);
        else
            setSoundSystem(nullptr);
    }
    delete m_soundSystem;
}

void SoundGameBase::initSound()
{
    if (m_soundStarted)
        return;
    App* app = getApp();
    m_soundSystem = createSimpleSoundDX(app ? app->getWindow() : nullptr);
    if (app)
        app->setSoundSystem(m_soundSystem);
    // Stays false after a failed start, so a later call tries again.
    m_soundStarted = m_soundSystem != nullptr;
    m_soundAvailable = m_soundSystem != nullptr;
}

void SoundGameBase::setMusicEnabled(bool on)
{
    if (SimpleSoundDX* system = getSoundSystem())
        system->setGroupVolume(kSoundGroupMusic, on ? 1.0f : 0.0f);
}

void SoundGameBase::setSoundEnabled(bool on)
{
    if (SimpleSoundDX* system = getSoundSystem())
        system->setGroupVolume(kSoundGroupEffects, on ? 1.0f : 0.0f);
}

} // namespace engine
