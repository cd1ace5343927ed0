#pragma once
// A monster kind in an open played room (PlayRoom) on a game screen, with the shipped base theme so that the
// pictures, effects and sounds exist and the effects the states wait for end as they do in play.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/ZoogStates.h"
#include "game/world/GameScreen.h"
#include "game/world/MonsterSpawner.h"
#include "game/world/ObjectFactory.h"
#include "support/FakeApp.h"
#include "support/PlayRoom.h"

namespace test {

class ZoogKit : public ::testing::Test {
public:
    static constexpr engine::Point kSpawn { 0, 0 };

    void SetUp() override
    {
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path tree = bin.parent_path() / "data" / "tree";
        ASSERT_TRUE(std::filesystem::exists(tree / "res/Themes/baseTheme.xml")) << "the data tree is built with the tests";
        app.setBaseDirectory(tree.string() + "/");
        app.setUseDiskFiles(true);
        play->getMaze()->init(7, 5, 47, engine::Point { 6, 6 });
        theme->load("res/Themes/baseTheme.xml");
        play->setTheme(theme.get());
        spawner = new game::MonsterSpawner(play.get());
        play->addObject(spawner.get());
        spawner->setCell(kSpawn);
        engine::seedRandom(11);
    }

    void TearDown() override { play->clearObjects(); }

    // A kind made by the factory from a type whose first movement set is the given one.
    game::GenericZoog* make(const std::string& aiClass, engine::AttributeSet first)
    {
        type = new game::MonsterType;
        type->setName("test" + aiClass);
        type->setAiClass(aiClass);
        type->addMoveParams(new game::MonsterParamSet(first));
        engine::AttributeSet flee;
        flee.setString("rate", "0.6");
        type->setFleeParams(new game::MonsterParamSet(flee));
        spawner->setMonsterType(type.get());
        engine::Ref<game::GridObject> made = game::ObjectFactory::create(aiClass, play.get());
        zoog = dynamic_cast<game::GenericZoog*>(made.get());
        EXPECT_NE(zoog, nullptr) << aiClass;
        if (!zoog)
            return nullptr;
        zoog->init(type.get(), &play->events);
        play->addObject(zoog.get());
        zoog->spawn(&play->events, spawner.get(), false);
        return zoog.get();
    }

    static engine::AttributeSet moveSet(const char* moveType, const char* rate)
    {
        engine::AttributeSet set;
        set.setString("type", moveType);
        set.setString("rate", rate);
        return set;
    }

    void frameOnce(float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        zoog->update(frame);
        screen->update(frame);
    }

    void run(float seconds, float dt = 1.0f / 30.0f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            frameOnce(dt);
    }

    // Seconds until the test holds, or -1 when it does not within the limit.
    template <typename Test>
    float runUntil(Test&& holds, float limit, float dt = 1.0f / 30.0f)
    {
        for (float t = 0.0f; t < limit; t += dt) {
            if (holds())
                return t;
            frameOnce(dt);
        }
        return holds() ? limit : -1.0f;
    }

    float runUntilIn(const engine::Ref<game::ZoogState>& state, float limit)
    {
        return runUntil([&] { return zoog->currentState() == state.get(); }, limit);
    }

    game::ZoogData& data() { return zoog->data(); }

    test::FakeApp app;
    engine::Ref<game::GameScreen> screen = new game::GameScreen;
    engine::Ref<PlayRoom> play = new PlayRoom({ "+-+", "|.|", "+-+" }, screen.get());
    engine::Ref<game::Theme> theme = new game::Theme;
    engine::Ref<game::MonsterSpawner> spawner;
    engine::Ref<game::MonsterType> type;
    engine::Ref<game::GenericZoog> zoog;
};

} // namespace test
