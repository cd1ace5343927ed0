#pragma once
// What a click in the editor's grid places: each edit mode is chosen by the editor layout's action of its
// name ("editModePlayerSpawn" ...); the code names it.

#include <optional>
#include <string_view>
#include <utility>

namespace game {

enum class EditMode {
    PlayerSpawn,
    CageSpawn,
    WimbitHome,
    Monster,
    Powerup,
    Floor,
    Wall,
};

// Every mode with the layout's action that chooses it.
inline constexpr std::pair<EditMode, std::string_view> kEditModeActions[] = {
    { EditMode::PlayerSpawn, "editModePlayerSpawn" },
    { EditMode::CageSpawn, "editModeCageSpawn" },
    { EditMode::WimbitHome, "editModeWimbitHome" },
    { EditMode::Monster, "editModeMonster" },
    { EditMode::Powerup, "editModePowerup" },
    { EditMode::Floor, "editModeFloor" },
    { EditMode::Wall, "editModeWall" },
};

constexpr std::string_view editModeAction(EditMode mode)
{
    for (const auto& [kind, action] : kEditModeActions)
        if (kind == mode)
            return action;
    return {};
}

// The mode an action chooses, compared exactly; none for any other text.
constexpr std::optional<EditMode> editModeOfAction(std::string_view action)
{
    for (const auto& [mode, name] : kEditModeActions)
        if (name == action)
            return mode;
    return std::nullopt;
}

} // namespace game
