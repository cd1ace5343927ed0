/*
 * Answers the loading calls of component tests from the text of the path instead of a file's
 * contents, and counts font loads and recorded plays in the app's public maps. The recording
 * switch is looked at on each sound call, so it decides call by call between the base fake and a
 * counting handle.
 */
#include "support/UiTestApp.h"

#include <cstdio>

#include "engine/audio/SoundHandle.h"
#include "support/FakeFont.h"

namespace test {

namespace {

// A handle that plays nothing and counts each play of its sound.
class CountingSoundHandle : public engine::SoundHandle {
public:
    CountingSoundHandle(std::string name, std::map<std::string, int>& plays)
        : m_name(std::move(name))
        , m_plays(plays)
    {
    }

    bool play() override
    {
        ++m_plays[m_name];
        return true;
    }
    void pause() override { }
    void stop() override { }
    void rewind() override { }
    // The handle owns itself: it must come from new, as createSoundHandle makes it, and not be
    // used after this call.
    void release() override { delete this; }
    void setFrequency(float) override { }
    float getFrequency() const override { return 1.0f; }
    void setPan(float) override { }
    float getPan() const override { return 0.0f; }
    void setVolume(float) override { }
    float getVolume() const override { return 1.0f; }
    void setLoop(bool) override { }
    bool getLoop() const override { return false; }
    // Says false even right after play returned true, so a caller sees each sound as already over.
    bool isPlaying() const override { return false; }
    void setFadeInTime(float) override { }
    void setFadeOutTime(float) override { }
    std::string getName() const override { return m_name; }
    bool isStatic() const override { return true; }
    bool open(const std::string&, bool) override { return true; }
    void update(int32_t) override { }
    void refreshStatus() override { }
    void updateFade(int32_t) override { }
    void updateData() override { }
    void fillBuffer(uint32_t, uint32_t) override { }
    void zeroBuffer(uint32_t, uint32_t) override { }
    int64_t getFadeOutStart() const override { return -1; }
    void applyVolume(float) override { }

private:
    std::string m_name;
    // Refers to the app's soundPlays, so the map must outlive the handles. Handles of one name add
    // to the same count.
    std::map<std::string, int>& m_plays;
};

}

engine::Font* UiTestApp::loadFont(const std::string& path)
{
    ++fontLoads[path];
    const bool wide = path.find("wide") != std::string::npos;
    return makeFixedWidthFont(this, wide ? 16 : 8, wide ? 20 : 10);
}

engine::Bitmap* UiTestApp::loadImage(const std::string& path)
{
    // Tries the text after each underscore and takes the first size: "big_button_40x20.png" fails
    // at "button" and then gives 40 by 20. What follows the size is ignored, and a zero or
    // negative side, as in "_0x20", is passed over.
    for (size_t at = path.find('_'); at != std::string::npos; at = path.find('_', at + 1)) {
        int width = 0, height = 0;
        if (std::sscanf(path.c_str() + at + 1, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            return createImage(width, height);
    }
    return nullptr;
}

bool UiTestApp::loadSound(const std::string& name, const std::string& path)
{
    return recordSounds || FakeApp::loadSound(name, path);
}

engine::SoundHandle* UiTestApp::createSoundHandle(const std::string& name, bool software, int32_t group)
{
    if (!recordSounds)
        return FakeApp::createSoundHandle(name, software, group);
    return new CountingSoundHandle(name, soundPlays);
}

} // namespace test
