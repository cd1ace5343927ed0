// The game mode's kept numbers and manifests: each mode keeps the number saved progress and the score
// tables hold, a kept number names its mode or none, and each mode plays its own level manifest.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/world/GameMode.h"

namespace {

using game::GameMode;

TEST(GameMode, EachModeKeepsItsNumberAndPlaysItsOwnManifest)
{
    const struct {
        GameMode mode;
        int32_t number;
        const char* manifest;
    } cases[] = {
        { GameMode::Normal, 0, "res/levels/levelManifestNormal.xml" },
        { GameMode::Retro, 1, "res/levels/levelManifestRetro.xml" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(game::modeNumber(c.mode), c.number);
        EXPECT_EQ(game::modeOfNumber(c.number), c.mode);
        EXPECT_EQ(std::string(game::levelManifestPath(c.mode)), c.manifest);
    }
}

TEST(GameMode, ANumberNoModeKeepsNamesNone)
{
    for (const int32_t number : { -1, 2, 7 }) {
        SCOPED_TRACE(number);
        EXPECT_EQ(game::modeOfNumber(number), std::nullopt);
    }
}

} // namespace
