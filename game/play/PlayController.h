#pragma once
// The runner of one level of the normal mode: the Level the game screen shows while the player plays. It
// owns the maze and the level's grid objects, files them in lists by kind, keeps the hero, the player
// state, the HUD, the splats and the level-start board, and drives the play-flow states. It has a face for
// each kind of user: the play states see it through PlayStateContext, the things in the maze through
// PlayEvents, and the game above through LevelRunner; it answers the game with actions sent through
// GameServices::onCommand.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/SplatFactory.h"
#include "game/play/LevelRunner.h"
#include "game/play/LevelStartBoard.h"
#include "game/play/PlayState.h"
#include "game/play/PlayStateContext.h"
#include "game/world/ColorChanger.h"
#include "game/world/Device.h"
#include "game/world/GameHud.h"
#include "game/world/Home.h"
#include "game/world/GameScreen.h"
#include "game/world/PlayEvents.h"
#include "game/world/PlayerState.h"
#include "game/world/WarpHole.h"

namespace engine {
class SoundHandle;
}

namespace game {

class HeroWimbit;

class PlayController : public LevelRunner, public PlayStateContext, public PlayEvents, public WarpHoleList {
public:
    explicit PlayController(GameScreen* screen);
    ~PlayController() override;

    Level& level() override { return *this; }
    const Level& level() const override { return *this; }
    void setTheme(Theme* theme) override;
    void addObject(GridObject* object) override;
    void clearObjects() override;
    void addDeco(Deco* deco) override;
    void removeDeco(Deco* deco) override;
    void update(engine::FrameEvent& event) override;
    PlayerState* getPlayerState() const override { return m_playerState.get(); }
    int32_t getHeroDashCharges() const override;

    bool loadLevel(const std::string& path) override;
    void createHud(const std::string& layout) override;
    void buildStartScreens() override;
    virtual void removeHud();
    virtual void removeStartScreens();
    void detachHudParts() override;
    void setSpeed(float factor) override;
    float getSpeed() const override { return m_speed < 1.0f ? 1.0f : m_speed; }
    void startLevel() override;

    void onCommand(const std::string& action) override;
    void onKeyDown(int32_t key) override;
    void onKeyUp(int32_t key) override;
    void onLeftButtonDown() override;
    void onLeftButtonUp() override;
    void onRightButtonDown() override;
    void releaseInput() override;

    // Events of play.
    virtual void onHeroMeetsFollower(GridObject* follower);
    virtual void onHeroAtHome(Home* home);
    virtual void onHeroMeetsMonster(Monster* monster);
    virtual void onMonsterCatchesFollower(Monster* monster, Follower* follower);
    void onMonsterZapped(GridObject* monster) override;
    void onMonsterBombed(GridObject* monster) override;
    void explodeBomb(GridObject* bomb) override;
    void startZapper() override;
    void endZapper() override;
    void freezeMonsters() override;
    void startChainShrink() override;
    void grantExtraLife() override;
    float getFollowerSpacing() const override { return m_chainShrink ? 6.0f : 23.0f; }
    void killHero(bool laugh) override;
    virtual void killHeroByMonster(GridObject* monster);
    void onPlayerTrapped() override;
    virtual bool isLevelComplete();
    int32_t getChainBonusPerFollower() const override { return 200; }
    void revealSecret(const engine::Vec2& point) override;
    virtual void spawnHero();
    bool bringInHero() override;
    GridObject* spawnFollower(GridObject* cage, float spawnTime) override;
    GridObject* spawnSpecialFollower(GridObject* cage, float spawnTime) override;
    GridObject* spawnMonster(GridObject* spawner) override;
    Medal rateLevel() override;
    bool runPlayFrame(engine::FrameEvent& event) override;
    // The controller's own part of a frame of play.
    virtual void onFrame(engine::FrameEvent&) { }
    void showBonusFailed() override;
    void onBonusTimeUp() override { showBonusFailed(); }

