/*
 * Checks formatChecked, which fills %d and %s from typed arguments and copies whatever it does not
 * accept into the result unchanged. A table covers padding, missing, surplus and mismatched
 * arguments, and unfinished conversions; separate tests cover the width limit and text arguments.
 */
#include "engine/core/StringUtils.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::FormatArg;
using engine::formatChecked;

struct CheckedCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

// formatChecked takes an initializer list, as its callers do; the table keeps its arguments in a vector.
std::string formatWith(const std::string& format, const std::vector<FormatArg>& args)
{
    // Rows may hold at most three arguments; the default branch reads exactly three and would drop
    // a fourth.
    switch (args.size()) {
    case 0:
        return formatChecked(format, {});
    case 1:
        return formatChecked(format, { args[0] });
    case 2:
        return formatChecked(format, { args[0], args[1] });
    default:
        return formatChecked(format, { args[0], args[1], args[2] });
    }
}

TEST(FormatCheckedTest, FillsOnlyTheConversionsItExpects)
{
    // The width includes the sign, so -42 in %05d becomes -0042. After a mismatch the later
    // conversions stay as written too: with "text" and 4, the second %d is not filled with 4.
    const std::vector<CheckedCase> cases = {
        { "LEVEL %d", { 7 }, "LEVEL 7" },
        { "%03d", { 7 }, "007" },
        { "%3d|", { 7 }, "  7|" },
        { "%05d", { -42 }, "-0042" },
        { "%2d", { 12345 }, "12345" },
        { "%d", { INT_MIN }, "-2147483648" },
        { "%d%%", { 50 }, "50%" },
        { "%%d", { 1 }, "%d" },
        { "%s scored %d", { "Ann", 3 }, "Ann scored 3" },
        { "%d then %d", { 1 }, "1 then %d" },
        { "BONUS %d!", {}, "BONUS %d!" },
        { "%d", { 1, 2, 3 }, "1" },
        { "%s", { 5 }, "%s" },
        { "%d and %d", { "text", 4 }, "%d and %d" },
        { "%x %n %p %ld %-5d %5s %.2f", { 1, "a" }, "%x %n %p %ld %-5d %5s %.2f" },
        { "%999d", { 1 }, "%999d" },
        { "%99999999999999999999d", { 1 }, "%99999999999999999999d" },
        { "100%", {}, "100%" },
        { "%", { 1 }, "%" },
        { "%0", { 1 }, "%0" },
        { "", { 1 }, "" },
    };
    for (const CheckedCase& c : cases)
        EXPECT_EQ(formatWith(c.format, c.args), c.expected) << "format \"" << c.format << "\"";
}

TEST(FormatCheckedTest, WidthIsBoundedAtTheLimit)
{
    const std::string widest = "%" + std::to_string(engine::kMaxFormatWidth) + "d";
    // The digit takes one column, so the padding is one less than the limit.
    EXPECT_EQ(formatChecked(widest, { 1 }), std::string(engine::kMaxFormatWidth - 1, ' ') + "1");
    const std::string wider = "%" + std::to_string(engine::kMaxFormatWidth + 1) + "d";
    // One past the limit, the conversion is left as text instead of being cut to the limit.
    EXPECT_EQ(formatChecked(wider, { 1 }), wider);
}

TEST(FormatCheckedTest, TextArgumentsAreNeverReadAsFormats)
{
    // The inserted text is not scanned again, so 9 goes to the format's own %d and not to the one
    // inside the argument.
    EXPECT_EQ(formatChecked("[%s] %d", { "%s%d%n", 9 }), "[%s%d%n] 9");
    EXPECT_EQ(formatChecked("%s", { static_cast<const char*>(nullptr) }), "");
}

} // namespace
