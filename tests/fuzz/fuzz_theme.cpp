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

// Frames of a particle effect that exist: 0 to kFrames - 1. Claiming them all would make an effect load
// frames without end.
constexpr unsigned long kFrames = 3;

// Floor tile 0 exists, 1 does not: discovery stops at the first gap. Particle frames (a number before the
// extension) exist below kFrames; every other file exists.
class ThemeFuzzApp : public fuzz::FuzzApp {
public:
    using FuzzApp::FuzzApp;
    bool fileExists(const std::string& path) override
    {
        if (path.find("floorTile") != std::string::npos)
            return path.find("floorTile1") == std::string::npos;
        const size_t dot = path.rfind('.');
        const std::string stem = path.substr(0, dot);
        const size_t digits = stem.find_last_not_of("0123456789") + 1;
        if (digits >= stem.size())
            return true;
        const std::string number = stem.substr(digits);
        return number.size() <= 2 && std::stoul(number) < kFrames;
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
