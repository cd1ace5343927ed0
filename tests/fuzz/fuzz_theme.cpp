// Feeds arbitrary bytes to GameTheme::load as a theme file; every file the theme names (particle
// definitions among them) reads the same bytes, and every picture name that is not empty gives a small
// blank picture. What was read is then looked up as the game does.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/ui/ParticleSystem.h"
#include "game/world/GameTheme.h"

namespace {

// Floor tile 0 exists, 1 does not: discovery stops at the first gap.
class ThemeFuzzApp : public fuzz::FuzzApp {
public:
    using FuzzApp::FuzzApp;
    bool fileExists(const std::string& path) override
    {
        if (path.find("floorTile") != std::string::npos)
            return path.find("floorTile1") == std::string::npos;
        return FuzzApp::fileExists(path);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ThemeFuzzApp app(data, size);
    engine::Ref<game::GameTheme> parent = new game::GameTheme;
    engine::Ref<game::GameTheme> theme = new game::GameTheme;
    try {
        theme->load("res/Themes/fuzzTheme.xml");
    } catch (const engine::Exception&) {
    }
    theme->setParent(parent.get());
    parent->setParent(theme.get());
    for (const char* name : { "themeBg", "underBg", "filledTile", "wallPost", "a", "" }) {
        theme->getImage(name);
        theme->getFont(name);
        engine::Ref<engine::ParticleSystem> effect = theme->createParticleEffect(name);
    }
    for (int32_t tile = -1; tile <= theme->getFloorTileCount(); ++tile) {
        theme->getFloorTile(tile);
        theme->isSeeThroughTile(tile);
    }
    theme->pickRandomMusic();
    theme->pickRandomMusic();
    theme->playSound("a", 1.0f, 1.0f);
    parent->setParent(nullptr);
    return 0;
}
