#pragma once
// The base of every monster kind and itself a usable kind: it takes its behaviour from a monster type of
// the manifest, walks with the movers its movement sets name, runs the monster states and draws a blob
// body with wobbling blobs, a particle trail and eyes that look where it goes.

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/ParticleSystem.h"
#include "game/creatures/Monster.h"
#include "game/creatures/Mover.h"
#include "game/creatures/ZoogData.h"
#include "game/world/Theme.h"

namespace game {

class MonsterParamSet;
class MonsterType;
class PlayEvents;
class ZoogState;

class GenericZoog : public Monster {
public:
    static constexpr float kRadius = 14.0f;

    explicit GenericZoog(Level* owner);
    ~GenericZoog() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& frame) override;
    void attachGameView(GameScreen* screen) override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;

    virtual void init(MonsterType* type, PlayEvents* controller);
    // Comes out at the spawner's cell; a monster that starts paused stands until resumeMovement.
    virtual void spawn(PlayEvents* controller, GridObject* spawner, bool startPaused);
    virtual bool isSpawned() const { return m_data->spawned; }
    void pauseMovement() override { m_data->paused = true; }
    void resumeMovement() override { m_data->paused = false; }
    bool canCatchFollowers() const override;
    // Touching the hero hurts it exactly when the monster could catch followers.
    bool isHarmful() const override { return canCatchFollowers(); }
    void zap() override;
    void blast() override;
    void freeze() override;
    virtual void onUnfreeze() { }
    virtual void onZapper(bool scared);
    virtual void setPosition(const engine::Vec2& position);
    virtual void setDirection(Direction direction);
    // Null when the set's "type" names no mover; the caller sets the speed factor.
    virtual engine::Ref<Mover> createMover(const MonsterParamSet& params);
    virtual void loadEyeImages();
    virtual void loadScaredEyeImages();
    virtual void resetVisuals();
    virtual void resetVisualsForward() { resetVisuals(); }
    virtual void resetLook();
    virtual void buildStates();

    // The play controller's names for the same operations.
    void init(engine::Object* type, PlayEvents* controller) override;
    void spawnAt(PlayEvents* controller, GridObject* spawner, bool intro) override;
    bool hasSpawned() const override { return isSpawned(); }
    void setFleeing(bool fleeing) override { onZapper(fleeing); }

    ZoogData& data() const { return *m_data; }
    ZoogState* currentState() const;
    engine::ParticleSystem* getSpawnFx() const { return m_spawnFx.get(); }
    engine::Vec2 getPosition() const;
    // The level's theme: pictures, effects and sounds of the monsters.
    Theme* getTheme() const;
    void playSound(const std::string& name, float volume, float pitch) const;
    // An image of the theme picture (without a bitmap when the theme has none).
    engine::Ref<engine::Image> makeImage(const std::string& name) const;
    engine::Ref<engine::ParticleSystem> makeEffect(const std::string& name) const;
    // Puts a component on a layer of the level's game screen.
    void addToLayer(ScreenLayer layer, engine::Component* component) const;

protected:
    // The blob body with its trail, eyes and scared eyes.
    void buildBlobPicture(GameScreen* screen, const char* trail, const char* blobPattern);
    // A kind's parts of the blob body, drawn behind and in front of the blobs.
    virtual void addBehindBlobs() { }
    virtual void addBeforeBlobs() { }
    // The picture's start shared by the kinds: the spawn effect and a fresh root.
    void beginPicture(GameScreen* screen);
    // Three wobbling blobs of the name pattern ("...%d").
    void addBlobs(const std::string& pattern);
    // Root hidden on the sorted layer, facing the direction, then the base attach.
    void finishPicture(GameScreen* screen, Direction facing);
    bool isIn(const engine::Ref<ZoogState>& state) const;

    engine::Ref<engine::ParticleSystem> m_spawnFx;
    engine::Ref<ZoogData> m_data;
};

} // namespace game
