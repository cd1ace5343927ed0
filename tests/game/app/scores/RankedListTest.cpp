/*
 * Drives the high score list and its entries through tables of cases and compares the outcome as
 * plain rank and points pairs. Two ways in are covered: addEntry works the rank out from the
 * points, while insertByRank goes by the rank the entry already carries. Ranks count from 1 but
 * the highlight is an index from 0, with -1 for none, so the two differ by one in a list without
 * gaps. The entry tests cover reading from attributes, writing them back and the display form.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "game/app/scores/HighScoreList.h"

using game::HighScoreEntry;
using game::HighScoreList;

namespace {

// What a test compares of an entry. The defaulted equality lets EXPECT_EQ compare whole vectors of
// rows.
struct Row {
    int32_t rank;
    int32_t points;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints rows with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.rank << ", " << r.points << "}";
}

// Flattens the list in its own iteration order, so a wrong order fails a comparison just as a
// wrong rank does.
std::vector<Row> rows(const HighScoreList& list)
{
    std::vector<Row> out;
    for (const auto& item : list)
        out.push_back({item->getRank(), item->getSortValue()});
    return out;
}

// A list filled by score, best first.
engine::Ref<HighScoreList> listOf(int32_t capacity, const std::vector<int32_t>& points)
{
    engine::Ref<HighScoreList> list(new HighScoreList("t", capacity));
    // The points may come in any order, as addEntry finds the place. The last entry accepted holds
    // the highlight afterwards.
    for (const int32_t p : points)
        list->addEntry(new HighScoreEntry("p", p, 1));
    return list;
}

// An entry with its rank already set, for insertByRank. The returned Ref keeps the entry alive
// until the end of the full expression, so get() on the temporary is valid for the length of the
// call.
engine::Ref<HighScoreEntry> ranked(int32_t rank, int32_t points)
{
    engine::Ref<HighScoreEntry> entry(new HighScoreEntry("r", points, 1));
    entry->setRank(rank);
    return entry;
}

// An expectedRank of 0 means the table refuses the score, and after then equals the table before.
struct AddCase {
    const char* name;
    int32_t capacity;
    std::vector<int32_t> before;
    int32_t points;
    int32_t expectedRank;
    std::vector<Row> after;
};

class AddByScore : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddByScore, RanksAndInsertsByPoints)
{
    const AddCase& c = GetParam();
    engine::Ref<HighScoreList> list = listOf(c.capacity, c.before);
    engine::Ref<HighScoreEntry> entry(new HighScoreEntry("new", c.points, 1));
    // rankFor has to be asked before addEntry, since the new entry would change the answer. For
    // 800 against 1000, 800, 800, 500 it gives 4: equal points go behind those already there.
    EXPECT_EQ(list->rankFor(*entry), c.expectedRank);
    EXPECT_EQ(list->addEntry(entry.get()), c.expectedRank > 0);
    EXPECT_EQ(rows(*list), c.after);
    // The highlight follows an accepted entry. Comparing pointers shows that it is this very entry
    // and not another one with the same points.
    if (c.expectedRank > 0) {
        EXPECT_EQ(list->getEntry(list->getHighlight()), entry.get());
    }
}

// Starts at top and falls by step: 25 values from 2500 by 100 end at 2500 - 24 * 100 = 100.
std::vector<int32_t> descending(int32_t count, int32_t top, int32_t step)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(top - i * step);
    return out;
}

// Numbers the points from 1 without gaps, in the order given.
std::vector<Row> rowsFrom(const std::vector<int32_t>& points)
{
    std::vector<Row> out;
    for (size_t i = 0; i < points.size(); ++i)
        out.push_back({int32_t(i) + 1, points[i]});
    return out;
}

// A case on a table of 25 that is already full. For 1250 the 13 scores from 2500 to 1300 stay
// ahead, so the rank is 14, the value goes in at index 13 and the last score, 100, drops out. With
// rank 0 nothing changes.
AddCase fullTable(const char* name, int32_t points, int32_t rank)
{
    std::vector<int32_t> before = descending(25, 2500, 100);
    std::vector<int32_t> after = before;
    if (rank > 0) {
        after.insert(after.begin() + (rank - 1), points);
        after.pop_back();
    }
    return {name, 25, before, points, rank, rowsFrom(after)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddByScore,
    ::testing::Values(
        AddCase{"equalPointsGoBehind", 10, {1000, 800, 800, 500}, 800, 4,
                {{1, 1000}, {2, 800}, {3, 800}, {4, 800}, {5, 500}}},
        AddCase{"intoEmpty", 10, {}, 5, 1, {{1, 5}}},
        AddCase{"lowestAppends", 10, {30, 20}, 10, 3, {{1, 30}, {2, 20}, {3, 10}}},
        fullTable("fullBelowLast", 50, 0), fullTable("fullEqualToLast", 100, 0),
        fullTable("fullLandsInside", 1250, 14), fullTable("fullNewBest", 9999, 1)),
    [](const auto& info) { return std::string(info.param.name); });

// Here before carries explicit ranks, so a case can have gaps between them, which addEntry cases
// do not.
struct InsertCase {
    const char* name;
    std::vector<Row> before;
    Row inserted;
    bool accepted;
    std::vector<Row> after;
};

class InsertByRank : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertByRank, KeepsItsRankAndRenumbersBehind)
{
    const InsertCase& c = GetParam();
    engine::Ref<HighScoreList> list(new HighScoreList("t", 5));
    // ASSERT stops the case at once if the starting rows are not accepted, since the later
    // comparison would mean nothing.
    for (const Row& r : c.before)
        ASSERT_TRUE(list->insertByRank(ranked(r.rank, r.points).get()));
    EXPECT_EQ(list->insertByRank(ranked(c.inserted.rank, c.inserted.points).get()), c.accepted);
    EXPECT_EQ(rows(*list), c.after);
}

// A taken rank pushes the old holder and those behind it back by one: 25 at rank 2 moves 20 to 3
// and 10 to 4. A rank beyond the end is kept with its gap, as 50 after 3. A full list drops its
// last entry, or refuses the newcomer if that would itself be last. Ranks below 1 or above
// kMaxRank are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertByRank,
    ::testing::Values(
        InsertCase{"takenRankGoesInFront", {{1, 30}, {2, 20}, {3, 10}}, {2, 25}, true,
                   {{1, 30}, {2, 25}, {3, 20}, {4, 10}}},
        InsertCase{"farBeyondAppends", {{1, 30}, {2, 20}, {3, 10}}, {50, 1}, true,
                   {{1, 30}, {2, 20}, {3, 10}, {50, 1}}},
        InsertCase{"fullDropsTheLast", {{1, 50}, {2, 40}, {3, 30}, {4, 20}, {5, 10}}, {1, 99}, true,
                   {{1, 99}, {2, 50}, {3, 40}, {4, 30}, {5, 20}}},
        InsertCase{"pastTheEndRefused", {{1, 50}, {2, 40}, {3, 30}, {4, 20}, {5, 10}}, {6, 5}, false,
                   {{1, 50}, {2, 40}, {3, 30}, {4, 20}, {5, 10}}},
        InsertCase{"noRankRefused", {{1, 50}}, {0, 5}, false, {{1, 50}}},
        InsertCase{"hugeRankRefused", {{1, 50}}, {INT_MAX, 5}, false, {{1, 50}}},
        InsertCase{"highestRankAllowed", {{1, 50}}, {game::RankedItem::kMaxRank, 5}, true,
                   {{1, 50}, {game::RankedItem::kMaxRank, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RankedList, HighlightByRankFindsOnlyARankThatIsThere)
{
    engine::Ref<HighScoreList> list = listOf(10, {30, 20, 10});
    // Three entries were added in falling order, so the highlight sits on the last, index 2.
    EXPECT_EQ(list->getHighlight(), 2);
    list->setHighlightByRank(2);
    EXPECT_EQ(list->getHighlight(), 1);
    // Rank 4 is one past the end. A rank that is not found clears the earlier highlight instead of
    // leaving it in place.
    for (const int32_t rank : {0, 4, -1}) {
        list->setHighlightByRank(rank);
        EXPECT_EQ(list->getHighlight(), -1) << rank;
    }
}

TEST(RankedList, EntriesOutsideTheListAreNull)
{
    engine::Ref<HighScoreList> list = listOf(10, {30, 20});
    EXPECT_EQ(list->getEntry(-1), nullptr);
    EXPECT_EQ(list->getEntry(2), nullptr);
    EXPECT_NE(list->getEntry(1), nullptr);
}

// After clear the highlight still holds index 1 although no entry is left, so the index alone does
// not prove that an entry exists.
TEST(RankedList, ClearLeavesStateAndHighlight)
{
    engine::Ref<HighScoreList> list = listOf(10, {30, 20});
    list->setState(game::ListState::Ready);
    list->clear();
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->getState(), game::ListState::Ready);
    EXPECT_EQ(list->getHighlight(), 1);
}

struct ReadCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> values;
    int32_t rank;
    const char* player;
    int32_t points;
    int32_t level;
};

class EntryRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EntryRead, MissingKeysKeepTheCurrentValues)
{
    // The starting values differ from those the cases supply, so a kept value can be told from one
    // that was read.
    HighScoreEntry entry("old", 70, 3);
    entry.setRank(4);
    engine::AttributeSet values;
    for (const auto& [key, value] : GetParam().values)
        values.setString(key, value);
    entry.readFrom(values);
    EXPECT_EQ(entry.getRank(), GetParam().rank);
    EXPECT_EQ(entry.getName(), GetParam().player);
    EXPECT_EQ(entry.getPoints(), GetParam().points);
    EXPECT_EQ(entry.getLevel(), GetParam().level);
}

// A key that is present replaces the value even when its text is empty. Numbers are read from the
// leading digits, so "12x" gives 12, and text without digits gives 0 and not the old 70.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryRead,
    ::testing::Values(ReadCase{"nothing", {}, 4, "old", 70, 3},
                      ReadCase{"noPoints", {{"player", "Ann"}, {"level", "9"}}, 4, "Ann", 70, 9},
                      ReadCase{"all", {{"rank", "2"}, {"player", ""}, {"points", "12x"}, {"level", "-1"}}, 2, "", 12,
                               -1},
                      ReadCase{"notANumber", {{"points", "many"}}, 4, "old", 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighScoreEntry, WritesDisplayValuesWithRankPointAndLevelInParentheses)
{
    HighScoreEntry entry("Zed", 950, 12);
    entry.setRank(3);
    engine::AttributeSet shown;
    entry.writeDisplay(shown);
    EXPECT_EQ(shown.getString("rank", ""), "3. ");
    EXPECT_EQ(shown.getString("player", ""), "Zed");
    EXPECT_EQ(shown.getString("points", ""), "950");
    EXPECT_EQ(shown.getString("level", ""), "(12)");
    engine::AttributeSet stored;
    entry.writeTo(stored);
    // The copy starts from a default entry, so the values checked below must have come through the
    // stored attributes.
    HighScoreEntry copy;
    copy.readFrom(stored);
    EXPECT_EQ(copy.getRank(), 3);
    EXPECT_EQ(copy.getName(), "Zed");
    EXPECT_EQ(copy.getPoints(), 950);
    EXPECT_EQ(copy.getLevel(), 12);
}

} // namespace
