/*
 * Checks a set of named text values whose typed getters parse the stored text when asked and whose
 * setters print values as text. Many tests store one text under the name v through a small helper,
 * then pass the getter a default unlike the parsed result, so it shows which parts came from the
 * text. Others fill a set by setters, by assign or by view and walk it, comparing the pairs joined
 * into one string, which checks order, duplicates and leftovers together. Copies, self-references
 * and refills are tested for what the source and the target hold afterwards. A temporary locale
 * with a decimal comma checks that number parsing and printing do not depend on the process.
 */
#include "engine/io/AttributeSet.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "IoTestSupport.h"

namespace {

// Returns a one-pair set by value, so a test can call a getter on the temporary in the same
// expression.
engine::AttributeSet with(const std::string& value)
{
    engine::AttributeSet set;
    set.setString("v", value);
    return set;
}

TEST(AttributeSet, AbsentNamesGiveTheDefault)
{
    // The set is const, so asking for an absent name cannot insert it.
    const engine::AttributeSet set;
    EXPECT_EQ(set.getString("v", "d"), "d");
    EXPECT_EQ(set.getChar("v", 'q'), 'q');
    EXPECT_EQ(set.getInt("v", 7), 7);
    EXPECT_EQ(set.getFloat("v", 2.5f), 2.5f);
    EXPECT_EQ(set.getTime("v", 3.0f), 3.0f);
    EXPECT_TRUE(set.getBool("v", true));
    EXPECT_EQ(set.getPoint("v", engine::Point(1, 2)), engine::Point(1, 2));
    EXPECT_EQ(
        set.getColor("v", engine::Color(0.1f, 0.2f, 0.3f, 0.4f)), engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
}

struct IntCase {
    const char* text;
    int32_t expected;
};

// The default 77 is not among the expected values: a name that is present never falls back to it
// here, even when its text holds no number or is empty, which both read as 0.
TEST(AttributeSet, IntReadsLikeAtoiAndClamps)
{
    // A text past the 32-bit range stops at the nearest limit instead of wrapping: 99999999999
    // gives 2147483647. The last case is the minimum itself, which must read exactly although its
    // digits without the sign would not fit.
    const IntCase cases[] = {
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "  -42", -42 },
        { "+5", 5 },
        { "99999999999", std::numeric_limits<int32_t>::max() },
        { "-99999999999", std::numeric_limits<int32_t>::min() },
        { "-2147483648", std::numeric_limits<int32_t>::min() },
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(with(c.text).getInt("v", 77), c.expected) << c.text;
}

TEST(AttributeSet, FloatReadsLikeAtof)
{
    // Reading stops at the first character that cannot continue the number, and a text with no
    // number gives 0, not the default 9. Too large an exponent gives infinity and too small a one
    // gives 0, so neither is treated as a missing value.
    EXPECT_EQ(with("1.25xyz").getFloat("v", 9.0f), 1.25f);
    EXPECT_EQ(with("x").getFloat("v", 9.0f), 0.0f);
    EXPECT_EQ(with(" -3e2").getFloat("v", 9.0f), -300.0f);
    EXPECT_EQ(with("1e999").getFloat("v", 9.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(with("1e-999").getFloat("v", 9.0f), 0.0f);
}

TEST(AttributeSet, Ranges)
{
    // The two ends of each default differ and are negative, which shows whether a missing end was
    // taken from the default's first or second half.
    const engine::FloatRange def(-1.0f, -2.0f);
    EXPECT_EQ(with("(1.5, 3)").getFloatRange("v", def), engine::FloatRange(1.5f, 3.0f));
    EXPECT_EQ(with("( 1.5 ,3 )").getFloatRange("v", def), engine::FloatRange(1.5f, 3.0f));
    // A bare number sets both ends. An opened parenthesis with one number sets only the first and
    // leaves the second at the default, so "(1.5" gives 1.5 and -2.
    EXPECT_EQ(with("2").getFloatRange("v", def), engine::FloatRange(2.0f, 2.0f));
    EXPECT_EQ(with("(1.5").getFloatRange("v", def), engine::FloatRange(1.5f, -2.0f));
    // Without any number the bare form keeps the default's first end and uses it for both ends, so
    // the result is (-1, -1) and not the default (-1, -2).
    EXPECT_EQ(with("x").getFloatRange("v", def), engine::FloatRange(-1.0f, -1.0f));
    const engine::IntRange idef(-1, -2);
    EXPECT_EQ(with("(1,2)").getIntRange("v", idef), engine::IntRange(1, 2));
    EXPECT_EQ(with("4").getIntRange("v", idef), engine::IntRange(4, 4));
    EXPECT_EQ(with("(4,").getIntRange("v", idef), engine::IntRange(4, -2));
}

TEST(AttributeSet, Times)
{
    // With a colon the first number counts minutes: 1:30.5 is 1 * 60 + 30.5 = 90.5 seconds.
    EXPECT_EQ(with("1:30").getTime("v", -1.0f), 90.0f);
    EXPECT_EQ(with("1:30.5").getTime("v", -1.0f), 90.5f);
    EXPECT_EQ(with("45.5").getTime("v", -1.0f), 45.5f);
    // The minute form needs a number on both sides of the colon. Here the second is absent, so the
    // text is read as plain seconds and gives 1, not 60.
    EXPECT_EQ(with("1:").getTime("v", -1.0f), 1.0f);
    // Unlike getFloat, which gives 0 for such a text, a time without a number keeps the default.
    EXPECT_EQ(with("x").getTime("v", -1.0f), -1.0f);
}

TEST(AttributeSet, BoolsAreExact)
{
    EXPECT_TRUE(with("true").getBool("v", false));
    EXPECT_FALSE(with("false").getBool("v", true));
    // A different case matches neither word, so the same text yields whichever default is passed.
    // A trailing blank is enough to spoil the match too.
    EXPECT_TRUE(with("True").getBool("v", true));
    EXPECT_FALSE(with("True").getBool("v", false));
    EXPECT_FALSE(with("true ").getBool("v", false));
}

TEST(AttributeSet, PairsAndColours)
{
    const engine::Point pdef(10, 20);
    EXPECT_EQ(with(" 3 , -4 ").getPoint("v", pdef), engine::Point(3, -4));
    // Each coordinate falls back by itself: the one number read replaces x, and y stays 20.
    EXPECT_EQ(with("3").getPoint("v", pdef), engine::Point(3, 20));
    EXPECT_EQ(with("").getPoint("v", pdef), pdef);
    EXPECT_EQ(with("1.5,2.5").getVec2("v", engine::Vec2(0, 0)), engine::Vec2(1.5f, 2.5f));
    const engine::Color cdef(0.1f, 0.2f, 0.3f, 0.4f);
    // Three components are a complete colour with alpha 1, not the default's alpha of 0.4.
    EXPECT_EQ(with("0.5, 0.5, 0.5").getColor("v", cdef), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(with("0.1,0.2,0.3,0.5").getColor("v", cdef), engine::Color(0.1f, 0.2f, 0.3f, 0.5f));
    // Two components are too few, and then the whole default is returned. Unlike a point, a colour
    // is not filled in part.
    EXPECT_EQ(with("0.5, 0.5").getColor("v", cdef), cdef);
}

TEST(AttributeSet, CharAndString)
{
    EXPECT_EQ(with("xyz").getChar("v", 'q'), 'x');
    // An empty text is still a present value, so its first character reads as the terminator and
    // not as the default.
    EXPECT_EQ(with("").getChar("v", 'q'), '\0');
    EXPECT_EQ(with("a b").getString("v", ""), "a b");
}

TEST(AttributeSet, SettersWriteTheTextForms)
{
    engine::AttributeSet set;
    // Floats are printed with six decimals, and ranges in parentheses with no blank after the
    // comma. The name i is set twice with different kinds of value, and the later text replaces
    // the earlier one.
    set.setFloat("f", 0.5f);
    set.setIntRange("ir", engine::IntRange(1, 2));
    set.setFloatRange("fr", engine::FloatRange(0.25f, -1.0f));
    set.setInt("i", -7);
    set.setString("i", "second");
    EXPECT_EQ(set.getString("f", ""), "0.500000");
    EXPECT_EQ(set.getString("ir", ""), "(1,2)");
    EXPECT_EQ(set.getString("fr", ""), "(0.250000,-1.000000)");
    EXPECT_EQ(set.getString("i", ""), "second");
    // The printed ranges must be readable by the matching getters. The fractions used are exact in
    // binary, so the round trip can be compared for equality.
    EXPECT_EQ(set.getFloatRange("fr", {}), engine::FloatRange(0.25f, -1.0f));
    EXPECT_EQ(set.getIntRange("ir", {}), engine::IntRange(1, 2));
}

TEST(AttributeSet, IteratesInNameOrderAndCopies)
{
    // Names go in as b, a and must come out as a, b. The copy is taken before the clear, so it
    // shows that the two sets do not share entries.
    engine::AttributeSet set;
    set.setString("b", "2");
    set.setString("a", "1");
    engine::AttributeSet copy = set;
    set.clear();
    std::string names;
    for (const auto& [name, value] : copy)
        names += name + value;
    EXPECT_EQ(names, "a1b2");
    EXPECT_TRUE(set.empty());
}

// The parser refills one set for every element: what a refill leaves must be exactly the new pairs.
TEST(AttributeSet, RefilledAfterClearHoldsOnlyTheNewPairs)
{
    // The first fill uses names out of order and values of 40 characters, so longer and more
    // numerous entries exist before the clear than after it.
    engine::AttributeSet set;
    for (const char* name : {"zeta", "alpha", "mid", "beta"})
        set.setString(name, std::string(40, name[0]));
    set.clear();
    EXPECT_FALSE(set.contains("alpha"));
    // The name mid was in the set before the clear and is now set twice, while c is new and empty.
    // Exactly two pairs may result, with mid holding 2.
    set.setString("mid", "1");
    set.setString("c", "");
    set.setString("mid", "2");
    std::string pairs;
    for (const auto& [name, value] : set)
        pairs += name + "=" + value + ";";
    EXPECT_EQ(pairs, "c=;mid=2;");
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.getString("zeta", "gone"), "gone");
    const engine::AttributeSet copy = set;
    EXPECT_EQ(copy.size(), 2u);
    // A present but empty value is returned as it is; the default stands only for an absent name.
    EXPECT_EQ(copy.getString("c", "x"), "");
}

// A value taken from the set itself stays intact while the insertion moves the entries.
TEST(AttributeSet, SettingFromItsOwnEntriesCopiesThemFirst)
{
    engine::AttributeSet set;
    set.setString("m", "the value of m, longer than a short string");
    for (int i = 10; i < 30; ++i) {
        // The names a10 to a29 sort before m, so the last entry stays m. Each insertion therefore
        // shifts the very string that is passed by reference as the new value.
        const auto last = set.end() - 1;
        set.setString("a" + std::to_string(i), last->second);
    }
    // Twenty names from the loop and m itself.
    ASSERT_EQ(set.size(), 21u);
    for (const auto& [name, value] : set)
        EXPECT_EQ(value, "the value of m, longer than a short string") << name;
    std::string own = "taken";
    // Taking a string from outside the set moves its text in and leaves the caller's string empty.
    set.takeString("b", own);
    EXPECT_EQ(own, "");
    EXPECT_EQ(set.getString("b", ""), "taken");
    // The argument is the value of the set's first entry, reached through a cast because the
    // iterator gives const access. Here the text must be copied, not moved out, or that entry
    // would be left empty.
    set.takeString("c", const_cast<std::string&>(set.begin()->second));
    EXPECT_EQ(set.getString("c", ""), "the value of m, longer than a short string");
    EXPECT_EQ(set.begin()->second, "the value of m, longer than a short string");
}

// Builds a locale whose decimal point is a comma in a temporary folder and makes it the numeric locale.
class CommaLocale {
public:
    // Writes the locale's definition, compiles it and selects it. Each step needs the one before,
    // and a failure leaves m_active false so that the test can skip.
    CommaLocale()
    {
        test::writeFile(m_dir.path("comma.def"),
            "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \"<U002C>\"\n"
            "thousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n");
        const std::string command = "localedef -c -i " + m_dir.path("comma.def") + " -f ANSI_X3.4-1968 "
            + m_dir.path("xx_XX") + " > /dev/null 2>&1";
        // Only a failure to start the command ends the attempt here. The exit status is not
        // examined, since setlocale decides below whether a usable locale was built.
        if (std::system(command.c_str()) < 0)
            return;
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        // The name is copied because a later setlocale call may overwrite the string that the
        // pointer refers to.
        m_previous = previous ? previous : "C";
        // The search path must be set before the locale is chosen, since the C library looks the
        // name up during setlocale.
        setenv("LOCPATH", m_dir.base().c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "xx_XX") != nullptr;
    }
    // Numeric formatting is process-wide, so leaving the comma in place would affect tests that
    // run later. The folder is removed after this body, as members are destroyed last.
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        unsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    test::TempDir m_dir;
    std::string m_previous = "C";
    bool m_active = false;
};

TEST(AttributeSet, NumbersIgnoreTheProcessLocale)
{
    // The object must live to the end of the test; its destructor also runs when the test is
    // skipped.
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "localedef could not build a locale with a decimal comma";
    // Confirms that the comma is really in force. Without this check the expectations below could
    // pass under an ordinary locale and prove nothing.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5");
    engine::AttributeSet set;
    set.setFloat("f", 1.5f);
    set.setFloatRange("r", engine::FloatRange(0.5f, 2.0f));
    EXPECT_EQ(set.getString("f", ""), "1.500000");
    EXPECT_EQ(set.getString("r", ""), "(0.500000,2.000000)");
    EXPECT_EQ(with("2.25").getFloat("v", 0.0f), 2.25f);
    EXPECT_EQ(with("(1.5, 3.5)").getFloatRange("v", {}), engine::FloatRange(1.5f, 3.5f));
    EXPECT_EQ(with("1:30.5").getTime("v", 0.0f), 90.5f);
}

// A whole list of pairs replaces the entries: put in name order, the last of a repeated name kept,
// spare entries from a longer set before left out, lists longer than any inline index included.
TEST(AttributeSet, AssignedPairsStandInNameOrderWithTheLastOfARepeatedName)
{
    using Pairs = std::vector<engine::AttributeSet::TextPair>;
    // The pairs refer to these strings without owning them, so the list is complete before the
    // first pair is made. Growing it afterwards would move the strings.
    std::vector<std::string> many;
    // As 7 and 40 share no factor, the 40 steps give each number from 0 to 39 once, in scattered
    // order: 0, 7, 14, 21, 28, 35, 2 and so on.
    for (int i = 0; i < 40; ++i)
        many.push_back("n" + std::to_string((i * 7) % 40));
    Pairs manyPairs;
    for (const std::string& name : many)
        manyPairs.emplace_back(name, name);
    // A forty-first pair repeats a name met much earlier, so the long list must also drop a
    // duplicate and keep the later value.
    manyPairs.emplace_back("n3", "last");
    // The last x is empty and still wins over 1 and 3. An empty name sorts first, and the byte
    // 0xff sorts last, which holds only if bytes are compared as unsigned.
    const std::pair<Pairs, std::string> cases[] = {
        {{}, ""},
        {{{"type", "cage"}, {"colour", "Green"}, {"cellLoc", "1,2"}, {"range", "(1, 2)"}, {"label", "A"}},
         "cellLoc=1,2 colour=Green label=A range=(1, 2) type=cage"},
        {{{"x", "1"}, {"y", "2"}, {"x", "3"}, {"x", ""}}, "x= y=2"},
        {{{"b", "1"}, {"", "empty"}, {"ab", "2"}, {"a", "3"}, {"\xff", "4"}}, "=empty a=3 ab=2 b=1 \xff=4"},
        {manyPairs, ""},
    };
    // One set serves the cases in turn, so each assign must also remove what the previous case
    // left.
    engine::AttributeSet set;
    set.setString("left", "over");
    for (const auto& [pairs, expected] : cases) {
        set.assign(pairs.data(), pairs.size());
        std::string text;
        for (const auto& [key, value] : set)
            text += (text.empty() ? "" : " ") + key + "=" + value;
        // The binding refers to the array element itself, so comparing addresses picks out the
        // long case. It is checked by size, order and two lookups instead of a written-out text.
        if (&pairs == &cases[4].first) {
            ASSERT_EQ(set.size(), 40u);
            EXPECT_EQ(set.getString("n3", ""), "last");
            EXPECT_EQ(set.getString("n39", ""), "n39");
            EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
            continue;
        }
        EXPECT_EQ(text, expected);
        EXPECT_EQ(set.contains("left"), false);
    }
}

// A set filled from pairs is read before it is ever walked, then changed, copied and walked: each
// keeps what the pairs said, and a change after a fill keeps every other pair.
TEST(AttributeSet, AFilledSetReadsChangesAndCopiesLikeOneBuiltBySetters)
{
    // Names and values alternate. There are five pairs but four names, since time occurs twice.
    const std::string texts[] = {"time", "2:30", "pos", "3, -4", "color", "1,0.5,0.25", "time", "90", "on", "true"};
    std::vector<engine::AttributeSet::TextPair> pairs;
    for (size_t i = 0; i < std::size(texts); i += 2)
        pairs.emplace_back(texts[i], texts[i + 1]);
    engine::AttributeSet set;
    set.assign(pairs.data(), pairs.size());
    EXPECT_EQ(set.size(), 4u);
    // The second time wins. Had the first been kept, 2:30 would give 150.
    EXPECT_FLOAT_EQ(set.getTime("time", 0), 90.0f);
    EXPECT_EQ(set.getPoint("pos", engine::Point(0, 0)), engine::Point(3, -4));
    EXPECT_FLOAT_EQ(set.getColor("color", engine::Color()).g, 0.5f);
    EXPECT_TRUE(set.getBool("on", false));
    EXPECT_TRUE(set.contains("pos"));
    // A name must match in full; po is only the beginning of pos.
    EXPECT_FALSE(set.contains("po"));
    EXPECT_EQ(set.getChar("absent", 'z'), 'z');

    // Copied before the filled set has been walked, and assigned over a set with an entry of its
    // own, which must vanish.
    const engine::AttributeSet copy = set;
    engine::AttributeSet assigned;
    assigned.setString("stale", "x");
    assigned = set;
    // One change replaces a value and the other inserts a name at the front. Both come after the
    // copying, so neither may appear in the copies.
    set.setInt("pos", 7);
    set.setString("alpha", "first");
    // The cast gives both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (const engine::AttributeSet* s : {&copy, static_cast<const engine::AttributeSet*>(&assigned)}) {
        std::string text;
        for (const auto& [name, value] : *s)
            text += name + "=" + value + ";";
        EXPECT_EQ(text, "color=1,0.5,0.25;on=true;pos=3, -4;time=90;");
    }
    std::string text;
    for (const auto& [name, value] : set)
        text += name + "=" + value + ";";
    EXPECT_EQ(text, "alpha=first;color=1,0.5,0.25;on=true;pos=7;time=90;");

    // Filled again after a walk: the walk shows the new pairs only.
    set.assign(pairs.data(), 1);
    text.clear();
    for (const auto& [name, value] : set)
        text += name + "=" + value + ";";
    // Only the first pair was passed, so its 2:30 now shows although the earlier fill had dropped
    // it for 90.
    EXPECT_EQ(text, "time=2:30;");
}

// A set filled with views reads the caller's texts in place, with the last of a repeated name kept;
// a copy taken while they stand keeps its values after the texts change.
TEST(AttributeSet, AViewedSetReadsTheTextsInPlaceAndItsCopyOwnsThem)
{
    // The array is not const because one of its texts is changed while the set still refers to it.
    std::string texts[] = {"type", "cage", "range", "(1, 2)", "type", "door"};
    std::vector<engine::AttributeSet::TextPair> pairs;
    for (size_t i = 0; i < std::size(texts); i += 2)
        pairs.emplace_back(texts[i], texts[i + 1]);
    engine::AttributeSet set;
    set.setString("left", "over");
    set.view(pairs.data(), pairs.size());
    EXPECT_EQ(set.size(), 2u);
    EXPECT_FALSE(set.contains("left"));
    EXPECT_EQ(set.getString("type", ""), "door");
    EXPECT_EQ(set.getIntRange("range", {}), engine::IntRange(1, 2));
    const engine::AttributeSet copy = set;
    // Overwrites the first letter of door, the value kept for type. The set shows the change
    // because it reads this memory, so the texts must outlive a viewed set.
    texts[5][0] = 'X';
    EXPECT_EQ(set.getString("type", ""), "Xoor");
    std::string text;
    for (const auto& [name, value] : copy)
        text += name + "=" + value + ";";
    // The copy was made before the change and still says door, so copying a viewed set takes the
    // characters and not just the references.
    EXPECT_EQ(text, "range=(1, 2);type=door;");
}

TEST(NamedAttributeSet, HoldsANameAndPairs)
{
    engine::NamedAttributeSet named;
    EXPECT_EQ(named.getName(), "");
    named.setName("player");
    // The accessor gives access to the stored set, so a value written through it is there on the
    // next call.
    named.attributes().setInt("score", 5);
    EXPECT_EQ(named.getName(), "player");
    EXPECT_EQ(named.attributes().getInt("score", 0), 5);
}

// A blank in a format matches any run of whitespace before the comma or parenthesis that follows it.
TEST(AttributeSet, ABlankInAFormatMatchesSeveralBlanksAndTabs)
{
    // Were the blanks before the comma not skipped, the second number would stay at its default of
    // 0.
    EXPECT_EQ(with("(1.5  ,\t3 \t)").getFloatRange("v", engine::FloatRange(0, 0)), engine::FloatRange(1.5f, 3.0f));
    EXPECT_EQ(with("(1\t,  2  )").getIntRange("v", engine::IntRange(0, 0)), engine::IntRange(1, 2));
    // The default's y of 20 would show if reading stopped at the tabs.
    EXPECT_EQ(with("3\t\t,  -4").getPoint("v", engine::Point(10, 20)), engine::Point(3, -4));
    EXPECT_EQ(with("1.5  ,\t2.5").getVec2("v", engine::Vec2(0, 0)), engine::Vec2(1.5f, 2.5f));
    EXPECT_EQ(with("0.25\t, 0.5  ,0.75 \t,  0.5").getColor("v", engine::Color(0, 0, 0, 0)),
        engine::Color(0.25f, 0.5f, 0.75f, 0.5f));
}

} // namespace
