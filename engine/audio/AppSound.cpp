// App's sound forwarding to the sound system.

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/InputStream.h"

namespace engine {

namespace {

using Loader = bool (SimpleSoundDX::*)(const std::string&, SoundStreamAdapter*);

bool loadWith(App& app, const std::string& name, const std::string& path, Loader loader)
{
    SimpleSoundDX* system = getSoundSystem();
    if (!system)
        return false;
    if (system->isLoaded(name))
        return true;
    Ref<SeekableInputStream> stream;
    try {
        stream = app.openFile(path);
    } catch (const Exception&) {
        // Disk mode reports a missing file by throwing after it has logged it; for a sound that is no sound.
        return false;
    }
    if (!stream)
        return false;
    Ref<SoundStreamAdapter> adapter(new SoundStreamAdapter(stream));
    return (system->*loader)(name, adapter);
}

} // namespace

bool App::loadSound(const std::string& name, const std::string& path)
{
    return loadWith(*this, name, path, &SimpleSoundDX::loadStatic);
}

bool App::loadStreamedSound(const std::string& name, const std::string& path)
{
    return loadWith(*this, name, path, &SimpleSoundDX::loadStreamed);
}

SoundHandle* App::createSoundHandle(const std::string& name, bool software, int32_t group)
{
    SimpleSoundDX* system = getSoundSystem();
    return system ? system->createHandle(name, software, group) : nullptr;
}

void App::setSoundSystem(SimpleSoundDX* soundSystem)
{
    engine::setSoundSystem(soundSystem);
}

} // namespace engine
