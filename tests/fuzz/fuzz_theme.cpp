// Feeds arbitrary bytes to GameTheme::load as a theme file; every file the theme names (particle
// definitions among them) reads the same bytes, and every picture name that is not empty gives a small
// blank picture. What was read is then looked up as the game does.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/ParticleSystem.h"
#include "game/world/GameTheme.h"

namespace {

class FuzzApp : public engine::HeadlessApp {
public:
    FuzzApp()
        : HeadlessApp(640, 480)
    {
    }

    engine::XmlInputSource* openXmlSource(const std::string&) override
    {
        return new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    }
    engine::Bitmap* loadImage(const std::string& path) override
    {
        return path.empty() ? nullptr : createImage(4, 4);
    }
    bool fileExists(const std::string& path) override { return path.find("floorTile1") == std::string::npos; }

    std::string document;

protected:
    void writeLog(const char*) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApp app;
    app.document.assign(reinterpret_cast<const char*>(data), size);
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
