#pragma once
// The player's creature and the head of the chain: it walks the maze cell by cell on the most recent held
// arrow key that leads through an open edge, reverses at once, reveals secret walls, writes the trail the
// followers walk (with a detour through every cage it touched), keeps the colours of its chain, owns the
// dash charges and runs the hero states that decide whether it moves, can be hurt or is zapping.

#include <array>
#include <deque>

#include "engine/core/Signal.h"
#include "engine/core/State.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Selector.h"
#include "game/creatures/ChargeController.h"
#include "game/creatures/Creature.h"
#include "game/world/Maze.h"

namespace game {

class HeroState;
class PlayEvents;
class WarpHole;

class HeroWimbit : public Creature, public engine::SignalReceiver {
public:
    using StateHolder = engine::StateHolder<engine::FrameEvent&, int32_t>;
    static constexpr float kRadius = 12.0f;
    static constexpr float kZapperRadius = 18.0f;
    static constexpr float kSecondsPerCell = 0.375f;
    static constexpr float kLoneTrail = 23.0f;
    static constexpr int32_t kMaxZapScore = 8000;

    explicit HeroWimbit(Level* owner);
    ~HeroWimbit() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void attachEditorView(GameScreen*) override { }
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void advance(engine::FrameEvent& event) override;
    FollowerColor getColor() const override { return FollowerColor::None; }
    bool requestFree(float, int32_t, int32_t) override { return false; }

    virtual void spawn(PlayEvents* level, const engine::Point& cell);
    bool isSpawned() const { return m_isSpawned; }
    void startBlink();
    bool hasColorInChain(FollowerColor color) const;
    void recomputeChainColors();
    // Forgets colours 0-3; the flag of colour 4 stays.
    void clearChainColors();
    bool isVulnerable() const;
    bool isInteractive() const;
    Direction getDirection() const { return m_direction; }
    bool canMove() const;
    void warp(WarpHole* fromHole, WarpHole* toHole);
    void die();
    // The dying or trapped sequence has finished (the grid object's own dead flag stays clear: the hero
    // is kept and spawned again).
    bool hasDied() const { return m_isDead; }
    void trap();
    void startZapper(float seconds);
    bool isZapperActive() const;
    void startEffect();
    void stopEffect();
    void stop();
    int32_t getDashCharges() const { return m_charges ? m_charges->getCount() : 0; }
    virtual void dash();
    int32_t getZapScore() const { return m_zapScore; }
    int32_t doubleZapScore();
    void recordCreaturePosition(Creature* creature);
    FollowerColor addFollower(Creature* creature);
    // One step of the walk: steer (reverse on the held key) and pick the next step at a cell centre.
    void move(engine::FrameEvent& event, bool steer, bool pickNext);
    void setSpeedFactor(float factor) { m_speedFactor = factor; }
    void pickNextStep();
    // Points the pictures the way the hero goes and runs the walk animation up or down.
    void updateFacing();
    void setPosition(const engine::Vec2& position);

    // For the hero states.
    void setState(HeroState* state);
    HeroState* currentState() const;
    void setSpawnedFlag(bool spawned) { m_isSpawned = spawned; }
    void setDeadFlag(bool dead) { m_isDead = dead; }
    void resetZapScore() { m_zapScore = 250; }
    void setRadius(float radius);
    void selectFacing(Direction direction);
    void beginWarpExit(WarpHole& exit);
    void restartPath(const engine::Vec2& point);
    engine::Vec2 cellCentre(const engine::Point& cell) const;

    PlayEvents* getController() const { return m_controller; }
    float getProgress() const { return m_progress; }
    engine::Point getNextCell() const { return m_nextCell; }
    float getSecondsPerCell() const { return m_secondsPerCell; }
    float getSpeedFactor() const { return m_speedFactor; }
    bool isMaster() const { return m_isMaster; }
    engine::Container* getImage() const { return m_image.get(); }
    engine::ParticleSystem* getSpawnEffect() const { return m_spawnEffect.get(); }
    engine::ParticleSystem* getShrinkEffect() const { return m_effect.get(); }
    ChargeController* getCharges() const { return m_charges.get(); }
    HeroState* getSpawnState() const;
    HeroState* getMoveState() const;
    std::deque<engine::Vec2>& pickups() { return m_pickups; }

protected:
    // For variants that build their own picture: the container that moves with the hero.
    void setPicture(engine::Container* picture) { m_image = picture; }

private:
    void markInChain(FollowerColor color);
    void writeDetours(const engine::Vec2& between, bool leadingPoint);

    float m_progress = 0.0f;
    engine::Point m_nextCell { -1, -1 };
    Direction m_direction = Direction::None;
    engine::Vec2 m_fromPoint { 0.0f, 0.0f };
    engine::Vec2 m_toPoint { 0.0f, 0.0f };
    std::deque<engine::Vec2> m_pickups;
    std::array<bool, kFollowerColorRowCount> m_chainColors {};
    float m_secondsPerCell = kSecondsPerCell;
    float m_speedFactor = 1.0f;
    bool m_isMaster = false;
    float m_stepBoost = 1.0f;
    int32_t m_zapScore = 250;
    engine::Ref<engine::Container> m_image;
    engine::Ref<engine::ParticleSystem> m_spawnEffect;
    engine::Ref<engine::ParticleSystem> m_effect;
    engine::Ref<engine::Selector> m_directionImages;
    engine::Ref<engine::Selector> m_docEffects;
    bool m_isSpawned = false;
    bool m_isDead = false;
    engine::Ref<ChargeController> m_charges;
    // Not counted: the controller holds the hero.
    PlayEvents* m_controller = nullptr;
    engine::Ref<HeroState> m_spawnState;
    engine::Ref<HeroState> m_moveState;
    StateHolder m_states;
};

} // namespace game
