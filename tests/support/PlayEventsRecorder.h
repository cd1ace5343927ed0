#pragma once
// A stand-in for the running play that the things in a maze report to: each event is kept as one line
// ("freezeMonsters", "jewel 100 at 30,40"), and what they read of the play (the hero, the held keys, the
// spacing, the speed) is set by the test. RoomLevel is a level over a maze drawn in ASCII that reports to one,
// so a creature's or device's own rule is tested without a play controller, a game or an app.

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace test {

class PlayEventsRecorder : public game::PlayEvents {
public:
    void onJewelPickup(int32_t points, const engine::Vec2& point) override;
    void onLetterPickup(game::GridObject* letter) override;
    void onBubblePop(game::FollowerColor color) override
    {
        note("bubblePop " + std::to_string(game::followerColorIndex(color)));
    }
    void onColorChangerTouched(game::FollowerColor color) override
    {
        note("colorChanger " + std::to_string(game::followerColorIndex(color)));
    }
    void onPlayerTrapped() override { note("playerTrapped"); }
    void grantExtraLife() override { note("extraLife"); }
    void startZapper() override { note("startZapper"); }
    void endZapper() override { note("endZapper"); }
    void freezeMonsters() override { note("freezeMonsters"); }
    void startChainShrink() override { note("startChainShrink"); }
    void startAutoSort(game::GridObject* sorter) override;
    void revealSecret(const engine::Vec2& point) override { note("revealSecret at " + at(point)); }
    void showCounterSplat(int32_t done, int32_t needed, const engine::Vec2& point) override;
    void awardChainBonusAtCell(const engine::Point& cell) override;
    void onMonsterZapped(game::GridObject* monster) override;
    void onMonsterBombed(game::GridObject* monster) override;
    void explodeBomb(game::GridObject* bomb) override;
    void breakChainAt(game::GridObject* follower) override;
    // Recorded, and the hero's chain colours worked out again as the play does.
    void refreshChainColors() override;
    void notifyFollowerLost() override { note("followerLost"); }
    void redrawMaze() override { note("redrawMaze"); }
    void shakeScreen(float seconds, float amplitude) override;

    game::HeroWimbit* getHero() const override { return hero; }
    game::GameHud* getHud() const override { return nullptr; }
    game::GameScreen* getGameScreen() const override { return screen; }
    const std::vector<game::Direction>& getHeldDirections() const override { return heldDirections; }
    float getFollowerSpacing() const override { return followerSpacing; }
    float getSpeed() const override { return speed; }

    // How many recorded events are exactly this line.
    int count(const std::string& event) const;
    // The objects the events named, in order (a letter, a sorter, a monster, a bomb, a follower).
    const std::vector<game::GridObject*>& named() const { return m_named; }

    std::vector<std::string> events;
    game::HeroWimbit* hero = nullptr;
    game::GameScreen* screen = nullptr;
    std::vector<game::Direction> heldDirections;
    float followerSpacing = 30.0f;
    float speed = 1.0f;

private:
    static std::string at(const engine::Vec2& point);
    void note(const std::string& event) { events.push_back(event); }
    void noteObject(const std::string& event, game::GridObject* object);

    std::vector<game::GridObject*> m_named;
};

// A level over a maze drawn as PlayKit draws it, played by its recorder.
class RoomLevel : public game::Level {
public:
    explicit RoomLevel(const std::vector<std::string>& rows);
    ~RoomLevel() override;

    // Objects build their game views as in play, on no screen.
    void addObject(game::GridObject* object) override;
    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
    // The cell of a mark in the drawing.
    engine::Point cellOf(char mark) const;

    PlayEventsRecorder events;

private:
    std::vector<std::string> m_rows;
};

// Sets the maze's size and edges from the drawing: one character per cell at odd columns and rows; between
// two cells ' ' is open, '|' or '-' a wall, 's' a secret wall, '>' or 'v' one way (east, south).
void drawMaze(game::Maze& maze, const std::vector<std::string>& rows);
// The drawing of a room of that many cells with no wall inside.
std::vector<std::string> openRoom(int32_t width, int32_t height);
// The cell of a mark in the drawing, or (-1, -1).
engine::Point markedCell(const std::vector<std::string>& rows, char mark);

} // namespace test
