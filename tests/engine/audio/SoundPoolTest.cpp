/*
 * Checks the registry that maps sound names to pools of reusable voices, on top of an offline
 * sound system. Loading a name creates a pool with its own volume, pitch and group; playing takes
 * an idle voice, multiplies the caller's values into the pool's and reports whether the name is
 * known, not whether a voice was free. Aliases choose a member name at random by weight and lead
 * on to its pool. Other tests check that a failed load leaves no pool and logs a single warning.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

#include "AudioFixtures.h"
#include "engine/io/ArchiveBuilder.h"
#include "engine/io/IoTestSupport.h"
#include "engine/audio/SoundHandle.h"
#include "engine/audio/SoundRegistry.h"

namespace {

struct PoolFixture : ::testing::Test {
    test::SoundFileApp app;
    test::OfflineSound sound;
    engine::Ref<engine::SoundRegistry> registry { new engine::SoundRegistry };

    PoolFixture()
    {
        app.files["res/sounds/zap.ogg"] = test::sineOgg(1, 22050, 0.2f);
        app.files["res/sounds/other.ogg"] = test::sineOgg(1, 22050, 0.4f);
    }
};

TEST_F(PoolFixture, OverlapDropAndReuse)
{
    // The arguments after the file are voice count, volume, pitch and group.
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 2, 1.0f, 1.0f, 0));
    engine::SoundPool* pool = registry->findPool("zap");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->voiceCount(), 2u);
    EXPECT_TRUE(registry->play("zap", 1.0f, 1.0f));
    EXPECT_TRUE(registry->play("zap", 1.0f, 1.0f));
    EXPECT_EQ(pool->countPlaying(), 2);
    // The registry's lookup does not grow the pool: with both voices busy it answers null.
    EXPECT_EQ(registry->getFreeHandle("zap"), nullptr);
    EXPECT_TRUE(registry->play("zap", 1.0f, 1.0f)) << "the name is known; the play itself is dropped";
    EXPECT_EQ(pool->countPlaying(), 2);
    // Both voices end (0.2 s) and the next update sees it.
    sound.frame(300);
    EXPECT_EQ(pool->countPlaying(), 0);
    registry->play("zap", 1.0f, 1.0f);
    EXPECT_EQ(pool->countPlaying(), 1);
    EXPECT_EQ(pool->getFreeHandle(true), pool->getFreeHandle(false))
        << "an idle voice is reused before growing";
}

TEST_F(PoolFixture, VolumesAndPitchesMultiply)
{
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 1, 0.5f, 1.5f, 3));
    registry->play("zap", 0.5f, 1.2f);
    engine::SoundPool& p = *registry->findPool("zap");
    EXPECT_EQ(p.countPlaying(), 1);
    // The single voice is busy, so asking with growth allowed creates a second one, which carries
    // the pool's volume, pitch and group, not the values of the earlier play.
    engine::SoundHandle* handle = p.getFreeHandle(true);
    ASSERT_NE(handle, nullptr) << "grows by one voice";
    EXPECT_EQ(p.voiceCount(), 2u);
    EXPECT_FLOAT_EQ(handle->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(handle->getFrequency(), 1.5f);
    EXPECT_EQ(handle->getGroup(), 3);

    // The first voice still plays, as no frame has passed, so this play takes the voice in handle:
    // 0.5 x 4.0 is 2.0, above the limit.
    registry->play("zap", 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(handle->getVolume(), 1.0f) << "clamped by the handle";
}

TEST_F(PoolFixture, PlayedVolumeIsTheProduct)
{
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 1, 0.5f, 1.0f, 0));
    // Asking for a free handle does not reserve it, so the next play uses this same voice: 0.5 x
    // 0.5 is 0.25.
    engine::SoundHandle* handle = registry->getFreeHandle("zap");
    ASSERT_NE(handle, nullptr);
    registry->play("zap", 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(handle->getVolume(), 0.25f);
}

TEST_F(PoolFixture, FirstPoolOfANameStays)
{
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 1, 1.0f, 1.0f, 0));
    // An unchanged count of opened files shows that a known name is settled before the second file
    // is touched.
    const int32_t opens = app.opens;
    EXPECT_TRUE(registry->loadSound("zap", "res/sounds/other.ogg", 3, 1.0f, 1.0f, 0));
    EXPECT_EQ(app.opens, opens);
    EXPECT_EQ(registry->findPool("zap")->voiceCount(), 1u);
}

TEST_F(PoolFixture, MissingOrInvalidFilesAreWarnedOncePerLoadAndPlayNothing)
{
    app.files["res/sounds/bad.ogg"] = std::vector<uint8_t>(300, 'x');
    for (const char* file : { "res/sounds/none.ogg", "res/sounds/bad.ogg" }) {
        app.takeLog();
        EXPECT_FALSE(registry->loadSound("bang", file, 1, 1.0f, 1.0f, 0));
        const std::vector<std::string> log = app.takeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(),
                      std::string("Warning: sound file bang=") + file + " missing or invalid\n"),
            1)
            << file;
    }
    EXPECT_EQ(registry->findPool("bang"), nullptr);
    // An unknown name gives false, unlike a play dropped for want of a free voice.
    EXPECT_FALSE(registry->play("bang", 1.0f, 1.0f));
    EXPECT_EQ(registry->getFreeHandle("bang"), nullptr);
}

TEST_F(PoolFixture, HugeVoiceCountsAreBounded)
{
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 100000, 1.0f, 1.0f, 0));
    EXPECT_EQ(registry->findPool("zap")->voiceCount(), size_t(engine::SoundPool::kMaxVoices));
}

TEST_F(PoolFixture, AliasesPickByWeightAndUseTheMembersValues)
{
    ASSERT_TRUE(registry->loadSound("zap", "res/sounds/zap.ogg", 4, 1.0f, 1.0f, 0));
    ASSERT_TRUE(registry->loadSound("other", "res/sounds/other.ogg", 4, 1.0f, 1.0f, 0));
    engine::SoundAliasList list;
    EXPECT_EQ(list.pickRandom(), nullptr);
    // The weights 1, 0 and 3 give zap a quarter of the picks. In 4000 picks about 1000 are
    // expected, and the tolerance of 0.04 admits 840 to 1160, far wider than the usual scatter of
    // some 27.
    list.addMember("zap", 1.0f, 0.3f, 1.0f);
    list.addMember("never", 0.0f, 1.0f, 1.0f);
    list.addMember("other", 3.0f, 0.6f, 1.0f);
    int32_t zaps = 0;
    for (int i = 0; i < 4000; ++i) {
        const engine::SoundAliasList::Member* member = list.pickRandom();
        ASSERT_NE(member->name, "never");
        zaps += member->name == "zap" ? 1 : 0;
    }
    EXPECT_NEAR(zaps / 4000.0, 0.25, 0.04);

    registry->setAlias("hit", list);
    EXPECT_TRUE(registry->play("hit", 1.0f, 1.0f));
    const int32_t playing
        = registry->findPool("zap")->countPlaying() + registry->findPool("other")->countPlaying();
    EXPECT_EQ(playing, 1);
    EXPECT_NE(registry->getFreeHandle("hit"), nullptr);

    engine::SoundAliasList loop;
    loop.addMember("loop", 1.0f, 1.0f, 1.0f);
    registry->setAlias("loop", loop);
    EXPECT_EQ(registry->getFreeHandle("loop"), nullptr) << "an alias naming itself ends";
    // The result is left unchecked: what counts is that the call returns instead of following the
    // alias forever.
    registry->play("loop", 1.0f, 1.0f);
}

TEST_F(PoolFixture, WithoutSoundSystemEveryLoadFailsWithTheSameWarning)
{
    // The fixture's system still exists but is no longer the global one. The checks are EXPECT,
    // not ASSERT, so the line that puts it back is reached even after a failure.
    engine::setSoundSystem(nullptr);
    app.takeLog();
    EXPECT_FALSE(registry->loadSound("zap", "res/sounds/zap.ogg", 1, 1.0f, 1.0f, 0));
    EXPECT_FALSE(registry->loadSound("other", "res/sounds/other.ogg", 1, 1.0f, 1.0f, 0));
    EXPECT_EQ(app.takeLog(),
        (std::vector<std::string> { "Warning: sound file zap=res/sounds/zap.ogg missing or invalid\n",
            "Warning: sound file other=res/sounds/other.ogg missing or invalid\n" }));
    EXPECT_EQ(registry->findPool("zap"), nullptr);
    engine::setSoundSystem(&sound.system());
}

// As the game meets it: sounds packed in an archive, loaded with and without a sound device. Every failed
// load gives the one warning, whatever its cause.
TEST(SoundRegistryLog, AFailedLoadGivesOneWarningWhateverTheCause)
{
    test::TempDir dir;
    const std::vector<uint8_t> ogg = test::sineOgg(1, 22050, 0.2f);
    test::writeFile(dir.path("sounds.tva"),
        test::buildArchive({ { "res/sounds/zap.ogg", std::string(ogg.begin(), ogg.end()) },
                               { "res/sounds/bad.ogg", std::string(300, 'x') } })
            .bytes);
    test::FakeApp app;
    app.setBaseDirectory(dir.base());
    ASSERT_TRUE(app.addArchive("sounds.tva"));
    // The case without a device names an intact file, so the missing sound system is the sole
    // reason for its failure.
    const struct {
        const char* what;
        const char* file;
        bool device;
    } cases[] = {
        { "no sound device", "res/sounds/zap.ogg", false },
        { "a file the archive lacks", "res/sounds/none.ogg", true },
        { "a damaged file", "res/sounds/bad.ogg", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without emplace no sound system is created. The registry comes later in the scope and so
        // is destroyed before the system.
        std::optional<test::OfflineSound> sound;
        if (c.device)
            sound.emplace();
        engine::Ref<engine::SoundRegistry> registry { new engine::SoundRegistry };
        app.takeLog();
        EXPECT_FALSE(registry->loadSound("bang", c.file, 1, 1.0f, 1.0f, 0));
        const std::vector<std::string> log = app.takeLog();
        // The first count takes in warnings of any wording, the second the exact line; both being
        // 1 rules out an extra warning from a lower layer.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                      [](const std::string& line) { return line.rfind("Warning:", 0) == 0; }),
            1);
        EXPECT_EQ(std::count(log.begin(), log.end(),
                      std::string("Warning: sound file bang=") + c.file + " missing or invalid\n"),
            1);
        EXPECT_EQ(registry->findPool("bang"), nullptr);
    }
}

} // namespace
