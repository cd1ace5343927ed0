/*
 * Checks how MonsterManifest turns XML text into monster types, and what it drops, replaces or
 * logs on the way. A test writes its XML to a file through the fixture, loads it against the class
 * table from MonsterClasses.h, and then looks at the types, their parameter sets and the log. The
 * log is emptied when it is taken, so a test that counts lines takes it at the points where
 * counting should begin and end. Types are compared in file order, which the manifest keeps.
 */
#include "game/creatures/MonsterManifest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "MonsterClasses.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "game/world/WorldFiles.h"

namespace {

using engine::IntRange;
using engine::Ref;
using game::MonsterManifest;
using game::MonsterParamSet;
using game::MonsterType;

// Supplies the temporary files and the application log through its base, and adds loading from
// text. The result of load is kept apart from the manifest because a failed load can still leave
// types to look at.
class MonsterManifestTest : public test::WorldFilesTest {
protected:
    // Loads the text as a manifest file; the result of load lands in loaded.
    Ref<MonsterManifest> read(const std::string& text)
    {
        Ref<MonsterManifest> manifest = new MonsterManifest;
        loaded = manifest->load(writeFile("monsterManifest.xml", text), test::monsterClasses());
        return manifest;
    }

    static std::string wrap(const std::string& types) { return "<monsterManifest>\n" + types + "</monsterManifest>\n"; }

    std::vector<std::string> names(const MonsterManifest& manifest) const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < manifest.getTypeCount(); ++i)
            out.push_back(manifest.getType(i)->getName());
        return out;
    }

    bool loaded = false;
};

