// The monster spawner of level files (the level start that makes each spawner's monster is the play's).

#include "game/world/MonsterSpawner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "engine/io/XmlWriter.h"
#include "game/creatures/MonsterManifest.h"
#include "support/PlayEventsRecorder.h"

namespace {

using engine::Ref;
using game::MonsterSpawner;
using game::MonsterType;

// A cell's mark stands at text column 2x + 1 and text row 2y + 1, so B, at column 9 of row 1, is
// cell (4, 0).
const std::vector<std::string> kRoom = {
    "+-+-+-+-+-+",
    "|A . . . B|",
    "+ + + + + +",
    "|. . . . .|",
    "+ + + + + +",
    "|. . H . .|",
    "+-+-+-+-+-+",
};

// Builds a monster type in memory, with one set of movement parameters, so the tests need no
// manifest file.
Ref<MonsterType> typeOf(const std::string& name, const std::string& aiClass)
{
    Ref<MonsterType> type = new MonsterType;
    type->setName(name);
    type->setAiClass(aiClass);
    engine::AttributeSet wander;
    wander.setString("type", "Wander");
    wander.setString("rate", "0.5");
    type->addMoveParams(new game::MonsterParamSet(wander));
    return type;
}

// Spawners read into a room level.
class SpawnerLevel : public test::WorldFilesTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the level is given its manifest.
        WorldFilesTest::SetUp();
        manifest->addType(typeOf("Plain", "SimpleZoog").get());
        manifest->addType(typeOf("Hot", "FireZoog").get());
        level().setMonsterManifest(manifest.get());
    }

    // Supplied by the derived fixture, whose room does not exist yet while this base is being
    // constructed. It is therefore first called from SetUp.
    virtual game::Level& level() = 0;

    MonsterSpawner* read(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        engine::AttributeSet attributes;
        for (const auto& [name, value] : pairs)
            attributes.setString(name, value);
        // The count tells a skipped element from a read one; without it, back() could return an
        // object left by an earlier read. The returned pointer is borrowed from the level's list.
        const size_t before = level().getObjects().size();
        MonsterSpawner::readElement(level(), attributes);
        if (level().getObjects().size() == before)
            return nullptr;
        return dynamic_cast<MonsterSpawner*>(level().getObjects().back().get());
    }

    Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
};

class MonsterSpawnerTest : public SpawnerLevel {
protected:
    game::Level& level() override { return *room; }

    Ref<test::RoomLevel> room = new test::RoomLevel(kRoom);
};

TEST_F(MonsterSpawnerTest, ReadsItsTypeCellAndParametersAndWritesThemBack)
{
    MonsterSpawner* spawner = read({ { "cellLoc", "4,0" }, { "type", "Hot" }, { "spawnParams", "N2 p1.5" } });
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->getMonsterType(), manifest->findType("Hot"));
    EXPECT_EQ(spawner->getAiClass(), "FireZoog");
    EXPECT_EQ(spawner->getCell(), room->cellOf('B'));
    EXPECT_EQ(spawner->getSpawnParams(), "N2 p1.5");
    EXPECT_EQ(spawner->getShape(), nullptr) << "spawners never collide";
    EXPECT_EQ(spawner->getParams()->getString("spawnParams", "?"), "N2 p1.5");
    engine::AttributeSet edited;
    // readXml changes only what the set contains: first the text becomes E1, then an empty set
    // leaves it alone.
    edited.setString("spawnParams", "E1");
    spawner->readXml(edited);
    spawner->readXml(engine::AttributeSet());
    EXPECT_EQ(spawner->getSpawnParams(), "E1") << "a set without the key keeps the text";
    {
        // The inner block destroys the writer before the file is read back.
        engine::XmlWriter writer(pathOf("spawner.xml"));
        spawner->writeXml(writer);
    }
    const std::string written = readFile("spawner.xml");
    const size_t cell = written.find("cellLoc=\"4,0\"");
    const size_t type = written.find("type=\"Hot\"");
    const size_t params = written.find("spawnParams=\"E1\"");
    EXPECT_NE(written.find("<monsterSpawner"), std::string::npos) << written;
    // Only this position needs its own check. npos is the largest size_t, so an absent cellLoc or
    // type fails one of the comparisons below, but absent parameters would pass them.
    ASSERT_NE(params, std::string::npos) << written;
    EXPECT_LT(cell, type) << written;
    EXPECT_LT(type, params) << written;
}

TEST_F(MonsterSpawnerTest, UnknownTypesAreLoggedAndSkipped)
{
    // The name "plain" shows that types are matched with their exact capitals.
    for (const char* name : { "NoSuchType", "plain", "" }) {
        SCOPED_TRACE(name);
        // Empties the log, so a message from the previous name cannot satisfy the check.
        app.takeLog();
        EXPECT_EQ(read({ { "cellLoc", "1,1" }, { "type", name } }), nullptr);
        EXPECT_TRUE(app.logContains(std::string("SKIPPING UNKNOWN MONSTER TYPE: ") + name));
    }
    // The type name is one the manifest knows, so the null result comes from the level having no
    // manifest.
    level().setMonsterManifest(nullptr);
    EXPECT_EQ(read({ { "type", "Plain" } }), nullptr) << "a level without a manifest knows no type";
}

} // namespace
