/*
 * Default bodies for loading pictures and playing theme sounds: a missing application, a load that
 * throws a std::exception, or a null theme ends in null or silence.
 */
#include "game/world/GameResources.h"

#include <exception>

#include "engine/core/App.h"
#include "game/world/Theme.h"

namespace game {

engine::Bitmap* PictureSource::loadPicture(const std::string& path)
{
    engine::App* app = engine::getApp();
    if (!app)
        return nullptr;
    try {
        return app->getImage(path);
    } catch (const std::exception& e) {
        app->log("The picture %s did not load: %s\n", path.c_str(), e.what());
        return nullptr;
    }
}

void GameResources::playSound(Theme* theme, const std::string& name)
{
    if (theme)
        theme->playSound(name, 1.0f, 1.0f);
}

} // namespace game
