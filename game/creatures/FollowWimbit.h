#pragma once
// A caged Wimbit of one colour: it waits in a bubble on its spawner's cell, breaks out when the hero
// touches it, joins the chain at its tail and walks the trail of the creature ahead, and is freed when the
// chain is led into a home. Loose followers wander or chase the chain's tail. The behaviour lives in the
// follower states (FollowStates.h); this class holds the pictures and the operations the states, the play
// controller, the homes and the warp holes call.

#include <string>

#include "engine/core/Signal.h"
#include "engine/ui/AnimImage.h"
#include "engine/ui/Container.h"
#include "engine/ui/Selector.h"
#include "game/creatures/Follower.h"
#include "game/creatures/PathFinder.h"
#include "game/world/ColorFollower.h"

namespace game {

class CageSpawner;
class Theme;
class FollowerState;
class PlayEvents;

class FollowWimbit : public Follower, public engine::SignalReceiver, public ColorFollower {
public:
    static constexpr float kCageRadius = 16.0f;
    static constexpr float kChainRadius = 10.0f;
    // The gap the follower right behind the hero keeps, whatever the chain does.
    static constexpr float kHeadSpacing = 23.0f;

    explicit FollowWimbit(Level* owner);
    ~FollowWimbit() override;

    static const ClassRecord& classRecord();
    // Installs the follower classes as the makers of the cage spawners' followers.
    static void registerClasses();

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void advance(engine::FrameEvent& event) override;
    FollowerColor getColor() const override { return m_color; }
    bool requestFree(float delay, int32_t index, int32_t count) override;

    // Follower: the spawn source must be a cage spawner; anything else leaves the follower standing.
    void startSpawn(PlayEvents* level, GridObject* source, float speed, float spawnTime) override;
    void touchedByHero(HeroWimbit* hero) override;
    bool isCaged() const override { return m_isCaged; }
    void warp(WarpHole* fromHole, WarpHole* toHole) override;
    bool isBeingFreed() const override { return m_isBeingFreed; }
    bool isSpawned() const override { return m_isSpawned; }
    void requestRecage() override;
    void blast(GridObject* source) override;
    // A swap with a caged neighbour of this class behind an open edge, picked uniformly.
    void swapWithNeighbour() override;
    bool isSwapping() const override { return m_isSwapping; }

    virtual void setSpawnSource(CageSpawner* spawner);
    virtual void setPosition(const engine::Vec2& position);
    // Rebuilds every picture in the new colour at the same place.
    void setColor(FollowerColor color) override;
    // Leaves the chain for the free state; the trail ahead continues along this follower's way.
    virtual bool beginFree(float delay, int32_t index, int32_t count);
    virtual void start(PlayEvents* level, float speedFactor, float spawnTime);
    bool isRoaming() const override;
    // The cage is armed: the hero has once been away from it.
    virtual bool isCageTouched() const;
    // A way of at least two cells leads from here to the chain's tail.
    bool canReachChainTail() override;
    virtual void swapTo(const engine::Point& cell);
    void releaseFromCage(HeroWimbit* hero) override;
    // The retro mode frees caged followers at once; the value is not used.
    virtual bool retroFree(int32_t value);
    virtual void buildStates();
    // Moves the follower between the maze's cell lists.
    virtual void moveInMaze(const engine::Point& cell);
    virtual void playBreakFree();
    virtual bool recage();
    // Walks the leader's trail; the number of trail points reached.
    virtual int32_t followTrail(engine::FrameEvent& event, Creature* leader, float speed, bool snap);
    virtual void loadCageImages(GameScreen* screen);
    virtual void loadFollowImages(GameScreen* screen);
    virtual void loadPopImages(GameScreen* screen);
    virtual bool setState(FollowerState* state);
    virtual void updateState(engine::FrameEvent& event);
    // Every sound of the follower passes here: from the creature theme, skipped without one.
    virtual void playSound(const std::string& name, float volume, float pitch);
    // The same from the level's theme.
    virtual void playLevelSound(const std::string& name, float volume, float pitch);

    // For the follower states.
    FollowerState* currentState() const { return m_state.get(); }
    FollowerState* getSpawnState() const { return m_spawnState.get(); }
    FollowerState* getCageState() const { return m_cageState.get(); }
    PlayEvents* getController() const { return m_controller; }
    // The pixel centre of the spawn source's cell (of the follower's own cell without a source).
    engine::Vec2 getSpawnCentre() const;
    Maze* getMaze() const;
    float getSpeedFactor() const { return m_speedFactor; }
    float getSpawnTime() const { return m_spawnTime; }
    Direction getDirection() const { return m_direction; }
    void setDirection(Direction direction);
    void setSpawnedFlag(bool spawned) { m_isSpawned = spawned; }
    void setCagedFlag(bool caged) { m_isCaged = caged; }
    void setBeingFreedFlag(bool freed) { m_isBeingFreed = freed; }
    void setSwappingFlag(bool swapping) { m_isSwapping = swapping; }
    // A new collision circle at the same place.
    void setRadius(float radius);
    // Shows one of the mode pictures at once; -1 shows none.
    void selectMode(int32_t index);
    int32_t getSelectedMode() const;
    // Leaves play: out of the maze's cell lists, dead flag set.
    void leavePlay();
    // The way to the chain's tail starts at this cell (the tail's cell when its trail is empty).
    engine::Point getChainTailTarget() const;
    engine::Container* getImage() const { return m_image.get(); }
    engine::Selector* getEyeImages() const { return m_eyeImages.get(); }
    engine::Container* getFollowImage() const { return m_followImage.get(); }
    engine::AnimImage* getPopImage() const { return m_popImage.get(); }
    int32_t getCageIndex() const { return m_cageIndex; }
    int32_t getFollowIndex() const { return m_followIndex; }

protected:
    // Adds the child to the mode selector; its index there.
    int32_t addModePicture(engine::Component* picture);
    Theme* creatureTheme() const;
    Theme* levelTheme() const;

    engine::Ref<engine::Container> m_image;
    engine::Ref<engine::Selector> m_modeImages;
    engine::Ref<engine::Container> m_cageImage;
    engine::Ref<engine::Selector> m_eyeImages;
    engine::Ref<engine::Container> m_bubbleImage;
    engine::Ref<engine::Container> m_followImage;
    engine::Ref<engine::Selector> m_directionImages;
    engine::Ref<engine::AnimImage> m_popImage;
    int32_t m_cageIndex = -1;
    int32_t m_followIndex = -1;
    bool m_isSpawned = false;
    bool m_isCaged = true;
    bool m_isBeingFreed = false;
    bool m_isSwapping = false;
    FollowerColor m_color = FollowerColor::None;
    Direction m_direction = Direction::None;
    // Not counted: the controller holds its followers.
    PlayEvents* m_controller = nullptr;
    engine::Ref<CageSpawner> m_spawnSource;
    PathFinder m_pathFinder;
    float m_speedFactor = 1.0f;
    float m_spawnTime = 0.0f;
    engine::Ref<FollowerState> m_spawnState;
    engine::Ref<FollowerState> m_cageState;
    engine::Ref<FollowerState> m_state;
};

} // namespace game
