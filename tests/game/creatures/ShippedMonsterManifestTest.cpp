// The monster manifest the game ships, read from the build's data tree as the game reads it: nothing is
// logged, every kind has a type, and each type gives its class what the class reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "MonsterClasses.h"
#include "engine/core/Ref.h"
#include "game/creatures/MonsterManifest.h"
#include "support/FakeApp.h"

namespace {

using game::MonsterManifest;
using game::MonsterParamSet;
using game::MonsterType;

// Each test gets a new fixture, so the manifest is loaded again and the log holds only what that
// load wrote.
class ShippedMonsterManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link leads to the running test binary, so the data is found beside its directory
        // whatever the working directory is.
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path tree = bin.parent_path() / "data" / "tree";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty manifest.
        ASSERT_TRUE(std::filesystem::exists(tree / MonsterManifest::kPath)) << "the data tree is built with the tests";
        app.setBaseDirectory(tree.string() + "/");
        app.setUseDiskFiles(true);
        ASSERT_TRUE(manifest->load(MonsterManifest::kPath, test::monsterClasses()));
    }

    test::FakeApp app;
    engine::Ref<MonsterManifest> manifest = new MonsterManifest;
};

TEST_F(ShippedMonsterManifestTest, ReadsWithoutALogLineAndHasEveryKind)
{
    // The log is first taken here, so it still covers the load done in SetUp.
    EXPECT_TRUE(app.takeLog().empty());
    std::set<std::string> classes;
    std::set<std::string> names;
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i) {
        const MonsterType* type = manifest->getType(i);
        classes.insert(type->getAiClass());
        // The insert reports false for a name already in the set, which is how a duplicate shows.
        EXPECT_TRUE(names.insert(type->getName()).second) << "two types named " << type->getName();
        EXPECT_FALSE(type->getEditorImage().empty()) << type->getName();
    }
    // Several types may share a class, since the set holds it once. A class in the table that no
    // type uses fails.
    for (const auto& [aiClass, use] : test::monsterClassTable())
        EXPECT_EQ(classes.count(aiClass), 1u) << "no type of " << aiClass;
}

TEST_F(ShippedMonsterManifestTest, ThePackedArchiveHoldsTheSameTypes)
{
    // A second app that is given the archive and, unlike the fixture's, is not told to use disk
    // files.
    test::FakeApp packed;
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    packed.setBaseDirectory(bin.string() + "/");
    ASSERT_TRUE(packed.addArchive((bin / "OttumDash.tva").string()));
    engine::Ref<MonsterManifest> fromArchive = new MonsterManifest;
    EXPECT_TRUE(fromArchive->load(MonsterManifest::kPath, test::monsterClasses()));
    EXPECT_TRUE(packed.logLines.empty());
    // Fatal, because the loop below uses one index for both manifests. Names are compared by
    // position, so the order of the types matters too.
    ASSERT_EQ(fromArchive->getTypeCount(), manifest->getTypeCount());
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i)
        EXPECT_EQ(fromArchive->getType(i)->getName(), manifest->getType(i)->getName());
}

TEST_F(ShippedMonsterManifestTest, EveryTypeGivesItsClassWhatItReads)
{
    for (int32_t i = 0; i < manifest->getTypeCount(); ++i) {
        const MonsterType* type = manifest->getType(i);
        const std::string& aiClass = type->getAiClass();
        SCOPED_TRACE(type->getName());
        for (int32_t s = 0; s < type->getMoveParamCount(); ++s) {
            EXPECT_TRUE(type->getMoveParams(s)->getAttributes().contains("rate")) << "moveParams " << s;
            EXPECT_TRUE(type->getMoveParams(s)->namesMover()) << "moveParams " << s;
        }
        // Types without move sets are exempt, so a BombShooterZoog, which must have none, needs no
        // flee rate.
        if (type->getMoveParamCount() > 0) {
            EXPECT_TRUE(type->getFleeParams().getAttributes().contains("rate"));
        }
        // The count is asserted before set 0 is read. These two classes need Slide in the first
        // set; later sets are free to differ.
        if (aiClass == "ShooterZoog" || aiClass == "TunnelZoog") {
            ASSERT_GE(type->getMoveParamCount(), 1);
            EXPECT_EQ(type->getMoveParams(0)->getMoveType(), game::MonsterMoveType::Slide);
        }
        if (aiClass == "GuardZoog") {
            EXPECT_EQ(type->getMoveParamCount(), 1);
        }
        // Only this class may carry class parameters, and it must have both of these. A type of
        // another class with even one fails in the else branch.
        if (aiClass == "BombShooterZoog") {
            EXPECT_EQ(type->getMoveParamCount(), 0);
            EXPECT_TRUE(type->getClassParams().contains("delayRange"));
            EXPECT_TRUE(type->getClassParams().contains("accuracy"));
        } else {
            EXPECT_TRUE(type->getClassParams().empty());
        }
    }
}

} // namespace
