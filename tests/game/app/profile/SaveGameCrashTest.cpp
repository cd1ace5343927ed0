#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ProfileStore.h"
#include "engine/core/Random.h"
#include "engine/os/RegistryStore.h"
#include "engine/platform/Win32RegistryKey.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserManager.h"

using namespace game;

namespace {

// The continue point a saver writes in round i: every value follows from the level, so a profile that
// mixes two saves shows.
void writeRound(SaveGame& save, int32_t i)
{
    const int32_t level = 1 + i % 90;
    save.setLastLevel(GameMode::Normal, level);
    save.setLastScore(GameMode::Normal, level * 1000);
    save.setLastLifeCount(GameMode::Normal, level % 7);
    save.setLastSpeed(GameMode::Normal, heroSpeedFactor(game::kHeroes[level % game::kHeroCount].name));
    save.raiseMaxLevel(GameMode::Normal, level);
    save.setLevelMedal(GameMode::Normal, level - 1, static_cast<game::Medal>(level % 5));
}

// Opens the store's profiles and adds Ann, the profile the savers write.
void addAnn(UserManager& users)
{
    ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    engine::Ref<UserProfile> ann = new UserProfile("Ann");
    ASSERT_TRUE(users.addUser(ann.get()));
}

TEST(SaveGameKilled, AKillDuringASaveLeavesAWholeProfileWithAMatchingSignature)
{
    test::FakeApp app;
    test::ProfileStore store;
    {
        UserManager users;
        addAnn(users);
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
            for (int32_t i = 1; i < 1000000; ++i) {
                writeRound(*save, i);
                save->save();
                const char done = 1;
                (void)!::write(saved[1], &done, 1);
            }
            ::_exit(0);
        }
        ::close(saved[1]);
        pollfd ready { saved[0], POLLIN, 0 };
        ASSERT_EQ(::poll(&ready, 1, 20000), 1);
        char done = 0;
        ASSERT_EQ(::read(saved[0], &done, 1), 1);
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
        ASSERT_TRUE(save->hasLastGame(GameMode::Normal)) << "round " << round;
        const int32_t level = save->getLastLevel(GameMode::Normal);
        EXPECT_EQ(save->getLastScore(GameMode::Normal), level * 1000) << "round " << round;
        EXPECT_EQ(save->getLastLifeCount(GameMode::Normal), level % 7) << "round " << round;
        EXPECT_EQ(static_cast<int32_t>(save->getLevelMedal(GameMode::Normal, level - 1)), level % 5)
            << "round " << round;
        wholeRounds += level > 1;
    }
    EXPECT_GT(wholeRounds, 0) << "no saver got past its first save";
}

// A copy of the game that raises the highest level of mode 0 by one and saves, again and again up to top,
// telling the pipe each level it saw saved. Never returns.
[[noreturn]] void raiseAndSave(int report, int32_t top)
{
    UserManager users;
    users.open(test::kCompany, test::kProduct);
    engine::Ref<SaveGame> save = new SaveGame;
    save->attach(&users);
    while (save->getMaxLevel(GameMode::Normal) < top) {
        save->raiseMaxLevel(GameMode::Normal, save->getMaxLevel(GameMode::Normal) + 1);
        if (!save->save())
            continue;
        const int32_t saved = save->getMaxLevel(GameMode::Normal);
        (void)!::write(report, &saved, sizeof saved);
    }
    ::_exit(0);
}

// The store's highest level of mode 0 as the file holds it now.
int32_t storedMaxLevel(const std::string& folder)
{
    os::RegistryStore store(folder + "/user.reg");
    os::RegistryStore::KeyRef key;
    if (store.createKey(store.root(), "Software\\Vantaro\\OttumDash!\\users\\Ann", true, key) != 0)
        return -1;
    uint32_t number = 0;
    std::string text;
    store.getValue(key, "mode0MaxLevel", number, text);
    return std::atoi(text.c_str());
}