    // Devices and pickups.
    void startAutoSort(GridObject* sorter) override;
    void onBubblePop(FollowerColor color) override;
    void onColorChangerTouched(FollowerColor) override { }
    void onJewelPickup(int32_t points, const engine::Vec2& point) override;
    void onLetterPickup(GridObject* letter) override;
    // "CHAIN BONUS!" and 500 points for the level at a point.
    void awardChainBonus(const engine::Vec2& point);
    void awardChainBonusAtCell(const engine::Point& cell) override;
    void showCounterSplat(int32_t done, int32_t needed, const engine::Vec2& point) override;

    // Mouse steering: the four arrows are hidden on the overlay; without them the system's arrow cursor shows.
    void setSystemCursor(bool useSystemCursor) override;
    // Puts the mouse cursor at a client point of the game's picture.
    void putCursor(const engine::Point& point);
    engine::Container* getSteerCursor() const { return m_steerCursor.get(); }
    // The arrow of a Direction (the maze's order); null without the steering cursor.
    engine::Image* getSteerArrow(Direction direction) const;
    // The mouse's directions replace the held list (most recent last) while no arrow key is down.
    void setHeldDirections(std::vector<Direction> directions) { m_heldDirections = std::move(directions); }
    const engine::Vec2& getSavedCursor() const { return m_savedCursor; }
    void setSavedCursor(const engine::Vec2& point) override { m_savedCursor = point; }
    bool isAnyDirectionHeld() const;

    WarpHole* findWarpPartner(const WarpHole& hole) override;
    bool isOnWarpHole(const GridObject& object) const;
    void breakChainAt(GridObject* follower) override;
    void notifyFollowerLost() override;
    void shakeScreen(float seconds, float amplitude) override;
    void redrawMaze() override;
    void refreshChainColors() override;
    void updateObjects(engine::FrameEvent& event) override;
    void sweepDeadObjects() override;
    void updateFollowers(engine::FrameEvent& event) override;
    void updateShrinkTimer(engine::FrameEvent& event) override;
    void spawnBonusLetters(engine::FrameEvent& event);
    void steerWithMouse(engine::FrameEvent& event) override;
    void interruptPlay();
    void pressDirection(int32_t key) override;
    void releaseDirection(int32_t key) override;
    void clearHeldDirections() override;
    void restoreCursorPos() override;
    void handlePauseKeys() override;
    // The collision tests of one frame, in their fixed order.
    void testCollisions();
    void stopShrinkLoops();
    void startShrinkLoop() override;
    void endChainShrink() override;
    // The points go to the player state at once and to the HUD's score when the splat has flown there.
    virtual void showScoreSplat(int32_t points, const engine::Vec2& point, FollowerColor color);
    // The points at once, not for the level; the HUD counts them up when the "zoogZapSplat" has faded.
    void showZapSplat(int32_t points, const engine::Vec2& point);
    // "Combo" and the run's length over a badge in the colour of the run; no points.
    void showComboSplat(int32_t count, const engine::Vec2& point, FollowerColor color);
    // A badge in the colour of the index with the text over it, both rising from the point.
    void showBadge(const std::string& text, const engine::Vec2& point, FollowerColor color);

    HeroWimbit* getHero() const override { return m_hero.get(); }
    GameScreen* getGameScreen() const override { return m_gameScreen.get(); }
    GameHud* getHud() const override { return m_hud.get(); }
    const std::vector<Direction>& getHeldDirections() const override { return m_heldDirections; }
    bool isDirectionHeld(Direction direction) const;
    PlayFlowHolder& flow() override { return m_flow; }
    PlayState* getPlayState() const override { return m_playState.get(); }
    void setPlayState(PlayState* state) override { m_playState = state; }
    LevelStartBoard& startBoard() override { return m_startBoard; }
    engine::SplatFactory* getSplats() const override { return m_splats.get(); }
    bool isChainShrinking() const { return m_chainShrink; }
    float getShrinkTime() const { return m_shrinkTime; }
    float getShakeTime() const { return m_shakeTime; }
    float getShakeAmplitude() const { return m_shakeAmplitude; }
    // No bonus letter out yet, the first one due after a time drawn from the letter interval.
    void restartLetterTimer();
    float getLetterTimer() const { return m_letterTimer; }
    int32_t getLettersSpawned() const { return m_lettersSpawned; }

