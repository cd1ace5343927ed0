/*
 * Checks both directions of the score exchange: replies turned into ranked rows, and the tokens
 * that vouch for a score. A reply case sends an XML document through the parser into the reader,
 * which fills a list; the test then compares the rows, the highlighted index and whether parsing
 * got to the end. The token tests compare generated tokens with fixed texts, read the level back
 * out of them, and make sure that altered or malformed input is refused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "game/app/scores/HighScoreList.h"
#include "game/app/scores/HighScoreReplyReader.h"
#include "game/app/scores/ScoreToken.h"
#include "support/CaseName.h"

using game::HighScoreEntry;
using game::HighScoreList;

namespace {

struct Row {
    int32_t rank;
    std::string name;
    int32_t points;
    int32_t level;
    bool operator==(const Row&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of Row;
// failed comparisons then print readable rows.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.rank << ", \"" << r.name << "\", " << r.points << ", " << r.level << "}";
}

// An empty rank leaves the element out altogether, which is how a case asks for ordering by
// points. The name goes in unescaped, so that cases can pass entities through to the parser.
std::string entry(const std::string& name, int32_t points, const std::string& rank = "", int32_t level = 1)
{
    std::string out = "<entry><name>" + name + "</name><score>" + std::to_string(points) + "</score><level>" +
                      std::to_string(level) + "</level>";
    if (!rank.empty())
        out += "<rank>" + rank + "</rank>";
    return out + "</entry>";
}

struct ReplyCase {
    const char* name;
    std::string document;
    bool wellFormed;
    std::vector<Row> rows;
    // Index of the highlighted row, not its rank, or -1 for none: ranks 4 and 5 with highlight 5
    // give index 1. It is compared only for well-formed documents.
    int32_t highlight;
};

class ReplyDocuments : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyDocuments, FillTheList)
{
    const ReplyCase& c = GetParam();
    engine::Ref<HighScoreList> list(new HighScoreList("S", 201));
    game::HighScoreReplyReader reader(list.get());
    engine::Ref<engine::XmlInputSource> source(
        new engine::StreamXmlInputSource(new engine::MemoryInputStream(c.document)));
    bool parsed = true;
    // A malformed document ends in an exception. Catching it here lets the test go on to compare
    // the rows completed before the error.
    try {
        engine::XmlParser::parse(&reader, source.get());
    } catch (const engine::Exception&) {
        parsed = false;
    }
    EXPECT_EQ(parsed, c.wellFormed);
    std::vector<Row> rows;
    for (const auto& item : *list) {
        const auto* e = dynamic_cast<const HighScoreEntry*>(item.get());
        rows.push_back({e->getRank(), e->getName(), e->getPoints(), e->getLevel()});
    }
    EXPECT_EQ(rows, c.rows);
    if (c.wellFormed) {
        EXPECT_EQ(list->getHighlight(), c.highlight);
    }
}

std::string manyRows(int32_t count)
{
    std::string out = "<highscores>";
    // Points fall by one per row and no rank is given, so order by points and order of arrival
    // agree, and row i must end up with rank i + 1.
    for (int32_t i = 0; i < count; ++i)
        out += entry("n", 100000 - i);
    return out + "</highscores>";
}

std::vector<Row> manyExpected(int32_t count)
{
    std::vector<Row> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back({i + 1, "n", 100000 - i, 1});
    return out;
}

// In the repeated rank case d arrives with rank 2 while b holds it, so d takes 2 and b and c move
// down to 3 and 4. In the huge rank case b and c count as unranked and are placed by points: b
// with 99 goes above a and pushes it from rank 1 to 2, and c with 7 comes last. A truncated entry
// adds no row, while a closed one with missing values does, with an empty name and zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyDocuments,
    ::testing::Values(
        ReplyCase{"noRanksOrderByPointsKeepingReplyOrder",
                  "<highscores>" + entry("a", 10) + entry("b", 30) + entry("c", 10) + "</highscores>", true,
                  {{1, "b", 30, 1}, {2, "a", 10, 1}, {3, "c", 10, 1}}, -1},
        ReplyCase{"repeatedRankGoesInFront",
                  "<highscores>" + entry("a", 30, "1") + entry("b", 20, "2") + entry("c", 10, "3") +
                      entry("d", 25, "2") + "</highscores>",
                  true, {{1, "a", 30, 1}, {2, "d", 25, 1}, {3, "b", 20, 1}, {4, "c", 10, 1}}, -1},
        ReplyCase{"highlightNamesARow",
                  "<highscores>" + entry("a", 30, "4") + entry("b", 20, "5") + "<highlight>5</highlight></highscores>",
                  true, {{4, "a", 30, 1}, {5, "b", 20, 1}}, 1},
        ReplyCase{"highlightUnknownRank",
                  "<highscores>" + entry("a", 30, "1") + "<highlight>9</highlight></highscores>", true,
                  {{1, "a", 30, 1}}, -1},
        ReplyCase{"highlightNotANumber",
                  "<highscores>" + entry("a", 30, "1") + "<highlight>x</highlight></highscores>", true,
                  {{1, "a", 30, 1}}, -1},
        ReplyCase{"entitiesAndHighBytes",
                  "<highscores>" + entry("Tom &amp; &lt;Jo&gt; &#233;&#8;", 5) + "</highscores>", true,
                  {{1, "Tom & <Jo> \xe9", 5, 1}}, -1},
        ReplyCase{"hexReferenceIsNoByte", "<highscores>" + entry("a&#x41;b", 5) + "</highscores>", true,
                  {{1, "ab", 5, 1}}, -1},
        ReplyCase{"unknownEntityStopsWithRowsKept",
                  "<highscores>" + entry("a", 5) + entry("&nbsp;", 4) + "</highscores>", false, {{1, "a", 5, 1}}, 0},
        ReplyCase{"truncatedKeepsRowsRead", "<highscores>" + entry("a", 5) + "<entry><name>b", false,
                  {{1, "a", 5, 1}}, 0},
        ReplyCase{"missingValuesAreDefaults", "<highscores><entry><rank>1</rank></entry></highscores>", true,
                  {{1, "", 0, 0}}, -1},
        ReplyCase{"longNameCutAndControlBytesGone",
                  "<highscores>" + entry(std::string(100, 'w') + "\t", 5) + "</highscores>", true,
                  {{1, std::string(64, 'w'), 5, 1}}, -1},
        ReplyCase{"hugeRankCountsAsNone",
                  "<highscores>" + entry("a", 30, "1") + entry("b", 99, std::to_string(INT_MAX)) +
                      entry("c", 7, "99999999999") + "</highscores>",
                  true, {{1, "b", 99, 1}, {2, "a", 30, 1}, {3, "c", 7, 1}}, -1},
        ReplyCase{"otherElementsIgnored",
                  "<page><note>hi</note><highscores><x>" + entry("a", 3) + "</x></highscores></page>", true,
                  {{1, "a", 3, 1}}, -1},
        ReplyCase{"threeHundredRowsKeep201", manyRows(300), true, manyExpected(201), -1},
        ReplyCase{"garbage", "\x01\x02 not xml at all", false, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The token's values are an agreement with the score service: these must never change.
struct TokenCase {
    // Only the last three decimal digits reach the token, padded with zeros: 7 gives "007" and
    // 1042 gives "042".
    int32_t random;
    const char* gameId;
    const char* name;
    int32_t level;
    int32_t points;
    // Three digits and two unsigned decimal numbers, separated by the letter x.
    const char* token;
};

class ScoreTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScoreTokens, GoldenValuesAndTheLevelComesBack)
{
    const TokenCase& c = GetParam();
    const std::string token =
        game::makeScoreToken(game::kDefaultScoreTokenKey, c.random, c.gameId, c.name, c.level, c.points);
    EXPECT_EQ(token, c.token);
    // No case uses this level, so a match afterwards proves that readScoreToken() wrote the value.
    int32_t level = -99;
    EXPECT_TRUE(game::readScoreToken(game::kDefaultScoreTokenKey, token, c.gameId, c.name, c.points, level));
    EXPECT_EQ(level, c.level);
}

// The cases include a byte above 0x7F in the name, a negative level and the largest 32-bit points
// value, so a change in how signs or widths are handled alters a token.
INSTANTIATE_TEST_SUITE_P(Golden, ScoreTokens,
                         ::testing::Values(TokenCase{7, "WZLD", "Ann", 3, 750, "007x968145193x225057348"},
                                           TokenCase{999, "WZLD", "Tom & Jo \xe9", 12, 123456, "999x17296079x3191122261"},
                                           TokenCase{0, "WZLD", "", 0, 1, "000x1010996082x1586767032"},
                                           TokenCase{1042, "WZLD", "x", -5, INT_MAX, "042x1512016722x3534097428"}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return test::caseName(info.param.token); });

TEST(ScoreToken, AnyChangedValueOrKeyFailsTheCheck)
{
    const std::string token = game::makeScoreToken("key", 42, "WZLD", "Ann", 3, 750);
    int32_t level = 0;
    // The unchanged values have to pass first. Each check below then alters a single input, so a
    // refusal can be put down to that one.
    ASSERT_TRUE(game::readScoreToken("key", token, "WZLD", "Ann", 750, level));
    EXPECT_FALSE(game::readScoreToken("other", token, "WZLD", "Ann", 750, level));
    EXPECT_FALSE(game::readScoreToken("key", token, "WZLX", "Ann", 750, level));
    EXPECT_FALSE(game::readScoreToken("key", token, "WZLD", "Anne", 750, level));
    EXPECT_FALSE(game::readScoreToken("key", token, "WZLD", "Ann", 751, level));
    std::string level4 = token;
    // Puts in a digit sure to differ from the present one: 0 becomes 1, and anything else becomes
    // 0.
    level4.back() = level4.back() == '0' ? '1' : '0';
    EXPECT_FALSE(game::readScoreToken("key", level4, "WZLD", "Ann", 750, level));
    // Covers missing parts, a prefix of two digits, a wrong separator, a minus sign and a number
    // too large for 32 bits.
    for (const char* bad : {"", "042", "042x", "042x1x", "04x1x2", "042x1y2", "042x-1x2", "042x99999999999x2"})
        EXPECT_FALSE(game::readScoreToken("key", bad, "WZLD", "Ann", 750, level)) << bad;
}

TEST(ScoreToken, NamesLoseControlBytesAndAreCutTo64Bytes)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // would otherwise become part of it. Tab, 0x7F and newline are all dropped.
    EXPECT_EQ(game::cleanScoreName("a\tb\x7f" "c\n"), "abc");
    EXPECT_EQ(game::cleanScoreName(std::string(70, 'z')), std::string(64, 'z'));
    // Bytes above 0x7F must survive. Where char is signed they are negative, so a plain comparison
    // with the space character would take them for control bytes.
    EXPECT_EQ(game::cleanScoreName("\xe9t\xe9"), "\xe9t\xe9");
}

} // namespace
