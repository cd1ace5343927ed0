#pragma once
// The game base that owns the sound: starts the sound system on the application's window and switches the
// effects and music groups on and off. Its GameBase operations are the game's.

#include "engine/platform/GameBase.h"

namespace engine {

class SimpleSoundDX;

class SoundGameBase : public GameBase {
public:
    SoundGameBase() = default;
    // Ends the sound system this game started, closing the device before any sound goes.
    ~SoundGameBase() override;

    // Without a sound device the game runs silent: the application then holds no sound system.
    virtual void initSound();
    virtual bool isSoundAvailable() const { return m_soundAvailable; }
    virtual void setMusicEnabled(bool on);
    virtual void setSoundEnabled(bool on);

private:
    bool m_soundStarted = false;
    bool m_soundAvailable = false;
    SimpleSoundDX* m_soundSystem = nullptr;
};

} // namespace engine
