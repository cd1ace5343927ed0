#pragma once
// Everything a play-flow state can touch of the level it runs: the level itself (theme, maze, limits, player
// state), the clocks kept here, and the operations below, which the play controller implements. The states
// get this face and not the controller's.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Ref.h"
#include "engine/ui/SplatFactory.h"
#include "game/creatures/Follower.h"
#include "game/creatures/Monster.h"
#include "game/play/LevelStartBoard.h"
#include "game/play/PlayState.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameHud.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/MonsterSource.h"
#include "game/world/PopupBanner.h"
#include "game/world/Projectile.h"

namespace game {

class HeroWimbit;

class PlayStateContext {
public:
    using ObjectList = std::vector<engine::Ref<GridObject>>;
    // The level's objects of one kind, filed by what they are when they are added.
    template <typename T>
    using ListOf = std::vector<engine::Ref<T>>;

    // The level being played.
    virtual Level& level() = 0;
    virtual const Level& level() const = 0;

    // Sends an action to the Game; nothing without one.
    static void sendToGame(const std::string& action);

    // The switch between the states, and the level's play state (normal or timed) that the passing states
    // go back to.
    virtual PlayFlowHolder& flow() = 0;
    virtual PlayState* getPlayState() const = 0;
    virtual void setPlayState(PlayState* state) = 0;

    bool isBonusLevel() const { return level().getType() == LevelType::Bonus; }
    float getLevelTime() const { return m_levelTime; }
    void addLevelTime(float seconds) { m_levelTime += seconds; }
    float getBonusTime() const { return m_bonusTime; }
    void setBonusTime(float seconds) { m_bonusTime = seconds; }
    // The mouse steering's anchor, a client point of the game's picture.
    virtual void setSavedCursor(const engine::Vec2& point) = 0;

    virtual const ListOf<CageSpawner>& getCageSpawners() const = 0;
    virtual const ListOf<MonsterSource>& getMonsterSpawners() const = 0;
    virtual const ListOf<Follower>& getFollowers() const = 0;
    virtual const ListOf<Follower>& getSpecialFollowers() const = 0;
    virtual const ListOf<Monster>& getMonsters() const = 0;
    virtual const ListOf<Projectile>& getProjectiles() const = 0;
    virtual HeroWimbit* getHero() const = 0;
    virtual GameScreen* getGameScreen() const = 0;
    virtual GameHud* getHud() const = 0;
    virtual engine::SplatFactory* getSplats() const = 0;

    // The boards that open the level and the bonus level's countdown banner.
    virtual LevelStartBoard& startBoard() = 0;

    // One frame of play in its fixed order: the clocks, the shrink timer, the controller's own part, the
    // bonus letters, the mouse steering, the objects and the collision tests. True when the frame ran to its
    // end with the level complete; false too when a state switch in the frame cut it short (a death in the
    // collision phase outranks a level cleared in the same frame).
    virtual bool runPlayFrame(engine::FrameEvent& event) = 0;
    // The parts of a frame that the other states run on their own.
    // The mouse as a joystick around the anchor: held directions, helper arrows and the pull-back.
    virtual void steerWithMouse(engine::FrameEvent& event) = 0;
    // The chain-shrink time counts down; its loops and the end of the mode follow it.
    virtual void updateShrinkTimer(engine::FrameEvent& event) = 0;
    virtual void updateObjects(engine::FrameEvent& event) = 0;
    virtual void updateFollowers(engine::FrameEvent& event) = 0;
    virtual void sweepDeadObjects() = 0;

    // A new ordinary follower for the cage, whatever its type, added and started; null when no follower
    // class is registered.
    virtual GridObject* spawnFollower(GridObject* cage, float spawnTime) = 0;
    // The bomb or extra-life follower of a cage of that type, added and started; null for any other cage.
    virtual GridObject* spawnSpecialFollower(GridObject* cage, float spawnTime) = 0;
    // The monster of a spawner, made by the object factory from its class name, added and coming out; null
    // (logged) when the factory has no monster of that name.
    virtual GridObject* spawnMonster(GridObject* spawner) = 0;
    // The hero comes in at the player spawner's cell; one is made first when there is none, and then every
    // object is told its level again. True when the hero was made.
    virtual bool bringInHero() = 0;

    virtual void killHero(bool laugh) = 0;
    virtual void startShrinkLoop() = 0;
    // Chain-shrink mode ends at once: loops silent, the hero's effect stopped.
    virtual void endChainShrink() = 0;
    virtual void showBonusFailed() = 0;
    virtual void onBonusTimeUp() = 0;
    virtual Medal rateLevel() = 0;
    virtual void shakeScreen(float seconds, float amplitude) = 0;
    // A notice among the effects: a text popping up from the point and rising, shown until hidden or for the
    // seconds given; the text is in the theme's font of that name, over its image of the badge name when one
    // is given.
    PopupBanner* showNotice(const std::string& text, const engine::Vec2& point, bool shadow,
        const char* font = "levelClearFont", const char* badge = nullptr);

    virtual void pressDirection(int32_t key) = 0;
    virtual void releaseDirection(int32_t key) = 0;
    virtual void clearHeldDirections() = 0;
    virtual void restoreCursorPos() = 0;
    virtual void handlePauseKeys() = 0;

protected:
    ~PlayStateContext() = default;

    float m_levelTime = 0.0f;
    float m_bonusTime = 0.0f;
};

} // namespace game
