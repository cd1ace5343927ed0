#pragma once
// A played room over a maze drawn in ASCII (see PlayRoom) with the shipped base theme, for monster kinds
// played one frame at a time: the monster comes out of a spawner of its own, every frame updates the
// objects and runs the collision phase's meetings.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/creatures/GenericZoog.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"
#include "support/PlayRoom.h"
#include "support/RecordingGame.h"
#include "support/StandIns.h"
#include "support/UiTestApp.h"

namespace test {

class MonsterRoom : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 30.0f;

protected:
    MonsterRoom(const std::vector<std::string>& maze, uint32_t seed)
        : m_room(new PlayRoom(maze))
        , m_seed(seed)
    {
    }

    void SetUp() override
    {
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path tree = bin.parent_path() / "data" / "tree";
        ASSERT_TRUE(std::filesystem::exists(tree / "res/Themes/baseTheme.xml")) << "the data tree is built with the tests";
        app.setBaseDirectory(tree.string() + "/");
        app.setUseDiskFiles(true);
        theme->load("res/Themes/baseTheme.xml");
        play().setTheme(theme.get());
        engine::seedRandom(m_seed);
    }

    void TearDown() override { play().clearObjects(); }

    PlayRoom& play() { return *m_room; }

    // The kind of the type made by the factory on a new spawner at the cell, and spawned.
    game::GenericZoog* spawnKind(game::MonsterType* type, const engine::Point& at, const std::string& params = "")
    {
        spawner = new game::MonsterSpawner(&play());
        play().addObject(spawner.get());
        spawner->setCell(at);
        spawner->setMonsterType(type);
        spawner->setSpawnParams(params);
        engine::Ref<game::GridObject> made = game::ObjectFactory::create(type->getAiClass(), &play());
        auto* zoog = dynamic_cast<game::GenericZoog*>(made.get());
        EXPECT_NE(zoog, nullptr) << type->getAiClass();
        if (!zoog)
            return nullptr;
        zoog->init(type, &play().events);
        play().addObject(zoog);
        zoog->spawn(&play().events, spawner.get(), false);
        return zoog;
    }

    game::HeroWimbit* heroAt(const engine::Point& cell) { return play().bringInHero(cell); }

    // The zapper as the play starts it for the monsters: every one of them flees.
    void startZapper()
    {
        for (const engine::Ref<game::GridObject>& object : play().getObjects())
            if (auto* monster = dynamic_cast<game::Monster*>(object.get()))
                monster->setFleeing(true);
    }

    // One playing frame: every object's update, then the collision tests.
    void frameOnce(float dt = kFrame) { play().frameOnce(dt); }

    void run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame)
            frameOnce();
    }

    // Seconds until the condition holds, or -1 when it does not within the limit.
    template <typename Condition> float runUntil(Condition condition, float limit, float dt = kFrame)
    {
        return play().runUntil(condition, limit, dt);
    }

    // A zap or a bomb's blast on a monster whose pictures are no overlay: 0.8 s later the holder of the
    // picture still stands where the monster does.
    void expectPictureStaysOnHit(game::GenericZoog& monster, engine::Component& picture, bool bomb)
    {
        game::ZoogData& data = monster.data();
        EXPECT_EQ(data.overlay, nullptr);
        if (bomb)
            monster.blast();
        else
            monster.zap();
        game::ZoogState* const hit = bomb ? data.bombedState.get() : data.zappedState.get();
        ASSERT_TRUE(hit && monster.currentState() == hit);
        run(0.8f);
        engine::Component* holder = picture.getParent();
        ASSERT_NE(holder, nullptr);
        EXPECT_FLOAT_EQ(holder->getPosition().y, 0.0f) << (bomb ? "bombed" : "zapped");
    }

    UiTestApp app;
    RecordingGame game;
    CallLog log = std::make_shared<std::vector<std::string>>();
    engine::Ref<game::Theme> theme = new game::Theme;
    engine::Ref<game::MonsterSpawner> spawner;

private:
    engine::Ref<PlayRoom> m_room;
    uint32_t m_seed;
};

} // namespace test
