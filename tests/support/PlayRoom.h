#pragma once
// A room level played frame by frame as the play runs it, without a play controller: the creature classes
// registered as the play registers them, the objects' views on a game screen that shows the room's maze, a hero brought in on a cell, and after each frame's updates the collision phase's
// meetings, which call the same entry points of the creatures and devices as the play does (a follower
// touched, a home lit, a device touched, a warp hole taken, a monster zapped or catching, a projectile's hit).
// What the play itself would make of a meeting (a lost hero, a broken chain) is done to the creatures and
// kept in `met`; every event they report stays in the recorder.

#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Ref.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/world/GameScreen.h"
#include "game/world/WarpHole.h"
#include "support/PlayEventsRecorder.h"

namespace test {

class PlayRoom : public RoomLevel, public game::WarpHoleList {
public:
    static constexpr float kFrame = 1.0f / 30.0f;

    // On a screen of its own unless one is given.
    explicit PlayRoom(const std::vector<std::string>& rows, game::GameScreen* screen = nullptr);
    ~PlayRoom() override;

    // The screen draws with the room's theme.
    void setTheme(game::Theme* theme) override;
    // The object's view goes on the screen; a player spawner becomes the level's player, as in play.
    void addObject(game::GridObject* object) override;
    // The holes pair as in play: the first other hole of the same id.
    game::WarpHole* findWarpPartner(const game::WarpHole& hole) override;

    // A hero spawned on the cell in its move state, which the recorder reads.
    game::HeroWimbit* bringInHero(const engine::Point& cell);
    // The spawner's monster made by the object factory from its class name, added and coming out as the
    // play brings it out; null when the factory makes no monster of that name.
    game::Monster* spawnMonster(game::GridObject* spawner);
    // The room's objects of one kind, in the order they were added.
    template <typename T> std::vector<engine::Ref<T>> objectsOf() const
    {
        std::vector<engine::Ref<T>> found;
        for (const engine::Ref<game::GridObject>& object : getObjects())
            if (auto* typed = dynamic_cast<T*>(object.get()))
                found.emplace_back(typed);
        return found;
    }
    // Every object's update, the dead swept out, then the meetings.
    void frameOnce(float dt = kFrame);
    void run(float seconds, float dt = kFrame);
    // Frames until the condition holds; the seconds it took, or -1 when it does not within the limit.
    template <typename Condition>
    float runUntil(Condition condition, float limit, float dt = kFrame)
    {
        for (float t = 0.0f; t < limit; t += dt) {
            if (condition())
                return t;
            frameOnce(dt);
        }
        return -1.0f;
    }
    void updateObjects(engine::FrameEvent& frame);
    void sweepDeadObjects();
    // The collision phase's meetings, in the play's order.
    void meet();
    engine::Vec2 centreOf(char mark) const;
    game::GameScreen& screen() { return *m_screen; }
    game::HeroWimbit* hero() const { return m_hero.get(); }

    // What the play made of the meetings: "heroLost <class>", "chainBroken <class>", "atHome <color>".
    std::vector<std::string> met;

private:
    void breakChainAt(game::Creature& member);

    engine::Ref<game::GameScreen> m_screen;
    engine::Ref<game::HeroWimbit> m_hero;
};

} // namespace test
