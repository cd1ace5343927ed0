/*
 * Checks how score tables travel between a HighScoreList and the registry, and which service
 * addresses the store accepts. Stored tables are either written by hand with storeTable(), so that
 * their values can contradict each other, or written by saveTable() and read back into a second
 * list. A table is a count plus values named by a three-digit index, and loading trusts the count
 * for how many rows to read but works out order and ranks from the points. The local table tests
 * open the store in SetUp(), while the address tests open it themselves after writing the setting,
 * which is read at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScoreTestSupport.h"
#include "game/app/scores/HighScoreList.h"
#include "support/CaseName.h"

using game::HighScoreEntry;
using game::HighScoreList;
using game::HighScoreStore;
using game::ListState;

namespace {

// Starts each test with an open store and no service address set, so the default address applies.
class LocalTables : public test::ScoreStoreTest {
protected:
    void SetUp() override
    {
        test::ScoreStoreTest::SetUp();
        ASSERT_TRUE(openStore());
    }

    // Writes a stored table by hand: entry i as "%03d" values.
    void storeTable(const std::string& name, int32_t count, const std::vector<int32_t>& points)
    {
        // The count is given apart from the points so that a case can claim more or fewer rows
        // than exist. It is stored as an integer, the row values as text.
        engine::Ref<engine::RegistryKey> key = tableKey(name);
        key->setInt("count", count);
        for (size_t i = 0; i < points.size(); ++i) {
            // Room enough: a 64-bit index has at most 20 digits, plus the closing zero.
            char prefix[24];
            std::snprintf(prefix, sizeof prefix, "%03zu", i);
            key->setString(std::string(prefix) + "player", "p" + std::to_string(i));
            key->setString(std::string(prefix) + "points", std::to_string(points[i]));
            key->setString(std::string(prefix) + "level", std::to_string(i));
            // Every row claims rank 1, so a load that used the stored ranks would fail the rank
            // checks.
            key->setString(std::string(prefix) + "rank", "1");
        }
    }

    // Returns the points in list order, which lets one comparison cover both the selection and the
    // sorting.
    std::vector<int32_t> pointsOf(const HighScoreList& list)
    {
        std::vector<int32_t> out;
        for (const auto& item : list)
            out.push_back(item->getSortValue());
        return out;
    }
};

// Loading a table that was never stored succeeds with no rows and creates its key on the way, and
// only that one.
TEST_F(LocalTables, FirstStartCreatesAnEmptyReadyTable)
{
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->getState(), ListState::Ready);
    std::vector<std::string> names;
    engine::Ref<engine::RegistryKey> boards(app.openRegistryKey(engine::RegistryRoot::CurrentUser,
                                                                "Vantaro\\OttumDash!\\scoreboards"));
    boards->listSubkeys(names);
    EXPECT_EQ(names, std::vector<std::string>{"storyModeScores"});
}

// Entries go in with rising points and are stored in rank order, so the last one added, with 80
// points, has index 000 and the first one index 007. The stored rank is the index plus one:
// "003rank" holds 4.
TEST_F(LocalTables, RoundTripKeepsRowsAndNamesValuesByIndex)
{
    engine::Ref<HighScoreList> list(new HighScoreList("retroModeScores", 25));
    for (int32_t i = 1; i <= 8; ++i)
        list->addEntry(new HighScoreEntry("name " + std::to_string(i) + " & co", i * 10, i));
    ASSERT_TRUE(HighScoreStore::instance()->saveTable(*list));
    engine::Ref<engine::RegistryKey> key = tableKey("retroModeScores");
    EXPECT_EQ(key->getInt("count", -1), 8);
    EXPECT_EQ(key->getString("007player", ""), "name 1 & co");
    EXPECT_EQ(key->getString("000points", ""), "80");
    EXPECT_EQ(key->getString("003rank", ""), "4");

    engine::Ref<HighScoreList> read(new HighScoreList("retroModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*read));
    ASSERT_EQ(read->getCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        auto* a = dynamic_cast<HighScoreEntry*>(list->getEntry(i));
        auto* b = dynamic_cast<HighScoreEntry*>(read->getEntry(i));
        EXPECT_EQ(b->getName(), a->getName());
        EXPECT_EQ(b->getPoints(), a->getPoints());
        EXPECT_EQ(b->getLevel(), a->getLevel());
        EXPECT_EQ(b->getRank(), i + 1);
    }
    // A loaded list has no highlight, whatever the saved one had.
    EXPECT_EQ(read->getHighlight(), -1);
}

// What is stored, with its claimed count, and the points the loaded list should hold in order.
struct StoredCase {
    const char* name;
    int32_t count;
    std::vector<int32_t> points;
    std::vector<int32_t> expected;
};

class StoredTables : public LocalTables, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTables, LoadRanksByPointsWithinCapacity)
{
    storeTable("storyModeScores", GetParam().count, GetParam().points);
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    EXPECT_EQ(pointsOf(*list), GetParam().expected);
    // Ranks run 1, 2, 3 and on without gaps, even where points are equal.
    int32_t rank = 0;
    for (const auto& item : *list)
        EXPECT_EQ(item->getRank(), ++rank);
}

// Counts from 1 up to n, which as stored points puts the best score last.
std::vector<int32_t> upTo(int32_t n)
{
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i)
        out.push_back(i);
    return out;
}

// Gives n falling values: top 30 with 25 values ends at 6.
std::vector<int32_t> downFrom(int32_t top, int32_t n)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(top - i);
    return out;
}

// Thirty rows hold 1 to 30 and the list takes 25, so 30 down to 6 remain; the best stand last, so
// stopping after the first 25 rows would lose them. A count of 2 hides the third stored row. A
// count of 5 over two stored rows yields three more entries with 0 points, and a negative count
// reads as an empty table.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredTables,
    ::testing::Values(StoredCase{"thirtyKeepsTheBest25", 30, upTo(30), downFrom(30, 25)},
                      StoredCase{"ranksDisagreeWithPoints", 4, {5, 50, 20, 50}, {50, 50, 20, 5}},
                      StoredCase{"countBelowStoredRows", 2, {5, 50, 20}, {50, 5}},
                      StoredCase{"staleIndicesPastCountAreMissing", 5, {9, 8}, {9, 8, 0, 0, 0}},
                      StoredCase{"negativeCount", -4, {9, 8}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The names p0, p1 and p2 show the order, since the points cannot: an entry with equal points goes
// behind those already there.
TEST_F(LocalTables, EqualPointsKeepTheOrderRead)
{
    storeTable("storyModeScores", 3, {7, 7, 7});
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    ASSERT_EQ(list->getCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<HighScoreEntry*>(list->getEntry(i))->getName(), "p" + std::to_string(i));
}

// A value of the wrong registry type is taken as missing and does not fail the load: the count
// becomes 0, the points 0 and the name empty. The level is text, as the store writes it, and so
// reads as 4.
TEST_F(LocalTables, MistypedValuesReadAsDefaults)
{
    engine::Ref<engine::RegistryKey> key = tableKey("storyModeScores");
    key->setString("count", "3");
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    EXPECT_TRUE(list->isEmpty()) << "a text count is no count";

    key->setInt("count", 1);
    key->setInt("000points", 500);
    key->setInt("000player", 3);
    key->setString("000level", "4");
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    ASSERT_EQ(list->getCount(), 1);
    auto* entry = dynamic_cast<HighScoreEntry*>(list->getEntry(0));
    EXPECT_EQ(entry->getPoints(), 0);
    EXPECT_EQ(entry->getName(), "");
    EXPECT_EQ(entry->getLevel(), 4);
}

// No rows are stored, so each one read counts as 0 points and the list fills to its capacity of
// 25. The cap on rows keeps a count of two billion from holding up the load.
TEST_F(LocalTables, TamperedHugeCountReadsAtMostAThousandAndSaysSo)
{
    tableKey("storyModeScores")->setInt("count", 2000000000);
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*list));
    EXPECT_EQ(list->getCount(), 25);
    EXPECT_TRUE(app.logContains("only the first 1000 are read"));
}

// Saving 20 rows over 25 lowers the count but does not delete the old values, so "024points" still
// holds 25. Only the count keeps those leftovers out of the next load, whose last row is the
// lowest new score, 1001.
TEST_F(LocalTables, SavingFewerRowsLeavesStaleValuesThatLoadingSkips)
{
    storeTable("storyModeScores", 25, upTo(25));
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    for (int32_t i = 1; i <= 20; ++i)
        list->addEntry(new HighScoreEntry("n", 1000 + i, 1));
    ASSERT_TRUE(HighScoreStore::instance()->saveTable(*list));
    engine::Ref<engine::RegistryKey> key = tableKey("storyModeScores");
    EXPECT_EQ(key->getInt("count", -1), 20);
    EXPECT_EQ(key->getString("024points", ""), "25");
    engine::Ref<HighScoreList> read(new HighScoreList("storyModeScores", 25));
    ASSERT_TRUE(HighScoreStore::instance()->loadTable(*read));
    EXPECT_EQ(read->getCount(), 20);
    EXPECT_EQ(read->getEntry(19)->getSortValue(), 1001);
}

// The first close() answers true and a second one false. With no open store, loading and saving
// fail before they touch the list, which keeps its entry and the state Created.
TEST_F(LocalTables, ClosedStoreLeavesTheListAndAnswersFalse)
{
    EXPECT_TRUE(HighScoreStore::instance()->close());
    EXPECT_FALSE(HighScoreStore::instance()->close());
    engine::Ref<HighScoreList> list(new HighScoreList("storyModeScores", 25));
    list->addEntry(new HighScoreEntry("kept", 5, 1));
    EXPECT_FALSE(HighScoreStore::instance()->loadTable(*list));
    EXPECT_FALSE(HighScoreStore::instance()->saveTable(*list));
    EXPECT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getState(), ListState::Created);
}

// A text for the address setting and whether the store should take it.
struct AddressCase {
    const char* setting;
    bool usable;
};

// Derives from the plain store fixture rather than LocalTables, because the setting has to be in
// place before the store is opened.
class ServiceAddress : public test::ScoreStoreTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ServiceAddress, OnlyAnHttpAddressEndingInASlashIsUsed)
{
    settingsKey()->setString("ScoreServiceURL", GetParam().setting);
    // An unusable address does not stop the store from opening; it only leaves the online tables
    // off and says so in the log.
    ASSERT_TRUE(openStore());
    // A usable address is kept letter for letter, including an upper case scheme.
    EXPECT_EQ(HighScoreStore::instance()->getServiceUrl(), GetParam().usable ? GetParam().setting : "");
    EXPECT_EQ(app.logContains("online tables are off"), !GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceAddress,
                         ::testing::Values(AddressCase{"http://127.0.0.1:8642/", true},
                                           AddressCase{"HTTPS://scores.example/ottum/", true},
                                           AddressCase{"http://127.0.0.1:8642", false},
                                           AddressCase{"ftp://host/", false}, AddressCase{"file:///etc/", false},
                                           AddressCase{"", false}, AddressCase{"http://host/?x=/", false},
                                           AddressCase{"http://host\r\nX: y/", false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) {
        // Addresses contain characters that test names may not have, so the text is converted; the
        // index in front keeps the names distinct.
        return "Address" + std::to_string(info.index) + "_" + test::caseName(info.param.setting);
    });

// In the submit address the name is encoded byte by byte: the space becomes %20, the ampersand %26
// and the single byte E9 becomes %E9. The points appear in plain form as s, next to the token in
// score.
TEST_F(LocalTables, WithoutTheSettingTheOwnServiceIsUsed)
{
    EXPECT_EQ(HighScoreStore::instance()->getServiceUrl(), "http://127.0.0.1:8642/");
    EXPECT_EQ(HighScoreStore::instance()->fetchUrl("S"), "http://127.0.0.1:8642/globalhs.jsp?game=WZLD&mode=S");
    EXPECT_EQ(HighScoreStore::instance()->submitUrl("R", "A b&c\xe9", "042x1x2", 750),
              "http://127.0.0.1:8642/addglobalhs.jsp?game=WZLD&mode=R&name=A%20b%26c%E9&score=042x1x2&s=750");
}

} // namespace
