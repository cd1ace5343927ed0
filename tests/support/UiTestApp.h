#pragma once
// A FakeApp for component tests: fonts load as fixed-width fakes (8 pixels a character, 10 a line; a name
// holding "wide" gives 16 by 20) and images are blank pictures sized by a "WxH" in their name
// ("button_40x20.png"); a name without a size gives no picture. With recordSounds set, every sound loads and
// its handles count their plays by name instead of making a sound.

#include <map>
#include <string>

#include "support/FakeApp.h"

namespace test {

class UiTestApp : public FakeApp {
public:
    engine::Font* loadFont(const std::string& path) override;
    engine::Bitmap* loadImage(const std::string& path) override;
    bool loadSound(const std::string& name, const std::string& path) override;
    engine::SoundHandle* createSoundHandle(const std::string& name, bool software, int32_t group) override;

    std::map<std::string, int> fontLoads;
    bool recordSounds = false;
    std::map<std::string, int> soundPlays;
};

} // namespace test
