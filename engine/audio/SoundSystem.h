#pragma once
// The sound system's interface: loaded sounds by name, the live sound handles, and the master and group
// volumes every handle multiplies into its own.

#include <cstdint>
#include <string>

namespace engine {

class SoundHandle;
class SoundStreamAdapter;

constexpr int32_t kSoundGroupCount = 64;
constexpr int32_t kSoundGroupEffects = 0;
constexpr int32_t kSoundGroupMusic = 1;

class SoundSystem {
public:
    SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;
    virtual ~SoundSystem() = default;

    virtual bool isLoaded(const std::string& name) = 0;
    virtual bool loadStatic(const std::string& name, SoundStreamAdapter* stream) = 0;
    virtual bool loadStreamed(const std::string& name, SoundStreamAdapter* stream) = 0;
    virtual int32_t getSoundCount() = 0;
    virtual void purgeUnused() = 0;
    virtual void unload(const std::string& name) = 0;
    virtual SoundHandle* createHandle(const std::string& name, bool software, int32_t group) = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual float getMasterVolume() = 0;
    // Groups 0 to 63; other numbers are ignored (and read as 1.0).
    virtual void setGroupVolume(int32_t group, float volume);
    virtual float getGroupVolume(int32_t group);
    virtual void stopAll() = 0;
    virtual void updateAll(int32_t elapsedMs) = 0;
    virtual void dumpSounds() = 0;
    virtual void dumpHandles() = 0;

protected:
    float m_groupVolumes[kSoundGroupCount];
};

// v limited to 0..1, with NaN as 0.
float clampUnit(float v);

} // namespace engine
