#pragma once
// The two ways the game is played, each over its own level manifest. Saved progress, the score tables and
// the score service keep a mode as its number (normal 0, retro 1); the code names it.

#include <cstdint>
#include <optional>

namespace game {

enum class GameMode : int32_t {
    Normal = 0,
    Retro = 1,
};

// Both modes, in the order of their numbers.
inline constexpr GameMode kGameModes[] = { GameMode::Normal, GameMode::Retro };

// The number saved progress and the score tables keep for the mode.
constexpr int32_t modeNumber(GameMode mode)
{
    return static_cast<int32_t>(mode);
}

// The mode a kept number stands for; none for a number no mode has.
constexpr std::optional<GameMode> modeOfNumber(int32_t number)
{
    if (number == modeNumber(GameMode::Normal) || number == modeNumber(GameMode::Retro))
        return static_cast<GameMode>(number);
    return std::nullopt;
}

// The level manifest the mode plays.
constexpr const char* levelManifestPath(GameMode mode)
{
    return mode == GameMode::Retro ? "res/levels/levelManifestRetro.xml" : "res/levels/levelManifestNormal.xml";
}

} // namespace game
