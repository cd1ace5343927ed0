#pragma once
// The monster types of the game, in file order, read from the monster manifest. Types that their class
// could not play (an aiClass that is no monster class, no movement set where the class needs one, a set
// that names no mover where the class moves by its sets) are dropped at load, one log line each, so a
// level never meets them: its spawners then skip them as unknown types.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/creatures/MonsterType.h"
#include "game/world/MonsterCatalog.h"

namespace game {

// What a monster class reads from the movement sets of its type.
enum class MonsterSetUse {
    // Nothing: the class never moves by its sets.
    None,
    // The first set's keys only; its "type" may name no mover.
    FirstSet,
    // Every set makes a mover.
    Movers,
};

// How the monster class of that name uses the sets; nothing when no monster class has the name. An empty
// lookup knows no class.
using MonsterClassLookup = std::function<std::optional<MonsterSetUse>(const std::string& aiClass)>;

class MonsterManifest : public MonsterCatalog {
public:
    static constexpr const char* kPath = "res/monsters/monsterManifest.xml";

    MonsterManifest();
    ~MonsterManifest() override;
    MonsterManifest(const MonsterManifest&) = delete;
    MonsterManifest& operator=(const MonsterManifest&) = delete;

    // Drops every type, then reads the file and keeps the types the classes can play. False (logged) when
    // the file is missing or does not parse; the types read before the error stay, checked like the rest.
    bool load(const std::string& path, const MonsterClassLookup& classes);

    int32_t getTypeCount() const { return static_cast<int32_t>(m_types.size()); }
    // Throws std::out_of_range for an index outside the list.
    MonsterType* getType(int32_t index) const;
    MonsterType* findType(const std::string& name) const override;

    void addType(MonsterType* type);

private:
    void dropUnplayable(const MonsterClassLookup& classes);

    std::vector<engine::Ref<MonsterType>> m_types;
};

} // namespace game
