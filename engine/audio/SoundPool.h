#pragma once
// A fixed set of handles (voices) of one loaded sound, so that an effect can overlap itself up to that many
// times; a play takes the first idle voice and is dropped when every voice is busy.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SimpleSoundDX;
class SoundHandle;

class SoundPool {
public:
    // Voices beyond this are not created, whatever the data asks for.
    static constexpr int32_t kMaxVoices = 32;

    SoundPool(SimpleSoundDX* system, const std::string& name, int32_t count, float volume, float pitch,
        int32_t group);
    SoundPool(const SoundPool&) = delete;
    SoundPool& operator=(const SoundPool&) = delete;
    virtual ~SoundPool();

    // The first idle voice, prepared with the pool's volume and pitch; null when all play, unless grow.
    virtual SoundHandle* getFreeHandle(bool grow);
    virtual void play(float volume, float pitch);
    virtual int32_t countPlaying();
    virtual void setVolume(float volume) { m_volume = volume; }
    virtual void setPitch(float pitch) { m_pitch = pitch; }

    size_t voiceCount() const { return m_handles.size(); }

private:
    SoundHandle* createVoice();
    void prepare(SoundHandle* handle);

    float m_volume;
    float m_pitch;
    std::string m_name;
    std::vector<SoundHandle*> m_handles;
    SimpleSoundDX* m_system;
    int32_t m_group;
};

} // namespace engine
