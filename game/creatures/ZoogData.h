#pragma once
// Everything a monster shares with its states: its picture, its type, where it spawns, the running level,
// the state holder with the states built once, its direction and its ice.

#include <cstdint>
#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/State.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Selector.h"
#include "game/creatures/MonsterType.h"
#include "game/creatures/PlayHeroLocator.h"
#include "game/world/GridObject.h"
#include "game/world/Maze.h"

namespace game {

class Level;
class PlayEvents;
class ZoogState;

class ZoogData : public engine::Object {
public:
    using StateHolder = engine::StateHolder<engine::FrameEvent&, int32_t>;

    ZoogData();
    ~ZoogData() override;
    ZoogData(const ZoogData&) = delete;
    ZoogData& operator=(const ZoogData&) = delete;

    engine::Ref<engine::Container> root;
    // A kind's extra picture (armour, cloak) that flies off when the monster is zapped or bombed.
    engine::Ref<engine::Component> overlay;
    engine::Ref<engine::Container> blobs;
    engine::Ref<engine::Selector> eyeSelector;
    engine::Ref<engine::Image> northEyes;
    engine::Ref<engine::Selector> scaredSelector;
    engine::Ref<engine::ParticleSystem> trail;
    engine::Ref<MonsterType> type;
    // Not counted: the spawner belongs to the level, as the monster does.
    GridObject* spawner = nullptr;
    bool spawned = false;
    bool startPaused = false;
    // Not counted: the controller holds the monster.
    PlayEvents* controller = nullptr;
    // Not counted: the level the monster plays in, set with the controller.
    Level* level = nullptr;
    StateHolder states;
    bool paused = false;
    engine::Ref<ZoogState> moveState;
    engine::Ref<ZoogState> spawnState;
    engine::Ref<ZoogState> zappedState;
    engine::Ref<ZoogState> icedState;
    engine::Ref<ZoogState> fleeState;
    engine::Ref<ZoogState> bombedState;
    engine::Point spawnCell { 0, 0 };
    Direction direction = Direction::None;
    std::string iceImage = "iceCube";
    engine::FloatRange iceTime { 7.75f, 8.25f };
    PlayHeroLocator heroes;

    // The maze of the level played; none before the monster is started.
    Maze* getMaze() const;
};

} // namespace game
