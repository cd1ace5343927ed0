#pragma once
// The sound system on the DirectSound device, which here is our own mixer played through SDL audio
// (engine/audio/SoundDevice.h). Owns the loaded sounds and knows the live handles; the game's update
// calls updateAll once per frame, which refills the streamed sounds (there is no sound thread).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundSystem.h"
#include "engine/core/App.h"

namespace os {
class SoundBuffer;
class SoundDevice;
} // namespace os

namespace engine {

class SoundDataSource;
class SoundHandleDX;

class SimpleSoundDX : public SoundSystem {
public:
    // Sounds longer than this get a streaming handle.
    static constexpr float kStaticDurationLimit = 2.0f;

    // Without a device, init opens the default SDL audio output.
    SimpleSoundDX(WindowHandle window, std::unique_ptr<os::SoundDevice> device);
    // Closes the device first, then lets go of the handles' sources and deletes the sounds.
    ~SimpleSoundDX() override;

    bool init();

    bool isLoaded(const std::string& name) override;
    bool loadStatic(const std::string& name, SoundStreamAdapter* stream) override;
    bool loadStreamed(const std::string& name, SoundStreamAdapter* stream) override;
    int32_t getSoundCount() override;
    void purgeUnused() override;
    void unload(const std::string& name) override;
    SoundHandle* createHandle(const std::string& name, bool software, int32_t group) override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override { return m_masterVolume; }
    void stopAll() override;
    void updateAll(int32_t elapsedMs) override;
    void dumpSounds() override { }
    void dumpHandles() override { }

    // Files an opened source under the name; false, and the source is dropped, when the name is taken.
    bool addSource(const std::string& name, std::unique_ptr<SoundDataSource> source);
    SoundDataSource* findSource(const std::string& name);
    void removeHandle(SoundHandleDX* handle);

    os::SoundDevice* device() const { return m_device.get(); }
    size_t handleCount() const { return m_handles.size(); }

private:
    bool load(const std::string& name, std::unique_ptr<SoundDataSource> source, SoundStreamAdapter* stream);
    // Calls the operation on every live handle, also when handles are released on the way.
    template <typename Operation> void forEachHandle(Operation operation);

    std::unique_ptr<os::SoundDevice> m_device;
    std::unique_ptr<os::SoundBuffer> m_primary;
    WindowHandle m_window = nullptr;
    std::vector<SoundHandleDX*> m_handles;
    std::map<std::string, SoundDataSource*> m_sounds;
    float m_masterVolume = 1.0f;
    // The walks over the handles under way: where each one is and where it ends.
    struct Walk {
        size_t index = 0;
        size_t end = 0;
    };
    std::vector<Walk*> m_walks;
};

// Creates the sound system on the default SDL audio output and makes the result, null when it did not
// start, the process-wide one.
SimpleSoundDX* createSimpleSoundDX(WindowHandle window);
// The same on a given DirectSound device (null: the default output).
SimpleSoundDX* createSimpleSoundDX(WindowHandle window, std::unique_ptr<os::SoundDevice> device);

} // namespace engine
