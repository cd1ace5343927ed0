/*
 * Kills a process that saves without pause and checks that the profile it leaves is one whole
 * save. The parent stores a user and round 0, then 30 times forks a child that saves in a loop,
 * waits for its first finished save, kills it after a random delay and opens the profile again.
 * The store outlives each child, so a round starts from what the kill before it left.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ProfileStore.h"
#include "engine/core/Random.h"
#include "engine/platform/Win32RegistryKey.h"
#include "game/app/HeroRules.h"
#include "game/app/SaveGame.h"
#include "game/app/UserManager.h"

using namespace game;

namespace {

// The continue point a saver writes in round i: every value follows from the level, so a profile that
// mixes two saves shows.
void writeRound(SaveGame& save, int32_t i)
{
    // Levels run from 1 to 90 and then start again. For i = 41 the level is 42, the score 42000,
    // the life count 42 % 7 = 0, and the medal at index 41 is 42 % 5 = 2.
    const int32_t level = 1 + i % 90;
    save.setLastLevel(0, level);
    save.setLastScore(0, level * 1000);
    save.setLastLifeCount(0, level % 7);
    save.setLastSpeed(0, heroSpeedFactor(kHeroNames[level % kHeroCount]));
    save.raiseMaxLevel(0, level);
    save.setLevelMedal(0, level - 1, level % 5);
}

TEST(SaveGameKilled, AKillDuringASaveLeavesAWholeProfileWithAMatchingSignature)
{
    test::FakeApp app;
    test::ProfileStore store;
    {
        // The block ends this manager and save before the first fork, so no child inherits them.
        UserManager users;
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        engine::Ref<UserProfile> ann = new UserProfile("Ann");
        ASSERT_TRUE(users.addUser(ann.get()));
        engine::Ref<SaveGame> save = new SaveGame;
        save->attach(&users);
        writeRound(*save, 0);
        save->save();
    }
    int wholeRounds = 0;
    for (int round = 0; round < 30; ++round) {
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saved[0]);
            UserManager users;
            users.open(test::kCompany, test::kProduct);
            engine::Ref<SaveGame> save = new SaveGame;
            save->attach(&users);
            // The bound is there to be cut short: a child that reached it would exit normally and
            // fail the WIFSIGNALED check.
            for (int32_t i = 1; i < 1000000; ++i) {
                writeRound(*save, i);
                save->save();
                const char done = 1;
                (void)!::write(saved[1], &done, 1);
            }
            ::_exit(0);
        }
        ::close(saved[1]);
        // The wait is bounded to 20 seconds, so a child that never saves fails the test instead of
        // hanging it. A child that died early closes the pipe, and the read below then gives 0
        // instead of 1.
        pollfd ready { saved[0], POLLIN, 0 };
        ASSERT_EQ(::poll(&ready, 1, 20000), 1);
        char done = 0;
        ASSERT_EQ(::read(saved[0], &done, 1), 1);
        // The random delay lets the kills fall at different points of the later saves.
        std::this_thread::sleep_for(std::chrono::microseconds(engine::randomInt(200, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(saved[0]);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saver finished before it was killed";

        app.takeLog();
        UserManager users;
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        engine::Ref<SaveGame> save = new SaveGame;
        save->attach(&users);
        EXPECT_FALSE(app.logContains("SaveGame hash didn't match - delete save game\n")) << "round " << round;
        ASSERT_TRUE(save->hasLastGame(0)) << "round " << round;
        const int32_t level = save->getLastLevel(0);
        EXPECT_EQ(save->getLastScore(0), level * 1000) << "round " << round;
        EXPECT_EQ(save->getLastLifeCount(0), level % 7) << "round " << round;
        EXPECT_EQ(save->getLevelMedal(0, level - 1), level % 5) << "round " << round;
        // Level 1 is what the setup stored and also what i = 90 gives, so only a higher level
        // proves that a child's save reached the store.
        wholeRounds += level > 1;
    }
    EXPECT_GT(wholeRounds, 0) << "no saver got past its first save";
}

} // namespace
