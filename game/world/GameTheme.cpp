/*
 * Extends the base theme with floor tiles found by probing numbered file names, and with a list of
 * image names that contain "deco" or "Deco". Loading runs the base theme first, because the base
 * path that the probing uses is read after it. The tile images and their see-through flags sit in
 * two parallel vectors, filled and cleared together, so one number indexes both.
 */
#include "game/world/GameTheme.h"

#include <algorithm>
#include <exception>

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"

namespace game {

GameTheme::GameTheme() = default;

GameTheme::~GameTheme() = default;

void GameTheme::clear()
{
    Theme::clear();
    m_seeThrough.clear();
    m_floorTiles.clear();
    m_decoNames.clear();
}

void GameTheme::addImage(const std::string& name, const std::string& path, int32_t pivotMode)
{
    Theme::addImage(name, path, pivotMode);
    if (name.find("deco") != std::string::npos || name.find("Deco") != std::string::npos)
        m_decoNames.push_back(name);
}

void GameTheme::load(const std::string& path)
{
    Theme::load(path);
    discoverFloorTiles(getBasePath());
}

void GameTheme::discoverFloorTiles(const std::string& basePath)
{
    engine::App* app = engine::getApp();
    m_floorTiles.clear();
    m_seeThrough.clear();
    // Numbers must run without a gap: with files 0, 1 and 3, the search ends at 2 and tile 3 is
    // never looked for.
    for (int32_t n = 0; n < kMaxFloorTiles; ++n) {
        const std::string stem = basePath + "/floorTile" + std::to_string(n);
        std::string file = stem + ".jpg";
        uint8_t seeThrough = 0;
        // The plain file wins when both forms of a number exist; the "a" form is tried only when
        // the plain one is missing.
        if (!app->fileExists(file)) {
            file = stem + "a.jpg";
            if (!app->fileExists(file))
                break;
            seeThrough = 1;
        }
        engine::Bitmap* tile = nullptr;
        try {
            tile = app->getImage(file);
        } catch (const std::exception&) {
            tile = nullptr;
        }
        if (!tile) {
            // Later numbers would shift onto the wrong tiles: the numbering ends here.
            app->log("WARNING: Theme unable to load image %s\n", file.c_str());
            break;
        }
        tile->setPivotMode(1);
        m_floorTiles.emplace_back(tile);
        m_seeThrough.push_back(seeThrough);
    }
    app->purgeImages();
}

engine::Bitmap* GameTheme::getFloorTile(int32_t n) const
{
    if (m_floorTiles.empty())
        return nullptr;
    // With 5 tiles, 7 and -1 both give tile 0.
    if (n < 0 || n >= getFloorTileCount())
        n = 0;
    return m_floorTiles[static_cast<size_t>(n)].get();
}

bool GameTheme::isSeeThroughTile(int32_t n) const
{
    return n >= 0 && n < static_cast<int32_t>(m_seeThrough.size())
        && m_seeThrough[static_cast<size_t>(n)] != 0;
}

bool GameTheme::hasSeeThroughTiles() const
{
    return std::find(m_seeThrough.begin(), m_seeThrough.end(), uint8_t { 1 }) != m_seeThrough.end();
}

} // namespace game