    const ListOf<CageSpawner>& getCageSpawners() const override { return m_cageSpawners; }
    const ListOf<Follower>& getFollowers() const override { return m_followers; }
    const ListOf<Home>& getHomes() const { return m_homes; }
    const ListOf<MonsterSource>& getMonsterSpawners() const override { return m_monsterSpawners; }
    const ListOf<Monster>& getMonsters() const override { return m_monsters; }
    const ListOf<Follower>& getSpecialFollowers() const override { return m_specialFollowers; }
    const ListOf<Device>& getDevices() const { return m_devices; }
    const ListOf<Projectile>& getProjectiles() const override { return m_projectiles; }
    const ListOf<WarpHole>& getWarpHoles() const { return m_warpHoles; }
    const ListOf<ColorChanger>& getColorChangers() const { return m_colorChangers; }

protected:
    // Sets the medal thresholds for a level worth the target (platinum at it, gold and silver at 0.8 and 0.65
    // of it, bronze at 0), logs the level score against them and gives the medal it earns.
    Medal rateAgainst(int32_t target);
    // A splat of the definition showing the points, which go to the HUD's score when it ends; none
    // without a splat factory or definition.
    engine::Splat* createScoreSplat(const std::string& definition, int32_t points, const engine::Vec2& point);

private:
    // Leaves the component to be deleted by its parent; nothing for none.
    static void markForRemoval(engine::Component* component);
    // Takes the component out of its parent; nothing for none or an orphan.
    static void takeOffScreen(engine::Component* component);
    void unfileObject(GridObject* object);
    void unlinkChain();
    engine::Vec2 getMazeCentre() const;
    // Stops the chain-shrink loops and lets go of their voices.
    void forgetShrinkLoops();
    void reserveEffectCells();

    engine::Vec2 m_savedCursor { 320.0f, 240.0f };
    engine::Ref<GameScreen> m_gameScreen;
    float m_letterTimer = 0.0f;
    // Since the monsters last laughed at a follower they caught.
    float m_laughTimer = 0.0f;
    int32_t m_lettersSpawned = 0;
    float m_speed = 1.0f;
    engine::SoundHandle* m_shrinkLoop = nullptr;
    engine::SoundHandle* m_shrinkWarningLoop = nullptr;
    engine::Ref<HeroWimbit> m_hero;
    engine::Ref<GameHud> m_hud;
    engine::Ref<PlayerState> m_playerState;
    LevelStartBoard m_startBoard;
    engine::Ref<engine::ParticleSystem> m_themeFx;
    engine::Ref<engine::ParticleSystem> m_underFx;
    float m_shakeTime = 0.0f;
    float m_shakeAmplitude = 0.0f;
    bool m_chainShrink = false;
    float m_shrinkTime = 0.0f;
    engine::Ref<engine::SplatFactory> m_splats;
    std::vector<Direction> m_heldDirections;
    std::array<bool, 4> m_heldFlags {};
    ListOf<CageSpawner> m_cageSpawners;
    ListOf<Follower> m_followers;
    ListOf<Home> m_homes;
    ListOf<MonsterSource> m_monsterSpawners;
    ListOf<Monster> m_monsters;
    ListOf<Follower> m_specialFollowers;
    ListOf<Device> m_devices;
    ListOf<Projectile> m_projectiles;
    ListOf<WarpHole> m_warpHoles;
    ListOf<ColorChanger> m_colorChangers;
    engine::Ref<engine::Container> m_steerCursor;
    std::array<engine::Ref<engine::Image>, 4> m_steerArrows;
    engine::Ref<PlayState> m_playState;
    PlayFlowHolder m_flow;
};

} // namespace game
