#pragma once
// What the profile's screens (the hero chooser, the options menu) and the menu ask of the game about the
// active profile: the heroes and the retro mode it has not unlocked yet, and the sound it switches. The
// Game implements it; tests fake it.

#include <string>

#include "game/world/GameResources.h"

namespace engine {
class SoundGameBase;
}

namespace game {

class ProfileHost : public virtual GameResources {
public:
    virtual bool isHeroLocked(const std::string& name) = 0;
    virtual bool isRetroLocked() = 0;
    // The sound and music the options menu switches.
    virtual engine::SoundGameBase* getAudio() = 0;

protected:
    ~ProfileHost() = default;
};

} // namespace game