// A merge made in one update reads the file as it is, even when another writer replaced it twice within one
// tick of the file system's clock: the file can then come back with the inode (a file system that reuses
// them), size and time the merging store saw last.
TEST(SaveGameKilled, AMergeReadsWhatAnotherWriterStoredWhenTheFileLooksUnchanged)
{
    test::FakeApp app;
    test::ProfileStore store;
    const std::string path = store.folder() + "/merge.reg";
    os::RegistryStore merging(path);
    os::RegistryStore::KeyRef key;
    ASSERT_EQ(merging.createKey(merging.root(), "Ann", false, key), 0);
    ASSERT_EQ(merging.setText(key, "maxLevel", "150"), 0);
    struct stat seen { };
    ASSERT_EQ(::stat(path.c_str(), &seen), 0);
    // The other writer saves until the file system hands the first inode out again.
    int32_t theirLast = 150;
    struct stat now { };
    {
        os::RegistryStore other(path);
        os::RegistryStore::KeyRef theirs;
        ASSERT_EQ(other.createKey(other.root(), "Ann", false, theirs), 0);
        do {
            ASSERT_EQ(other.setText(theirs, "maxLevel", std::to_string(++theirLast)), 0);
            ASSERT_EQ(::stat(path.c_str(), &now), 0);
        } while (now.st_ino != seen.st_ino && theirLast < 199);
    }
    if (now.st_ino != seen.st_ino)
        GTEST_SKIP() << "the file system gave the file a new inode each time, so its stamp cannot repeat";
    ASSERT_EQ(now.st_size, seen.st_size);
    const timespec times[2] = { seen.st_atim, seen.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::string stored;
    merging.update([&] {
        uint32_t number = 0;
        merging.getValue(key, "maxLevel", number, stored);
        merging.setText(key, "maxLevel", std::to_string(std::max(std::atoi(stored.c_str()), 151)));
    });
    EXPECT_EQ(stored, std::to_string(theirLast));
    os::RegistryStore after(path);
    os::RegistryStore::KeyRef read;
    ASSERT_EQ(after.createKey(after.root(), "Ann", false, read), 0);
    uint32_t number = 0;
    std::string onDisk;
    after.getValue(read, "maxLevel", number, onDisk);
    EXPECT_EQ(onDisk, std::to_string(theirLast));
}

// Two copies saving one profile at once, one of them killed and started again now and then: what either
// reported saved is never lowered, as a poller reading the store after each report sees.
TEST(SaveGameKilled, TwoWritersNeverLowerWhatEitherReportedSaved)
{
    test::FakeApp app;
    test::ProfileStore store;
    {
        UserManager users;
        addAnn(users);
    }
    constexpr int32_t kTop = 200;
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t writers[2] = {-1, -1};
    const auto start = [&](int w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            ::close(reports[0]);
            raiseAndSave(reports[1], kTop);
        }
    };
    start(0);
    start(1);
    int32_t reported = 0;
    int kills = 0;
    int lowered = 0;
    // Each report is read as it comes, however slowly the writers get through their saves; the limit only
    // ends a run whose writers stopped reporting.
    for (int count = 0; reported < kTop;) {
        pollfd ready { reports[0], POLLIN, 0 };
        int32_t saved = 0;
        const bool came = ::poll(&ready, 1, 120000) == 1
            && ::read(reports[0], &saved, sizeof saved) == static_cast<ssize_t>(sizeof saved);
        if (!came) {
            ADD_FAILURE() << "no save reported for two minutes at " << reported;
            break;
        }
        reported = std::max(reported, saved);
        const int32_t onDisk = storedMaxLevel(store.folder());
        lowered += onDisk < reported;
        EXPECT_GE(onDisk, reported) << "after " << kills << " kills";
        if (++count % 40 == 0) {
            const int w = engine::randomInt(0, 1);
            ::kill(writers[w], SIGKILL);
            ::waitpid(writers[w], nullptr, 0);
            ++kills;
            start(w);
        }
        if (lowered > 3)
            break;
    }
    for (const pid_t writer : writers) {
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    ::close(reports[0]);
    ::close(reports[1]);
    EXPECT_EQ(reported, kTop);
    EXPECT_GT(kills, 2);
}

} // namespace
