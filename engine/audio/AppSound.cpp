// App's sound forwarding to the sound system.

#include "engine/core/App.h"

namespace engine {

bool App::loadSound(const std::string&, const std::string&) { return false; }
bool App::loadStreamedSound(const std::string&, const std::string&) { return false; }
SoundHandle* App::createSoundHandle(const std::string&, bool, int32_t) { return nullptr; }
void App::setSoundSystem(SimpleSoundDX* soundSystem) { engine::setSoundSystem(soundSystem); }

} // namespace engine
