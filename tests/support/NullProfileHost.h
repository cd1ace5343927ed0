#pragma once
// The profile's host as a double answers it without a game: every hero and the retro mode unlocked, no
// audio to switch. Doubles of the hero chooser's and the options menu's host derive from it.

#include <string>

#include "game/app/profile/ProfileHost.h"
#include "support/NullResources.h"

namespace test {

class NullProfileHost : public game::ProfileHost, public NullResources {
public:
    bool isHeroLocked(const std::string&) override { return false; }
    bool isRetroLocked() override { return false; }
    engine::SoundGameBase* getAudio() override { return nullptr; }
};

} // namespace test