// One number gives a range of that number alone, and a pair may have spaces around its parts. Both
// ends are raised to 0 separately, so (-3, 4) becomes 0 to 4 while (-8, -1) becomes 0 to 0. A
// missing or unreadable value also gives 0 to 0, and none of these forms is logged.
TEST_F(MonsterManifestTest, MoveChangeFreqForms)
{
    struct Case {
        const char* attribute;
        IntRange expected;
    } cases[] = {
        { "", { 0, 0 } },
        { "moveChangeFreq=\"7\"", { 7, 7 } },
        { "moveChangeFreq=\"(2, 5)\"", { 2, 5 } },
        { "moveChangeFreq=\"( 4 ,9 )\"", { 4, 9 } },
        { "moveChangeFreq=\"(-3, 4)\"", { 0, 4 } },
        { "moveChangeFreq=\"-2\"", { 0, 0 } },
        { "moveChangeFreq=\"(-8, -1)\"", { 0, 0 } },
        { "moveChangeFreq=\"many\"", { 0, 0 } },
    };
    std::string types;
    // Each case becomes a type of its own, so its index in the manifest is its index in the table.
    // The Wander set is there because a SimpleZoog without a movement set would be skipped and
    // shift the indices.
    for (size_t i = 0; i < std::size(cases); ++i)
        types += "<monsterType name=\"t" + std::to_string(i) + "\" aiClass=\"SimpleZoog\" " + cases[i].attribute
            + "><moveParams type=\"Wander\"/></monsterType>\n";
    Ref<MonsterManifest> manifest = read(wrap(types));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(manifest->getTypeCount(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(manifest->getType(static_cast<int32_t>(i))->getMoveChangeFreq(), cases[i].expected)
            << cases[i].attribute;
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(MonsterManifestTest, TypeKeepsItsAttributesAndSetsWhole)
{
    Ref<MonsterManifest> manifest = read(wrap(
        "<monsterType aiClass=\"SimpleZoog\" name=\"Chaser\" editorImg=\"chaserMarker\" moveChangeFreq=\"(3,6)\">\n"
        "  <moveParams type=\"SimpleChase\" rate=\"0.4\" sightDist=\"6\" custom=\"kept\"/>\n"
        "  <moveParams type=\"Wander\" weight=\"2.5\" rate=\"0.5\"/>\n"
        "</monsterType>\n"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(manifest->getTypeCount(), 1);
    const MonsterType* type = manifest->getType(0);
    EXPECT_EQ(type->getName(), "Chaser");
    EXPECT_EQ(type->getAiClass(), "SimpleZoog");
    EXPECT_EQ(type->getEditorImage(), "chaserMarker");
    ASSERT_EQ(type->getMoveParamCount(), 2);
    const MonsterParamSet* first = type->getMoveParams(0);
    EXPECT_FLOAT_EQ(first->getWeight(), 1.0f);
    // The four are type, rate, sightDist and custom: an attribute the manifest does not know is
    // kept as text for whoever reads the set.
    EXPECT_EQ(first->getAttributes().size(), 4u);
    EXPECT_EQ(first->getAttributes().getString("type", ""), "SimpleChase");
    EXPECT_EQ(first->getAttributes().getString("custom", ""), "kept");
    EXPECT_FLOAT_EQ(type->getMoveParams(1)->getWeight(), 2.5f);
    // The weight is read into its own field and also stays among the attributes.
    EXPECT_EQ(type->getMoveParams(1)->getAttributes().getString("weight", ""), "2.5");
    // An index outside the sets gives null, while getType throws for an index outside the types.
    EXPECT_EQ(type->getMoveParams(2), nullptr);
    EXPECT_EQ(type->getMoveParams(-1), nullptr);
    // A type without fleeParams or classParams still has both, empty, with the flee weight at its
    // default of 1, so callers need no null check.
    EXPECT_TRUE(type->getFleeParams().getAttributes().empty());
    EXPECT_FLOAT_EQ(type->getFleeParams().getWeight(), 1.0f);
    EXPECT_TRUE(type->getClassParams().empty());
}

TEST_F(MonsterManifestTest, LastFleeAndClassParamsWinWhole)
{
    Ref<MonsterManifest> manifest = read(wrap("<monsterType name=\"Bomber\" aiClass=\"BombShooterZoog\">\n"
                                              "  <fleeParams rate=\"0.3\" sightDist=\"4\" weight=\"3\"/>\n"
                                              "  <classParams delayRange=\"(1,2)\" accuracy=\"0.5\"/>\n"
                                              "  <fleeParams rate=\"0.6\"/>\n"
                                              "  <classParams accuracy=\"0.8\"/>\n"
                                              "</monsterType>\n"));
    ASSERT_EQ(manifest->getTypeCount(), 1);
    const MonsterType* type = manifest->getType(0);
    const engine::AttributeSet& flee = type->getFleeParams().getAttributes();
    // A later element replaces the earlier one instead of being merged into it: sightDist is gone,
    // and the weight of 3 has gone back to 1 because the second fleeParams names none.
    EXPECT_EQ(flee.size(), 1u);
    EXPECT_FLOAT_EQ(flee.getFloat("rate", 0.0f), 0.6f);
    EXPECT_FLOAT_EQ(type->getFleeParams().getWeight(), 1.0f);
    EXPECT_EQ(type->getClassParams().size(), 1u);
    EXPECT_FALSE(type->getClassParams().contains("delayRange"));
    EXPECT_FLOAT_EQ(type->getClassParams().getFloat("accuracy", 0.0f), 0.8f);
}

TEST_F(MonsterManifestTest, StrayAndNestedElementsAreIgnored)
{
    // What counts is where an element stands. Sets are taken as direct children of their type, so
    // those inside comment, or inside another set, are passed over, and so is a type within a
    // type. A type inside group is still found, because group is not itself a type.
    Ref<MonsterManifest> manifest = read(wrap(
        "<note><moveParams type=\"Slide\"/></note>\n"
        "<monsterType name=\"outer\" aiClass=\"SimpleZoog\">\n"
        "  <comment><moveParams type=\"Slide\"/><fleeParams rate=\"9\"/></comment>\n"
        "  <moveParams type=\"Wander\"><moveParams type=\"MedChase\"/></moveParams>\n"
        "  <monsterType name=\"inner\" aiClass=\"SimpleZoog\"><moveParams type=\"Slide\"/></monsterType>\n"
        "  <moveParams type=\"SimpleChase\"/>\n"
        "  <classParams><classParams ignored=\"1\"/></classParams>\n"
        "</monsterType>\n"
        "<group><monsterType name=\"grouped\" aiClass=\"FireZoog\"><moveParams type=\"Wander\"/></monsterType></group>\n"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(names(*manifest), (std::vector<std::string> { "outer", "grouped" }));
    const MonsterType* outer = manifest->getType(0);
    // Wander and SimpleChase remain: the MedChase nested in the first set and the Slide sets in
    // note, comment and inner have added nothing.
    ASSERT_EQ(outer->getMoveParamCount(), 2);
    EXPECT_EQ(outer->getMoveParams(0)->getMoveType(), "Wander");
    EXPECT_EQ(outer->getMoveParams(1)->getMoveType(), "SimpleChase");
    EXPECT_TRUE(outer->getFleeParams().getAttributes().empty());
    EXPECT_TRUE(outer->getClassParams().empty());
    EXPECT_TRUE(app.takeLog().empty());
}

TEST_F(MonsterManifestTest, BrokenFileKeepsTheTypesReadBeforeTheError)
{
    Ref<MonsterManifest> manifest = read(wrap("<monsterType name=\"old\" aiClass=\"SimpleZoog\">"
                                              "<moveParams type=\"Wander\"/></monsterType>"));
    ASSERT_TRUE(loaded);
    // Holds a type of the first load across the later ones, to show that replacing the manifest's
    // list does not destroy a type someone still refers to.
    const Ref<MonsterType> held = manifest->getType(0);
    app.takeLog();

    // Loading into the same manifest drops the types it had, so "old" is gone even though this
    // file breaks off. The error lies inside the second type, after the first has been closed.
    loaded = manifest->load(writeFile("broken.xml",
                                "<monsterManifest>\n"
                                "<monsterType name=\"first\" aiClass=\"SimpleZoog\"><moveParams type=\"Wander\"/>"
                                "</monsterType>\n"
                                "<monsterType name=\"second\" aiClass=\"SimpleZoog\"><moveParams type=<</monsterType>\n"),
        test::monsterClasses());
    EXPECT_FALSE(loaded);
    // "second" was cut off before its first set: checked like any other type, it is skipped.
    EXPECT_EQ(names(*manifest), (std::vector<std::string> { "first" }));
    const std::vector<std::string> brokenLog = app.takeLog();
    // One line reports the broken file, the other the type skipped for having no set.
    ASSERT_EQ(brokenLog.size(), 2u);
    EXPECT_NE(brokenLog[0].find("broken.xml"), std::string::npos) << brokenLog[0];
    EXPECT_NE(brokenLog[1].find("\"second\""), std::string::npos) << brokenLog[1];
    EXPECT_EQ(held->getName(), "old");

    EXPECT_FALSE(manifest->load(pathOf("missing.xml"), test::monsterClasses()));
    // A file that cannot be opened leaves the manifest empty as well: "first" from the previous
    // load is not kept.
    EXPECT_EQ(manifest->getTypeCount(), 0);
    const std::vector<std::string> log = app.takeLog();
    // The file system reports the open failure itself with an exception that says nothing; the manifest's
    // own line comes last and names the file.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "MonsterManifest::load: " + pathOf("missing.xml") + ": cannot be opened\n");
}

TEST_F(MonsterManifestTest, FindTypeIsExact)
{
    // Two types share a name and the third has none. The lookup gives the first of equal names, so
    // marker "a" is expected and not "b", and an empty name finds the type without one.
    Ref<MonsterManifest> manifest = read(wrap(
        "<monsterType name=\"SimpleZoog\" aiClass=\"SimpleZoog\" editorImg=\"a\"><moveParams type=\"Wander\"/></monsterType>\n"
        "<monsterType name=\"SimpleZoog\" aiClass=\"SimpleZoog\" editorImg=\"b\"><moveParams type=\"Wander\"/></monsterType>\n"
        "<monsterType aiClass=\"BombShooterZoog\" editorImg=\"c\"/>\n"));
    ASSERT_EQ(manifest->getTypeCount(), 3);
    struct Case {
        const char* name;
        // Null marks a name that must not be found: the case, a missing or an extra letter and a
        // trailing space all count.
        const char* editorImage;
    } cases[] = {
        { "SimpleZoog", "a" },
        { "simplezoog", nullptr },
        { "SimpleZoo", nullptr },
        { "SimpleZoogs", nullptr },
        { "SimpleZoog ", nullptr },
        { "", "c" },
    };
    for (const Case& c : cases) {
        const MonsterType* type = manifest->findType(c.name);
        if (!c.editorImage) {
            EXPECT_EQ(type, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->getEditorImage(), c.editorImage) << c.name;
    }
    EXPECT_THROW(manifest->getType(3), std::out_of_range);
    EXPECT_THROW(manifest->getType(-1), std::out_of_range);
    // An empty name is no special case: in a manifest without types it finds nothing.
    EXPECT_EQ(Ref<MonsterManifest>(new MonsterManifest)->findType(""), nullptr);
}

TEST_F(MonsterManifestTest, SeededPicksFollowTheWeights)
{
    Ref<MonsterManifest> manifest = read(wrap("<monsterType name=\"w\" aiClass=\"SimpleZoog\">\n"
                                              "  <moveParams type=\"Wander\" weight=\"1\"/>\n"
                                              "  <moveParams type=\"SimpleChase\" weight=\"2\"/>\n"
                                              "  <moveParams type=\"MedChase\" weight=\"1\"/>\n"
                                              "</monsterType>\n"
                                              "<monsterType name=\"zero\" aiClass=\"SimpleZoog\">\n"
                                              "  <moveParams type=\"Wander\" weight=\"0\"/>\n"
                                              "  <moveParams type=\"Slide\" weight=\"0\"/>\n"
                                              "</monsterType>\n"
                                              "<monsterType name=\"none\" aiClass=\"BombShooterZoog\"/>\n"));
    ASSERT_EQ(manifest->getTypeCount(), 3);
    const MonsterType* weighted = manifest->getType(0);
    // A fixed seed makes the draws the same on every run, so the tolerances below cannot fail by
    // chance from one run to the next.
    engine::seedRandom(20261215);
    constexpr int32_t kDraws = 8000;
    int32_t counts[3] = {};
    for (int32_t i = 0; i < kDraws; ++i) {
        const MonsterParamSet* picked = weighted->pickMoveParams();
        // Sets are compared by address, so a pick must be one of the type's own sets and not a
        // copy. If one were not, the three counts would add up to less than kDraws.
        for (int32_t s = 0; s < 3; ++s)
            counts[s] += picked == weighted->getMoveParams(s) ? 1 : 0;
    }
    EXPECT_EQ(counts[0] + counts[1] + counts[2], kDraws);
    // The weights 1, 2 and 1 add up to 4, so 8000 draws should give about 2000, 4000 and 2000. The
    // tolerance of 200 is more than four standard deviations, which are about 39 and 45 here.
    EXPECT_NEAR(counts[0], kDraws / 4, kDraws / 40);
    EXPECT_NEAR(counts[1], kDraws / 2, kDraws / 40);
    EXPECT_NEAR(counts[2], kDraws / 4, kDraws / 40);

    const MonsterType* zero = manifest->getType(1);
    // With all weights at zero there is nothing to draw by, and the first set is the answer every
    // time.
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(zero->pickMoveParams(), zero->getMoveParams(0));
    // A BombShooterZoog may have no sets, so callers have to expect null from a pick.
    EXPECT_EQ(manifest->getType(2)->pickMoveParams(), nullptr);
    // The generator is shared by the whole program, so the default seed is put back for the tests
    // that run after this one.
    engine::seedRandom(engine::kDefaultRandomSeed);
}

TEST_F(MonsterManifestTest, TypesTheirClassCannotPlayAreSkippedWithOneLineEach)
{
    // What a type needs depends on its class in the table. Movers wants at least one set, and
    // every set must name a known mover, spelled exactly; one bad set, even the second, costs the
    // whole type. FirstSet wants a set but no mover name in it, so a lone rate will do for
    // GuardZoog. None asks for nothing and does not look at sets that are there.
    struct Case {
        const char* name;
        // Continues the opening tag after the name, so it has to supply the closing bracket
        // itself; noClass therefore starts with it.
        const char* body;
        bool kept;
    } cases[] = {
        { "unknownClass", "aiClass=\"Blob\"><moveParams type=\"Wander\"/>", false },
        { "wrongCase", "aiClass=\"simpleZoog\"><moveParams type=\"Wander\"/>", false },
        { "noClass", "><moveParams type=\"Wander\"/>", false },
        { "noSets", "aiClass=\"SimpleZoog\"><fleeParams rate=\"0.5\"/>", false },
        { "lowerCaseMover", "aiClass=\"SimpleZoog\"><moveParams type=\"wander\"/>", false },
        { "secondSetUntyped", "aiClass=\"TunnelZoog\"><moveParams type=\"Slide\"/><moveParams rate=\"1\"/>", false },
        { "guardWithoutSet", "aiClass=\"GuardZoog\">", false },
        { "guardRateOnly", "aiClass=\"GuardZoog\"><moveParams rate=\"0.3\"/>", true },
        { "bomberWithoutSets", "aiClass=\"BombShooterZoog\">", true },
        { "bomberAnySet", "aiClass=\"BombShooterZoog\"><moveParams type=\"Hop\"/>", true },
        { "plain", "aiClass=\"SimpleZoog\"><moveParams type=\"Slide\"/><moveParams type=\"MedChase\"/>", true },
    };
    std::string types;
    for (const Case& c : cases)
        types += std::string("<monsterType name=\"") + c.name + "\" " + c.body + "</monsterType>\n";
    Ref<MonsterManifest> manifest = read(wrap(types));
    // Skipping types does not make the load fail: false is for files that cannot be read through.
    EXPECT_TRUE(loaded);

    std::vector<std::string> kept;
    std::vector<std::string> skipped;
    // Both lists keep the file's order, which lets the names be compared directly and log line i
    // be matched with skipped name i. Here that makes four kept and seven skipped.
    for (const Case& c : cases)
        (c.kept ? kept : skipped).push_back(c.name);
    EXPECT_EQ(names(*manifest), kept);
    const std::vector<std::string> log = app.takeLog();
    ASSERT_EQ(log.size(), skipped.size());
    for (size_t i = 0; i < skipped.size(); ++i)
        EXPECT_NE(log[i].find("\"" + skipped[i] + "\""), std::string::npos) << log[i];
    for (const std::string& name : skipped)
        EXPECT_EQ(manifest->findType(name), nullptr) << name;
}

TEST_F(MonsterManifestTest, NumbersNoReaderCouldUseReadAsTheirDefault)
{
    // Infinite values, NaN and numbers too large for a float, such as 1e60, lose their key, and a
    // range with one such end is dropped whole. A negative accuracy is treated differently: it is
    // stored as 0.
    struct Case {
        const char* element;
        const char* attribute;
        const char* key;
        // Null when the key is dropped, so that its reader takes its own default.
        const char* stored;
        // Checked for moveParams alone; in the other rows it is a filler.
        float weight;
    } cases[] = {
        { "moveParams", "weight=\"inf\"", "weight", nullptr, 1.0f },
        { "moveParams", "weight=\"nan\"", "weight", nullptr, 1.0f },
        { "moveParams", "weight=\"1e60\"", "weight", nullptr, 1.0f },
        { "moveParams", "weight=\"0.5\"", "weight", "0.5", 0.5f },
        { "moveParams", "rate=\"NaN\"", "rate", nullptr, 1.0f },
        { "moveParams", "delayPerCell=\"-inf\"", "delayPerCell", nullptr, 1.0f },
        { "moveParams", "chaseHeroChance=\"infinity\"", "chaseHeroChance", nullptr, 1.0f },
        { "moveParams", "rate=\"0.25\"", "rate", "0.25", 1.0f },
        { "fleeParams", "rate=\"inf\"", "rate", nullptr, 1.0f },
        { "fleeParams", "wanderTurnChance=\"nan\"", "wanderTurnChance", nullptr, 1.0f },
        { "classParams", "accuracy=\"-0.5\"", "accuracy", "0", 1.0f },
        { "classParams", "accuracy=\"nan\"", "accuracy", nullptr, 1.0f },
        { "classParams", "accuracy=\"0.55\"", "accuracy", "0.55", 1.0f },
        { "classParams", "delayRange=\"(1, inf)\"", "delayRange", nullptr, 1.0f },
        { "classParams", "delayRange=\"(1, 2)\"", "delayRange", "(1, 2)", 1.0f },
    };
    for (const Case& c : cases) {
        // The plain Wander set comes first so that the type is valid whatever the tested element
        // is, which is why a tested moveParams is found at index 1. The type attribute is added to
        // every element: a moveParams needs it, and it shows below that dropping one key leaves
        // its neighbours alone.
        Ref<MonsterManifest> manifest = read(wrap(std::string("<monsterType name=\"t\" aiClass=\"SimpleZoog\">")
            + "<moveParams type=\"Wander\"/><" + c.element + " " + c.attribute + " type=\"Wander\"/></monsterType>"));
        ASSERT_EQ(manifest->getTypeCount(), 1) << c.attribute;
        const MonsterType* type = manifest->getType(0);
        const std::string element = c.element;
        // The three elements keep their attributes in different places, so this picks the set that
        // the case has written to.
        const engine::AttributeSet& attributes = element == "moveParams" ? type->getMoveParams(1)->getAttributes()
            : element == "fleeParams"                                    ? type->getFleeParams().getAttributes()
                                                                         : type->getClassParams();
        if (c.stored) {
            EXPECT_EQ(attributes.getString(c.key, ""), c.stored) << c.attribute;
        } else {
            EXPECT_FALSE(attributes.contains(c.key)) << c.attribute;
        }
        EXPECT_EQ(attributes.getString("type", ""), "Wander") << c.attribute;
        if (element == "moveParams") {
            EXPECT_FLOAT_EQ(type->getMoveParams(1)->getWeight(), c.weight) << c.attribute;
        }
    }
}

TEST_F(MonsterManifestTest, HostileRatesAreDroppedWithOneLinePerKind)
{
    // Dropped numbers are gathered over the whole file into one line per kind, with their count
    // and the first one found. In the first case the 4 are the rates nan, -2 and -0.5 and the flee
    // weight of -1.
    struct Case {
        const char* what;
        const char* sets;
        const char* line;
        float rate;
    } cases[] = {
        { "NaN and negative rates",
            R"(<moveParams type="Wander" rate="nan"/><moveParams type="Wander" rate="-2"/>)"
            R"(<fleeParams rate="-0.5" weight="-1"/>)",
            "number that is negative or no number dropped; the default is used (4, first: t moveParams rate=\"nan\")",
            0.001f },
        { "a class parameter that is no number", R"(<moveParams type="Wander" rate="0.4"/><classParams accuracy="inf"/>)",
            "number that is no number dropped; the default is used (1, first: t classParams accuracy=\"inf\")", 0.4f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases have logged, so that the count below belongs to this load.
        app.takeLog();
        Ref<MonsterManifest> manifest
            = read(wrap(std::string("<monsterType name=\"t\" aiClass=\"SimpleZoog\">") + c.sets + "</monsterType>"));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(manifest->getTypeCount(), 1);
        const std::vector<std::string> log = app.takeLog();
        // Asserted before log[0] is read; on failure the whole log is printed.
        ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
        EXPECT_EQ(log[0], "MonsterManifest " + pathOf("monsterManifest.xml") + ": " + c.line + "\n");
        const MonsterType* type = manifest->getType(0);
        // The fallback 0.001 appears in no input, so reading it back proves that the key is absent
        // and not stored as 0. In the second case the valid rate of 0.4 must come through
        // unchanged beside the dropped accuracy.
        for (int32_t i = 0; i < type->getMoveParamCount(); ++i)
            EXPECT_FLOAT_EQ(type->getMoveParams(i)->getAttributes().getFloat("rate", 0.001f), c.rate);
        EXPECT_FALSE(type->getFleeParams().getAttributes().contains("rate"));
        EXPECT_FALSE(type->getFleeParams().getAttributes().contains("weight"));
    }
}

} // namespace
