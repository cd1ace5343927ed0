#pragma once
// Whether a level is played to its exit or as a bonus round against the clock. A level file keeps the type
// as its name ("normal", "bonus"); the code names it.

#include <optional>
#include <string_view>

namespace game {

enum class LevelType {
    Normal,
    Bonus,
};

// The name a level file keeps for the type.
constexpr std::string_view levelTypeName(LevelType type)
{
    return type == LevelType::Bonus ? "bonus" : "normal";
}

// The type a kept name stands for, compared exactly; none for a name no type has.
constexpr std::optional<LevelType> levelTypeOfName(std::string_view name)
{
    for (const LevelType type : { LevelType::Normal, LevelType::Bonus })
        if (name == levelTypeName(type))
            return type;
    return std::nullopt;
}

} // namespace game
