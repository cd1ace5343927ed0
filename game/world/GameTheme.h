#pragma once
// The theme of a world: besides its entries it finds the world's numbered floor tiles next to its files
// ("floorTile0.jpg", "floorTile1a.jpg" for a see-through tile ...) and collects its deco image names for the
// editor.

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/Theme.h"

namespace game {

class GameTheme : public Theme {
public:
    // Discovery stops after this many tiles; numbers from 0 to kMaxFloorTiles - 1 are looked for.
    static constexpr int32_t kMaxFloorTiles = 256;

    GameTheme();
    ~GameTheme() override;

    void clear() override;
    void addImage(const std::string& name, const std::string& path, int32_t pivotMode) override;

    // Theme::load, then the floor tiles of the base path.
    void load(const std::string& path);
    void discoverFloorTiles(const std::string& basePath);

    int32_t getFloorTileCount() const { return static_cast<int32_t>(m_floorTiles.size()); }
    // Tile 0's image (none without tiles) for a number outside the discovered tiles.
    engine::Bitmap* getFloorTile(int32_t n) const;
    // False for a number outside the discovered tiles: such a number draws tile 0 as a solid tile.
    bool isSeeThroughTile(int32_t n) const;
    bool hasSeeThroughTiles() const;

    int32_t getDecoNameCount() const { return static_cast<int32_t>(m_decoNames.size()); }
    const std::vector<std::string>& getDecoNames() const { return m_decoNames; }

private:
    std::vector<engine::Ref<engine::Bitmap>> m_floorTiles;
    std::vector<std::string> m_decoNames;
    // One entry per floor tile: 1 when it came from a "floorTile%da.jpg" file.
    std::vector<uint8_t> m_seeThrough;
};

} // namespace game
