/*
 * Decides whether a typed parameter value fits its field and rewrites an accepted one in a uniform
 * form. ParamRules::check finds the field by name, takes its limits from LevelReader and passes
 * both to the checker for the field's kind. Each checker returns an empty string after updating
 * the value, or a reason while leaving the value as typed. The helpers work on views into that
 * value, so parsing has to finish before the value is overwritten. Nothing is kept between calls.
 */
#include "game/app/editor/ParamRules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/io/AttributeSet.h"
#include "game/app/editor/EditorFiles.h"
#include "game/world/GridObject.h"
#include "game/world/LevelReader.h"
#include "game/world/Maze.h"

namespace game {

namespace {

// Picks the checker. Count, CountRange, Seconds and Direction use numeric limits; Colour, FileName
// and Title do not.
enum class Kind { Count, CountRange, Seconds, Direction, Colour, FileName, Title };

struct Field {
    const char* name;
    Kind kind;
};

// The numbers take the ranges the level reader keeps, so every stored value can be confirmed again.
const Field kFields[] = {
    { "minCount", Kind::Count },
    { "wimbitCount", Kind::Count },
    { "id", Kind::Count },
    { "emergeDir", Kind::Direction },
    { "jewelPointRange", Kind::CountRange },
    { "numJewelRange", Kind::CountRange },
    { "jewelLifeTime", Kind::Seconds },
    { "color", Kind::Colour },
    { ParamRules::kFileNameField, Kind::FileName },
    { ParamRules::kLevelNameField, Kind::Title },
};

// Both limits are inclusive. They are 64-bit so that parsed numbers are compared before any
// narrowing, and name is the key under which checkBounds formats a range.
struct Rule {
    const char* name;
    int64_t min;
    int64_t max;
};

// Strips spaces and tabs only. The result points into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Blank text has no first character to keep, and substr at npos would throw.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// TooBig is kept apart from NotANumber so that a number beyond 64 bits is reported as out of
// range.
enum class Parsed { Ok, NotANumber, TooBig };

Parsed parseWhole(std::string_view text, int64_t& value)
{
    text = trimmed(text);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed before it.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return Parsed::NotANumber;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return Parsed::TooBig;
    // from_chars stops at the first character it cannot use: "12abc" gives 12 with end at "a",
    // which is refused here.
    if (error != std::errc() || end != text.data() + text.size())
        return Parsed::NotANumber;
    return Parsed::Ok;
}

bool parseSeconds(std::string_view text, double& value)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". A NaN would pass every comparison in checkBounds, so
    // only finite values go through.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// "(min, max)", "min, max" or one value for both.
bool splitRange(std::string_view text, std::string_view& low, std::string_view& high)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '(') {
        // A lone "(" fails here too, so at least two characters remain and size() - 2 cannot wrap
        // around.
        if (text.back() != ')')
            return false;
        text = text.substr(1, text.size() - 2);
    }
    const size_t comma = text.find(',');
    low = text.substr(0, comma);
    high = comma == std::string_view::npos ? low : text.substr(comma + 1);
    // "3,5" gives 3 and 5, and "4" gives 4 twice. "1,2,3" leaves "2,3" as the high part, and that
    // second comma refuses it.
    return high.find(',') == std::string_view::npos;
}

// A typed value as the reason shows it, short enough for the dialog's line.
std::string quoted(const std::string& value)
{
    constexpr size_t kShown = 16;
    return "\"" + (value.size() > kShown ? value.substr(0, kShown) + "..." : value) + "\"";
}

std::string between(const Rule& rule)
{
    return "from " + std::to_string(rule.min) + " to " + std::to_string(rule.max);
}

std::string checkCount(const Rule& rule, std::string& value)
{
    int64_t number = 0;
    const Parsed parsed = parseWhole(value, number);
    const std::string wanted = "a whole number " + between(rule);
    if (parsed == Parsed::NotANumber)
        return quoted(value) + " is not a number: " + wanted + ".";
    if (parsed == Parsed::TooBig || number < rule.min || number > rule.max)
        return quoted(value) + " is out of range: " + wanted + ".";
    // Stores the number's plain form, so " +07" becomes "7".
    value = std::to_string(number);
    return {};
}

// The end of both range checks: the bounds of the field, the smaller first, then the range in the field's
// own form (write puts it in the set).
template <typename T, typename Write>
std::string checkBounds(const Rule& rule, std::string& value, T low, T high, const std::string& wanted, Write write)
{
    // One test per end is enough, because the order test below covers the rest: with limits 0 to
    // 10, "12,5" passes this line and is refused by the next.
    if (low < rule.min || high > rule.max)
        return quoted(value) + " is out of range: " + wanted;
    if (low > high)
        return quoted(value) + " ends below its start: " + wanted;
    // A scratch set turns the numbers into the text AttributeSet uses for ranges, so a single 4 is
    // stored as the range from 4 to 4.
    engine::AttributeSet form;
    write(form);
    value = form.getString(rule.name, value);
    return {};
}

std::string checkCountRange(const Rule& rule, std::string& value)
{
    std::string_view low, high;
    const std::string wanted = "two whole numbers " + between(rule) + ", the smaller first, as (3,5).";
    int64_t lowValue = 0, highValue = 0;
    if (!splitRange(value, low, high))
        return quoted(value) + " is not a range: " + wanted;
    const Parsed first = parseWhole(low, lowValue);
    const Parsed second = parseWhole(high, highValue);
    if (first == Parsed::NotANumber || second == Parsed::NotANumber)
        return quoted(value) + " is not a range: " + wanted;
    if (first == Parsed::TooBig || second == Parsed::TooBig)
        return quoted(value) + " is out of range: " + wanted;
    return checkBounds(rule, value, lowValue, highValue, wanted, [&](engine::AttributeSet& form) {
        // Runs only after the bounds passed, so the casts keep the numbers intact as long as the
        // rule's limits fit in 32 bits.
        form.setIntRange(rule.name, engine::IntRange(static_cast<int32_t>(lowValue), static_cast<int32_t>(highValue)));
    });
}

std::string checkSeconds(const Rule& rule, std::string& value)
{
    std::string_view low, high;
    const std::string wanted = "seconds " + between(rule) + ", one time or the shorter first, as (12,12.5).";
    double lowValue = 0.0, highValue = 0.0;
    if (!splitRange(value, low, high) || !parseSeconds(low, lowValue) || !parseSeconds(high, highValue))
        return quoted(value) + " is not a time: " + wanted;
    return checkBounds(rule, value, lowValue, highValue, wanted, [&](engine::AttributeSet& form) {
        form.setFloatRange(rule.name, engine::FloatRange(static_cast<float>(lowValue), static_cast<float>(highValue)));
    });
}

std::string checkDirection(const Rule& rule, std::string& value)
{
    const std::string wanted = "a direction: 0 North, 1 East, 2 South or 3 West.";
    int64_t number = 0;
    const Parsed parsed = parseWhole(value, number);
    if (parsed == Parsed::Ok && number >= rule.min && number <= rule.max) {
        value = std::to_string(number);
        return {};
    }
    // Text that is no number in range may still be a direction's name, matched with exact case. It
    // is stored as its number, so later checks take the numeric path.
    for (const Direction direction : kDirections) {
        const int32_t number = directionNumber(direction);
        if (number >= rule.min && number <= rule.max && trimmed(value) == directionName(direction)) {
            value = std::to_string(number);
            return {};
        }
    }
    return quoted(value) + " is not " + wanted;
}

std::string checkColour(std::string& value)
{
    const std::string name(trimmed(value));
    const FollowerColor colour = colorFromName(name);
    // None comes back both for its own name and for an unknown one, so the typed text has to tell
    // them apart.
    if (colour == FollowerColor::None && name != "None" && name != "none")
        return quoted(value) + " is not a colour: Green, Blue, Purple, Yellow or None.";
    value = colorName(colour);
    return {};
}

std::string checkFileName(std::string& value)
{
    const std::string name(trimmed(value));
    // A blank name is accepted and stored as empty; only a non-empty one has to satisfy
    // EditorFiles.
    if (!name.empty() && !EditorFiles::isValidName(name))
        return quoted(value) + " cannot name a file: up to " + std::to_string(EditorFiles::kMaxNameLength)
            + " letters, digits, \"-\" and \"_\".";
    value = name;
    return {};
}

std::string checkTitle(std::string& value)
{
    const std::string title(trimmed(value));
    // The length counts after trimming, so blanks around a title do not use up the limit.
    if (title.size() > LevelReader::kMaxNameLength)
        return "A level's name is at most " + std::to_string(LevelReader::kMaxNameLength) + " characters.";
    value = title;
    return {};
}

} // namespace

std::string ParamRules::check(const std::string& name, std::string& value)
{
    for (const Field& field : kFields) {
        if (name != field.name)
            continue;
        const LevelReader::ParamRange* range = LevelReader::findParamRange(name);
        // Without a range in LevelReader both limits are 0. That does not matter to colours, file
        // names and titles, but a new numeric field needs a range there or it will accept nothing
        // but 0.
        const Rule rule { field.name, range ? range->low : 0, range ? range->high : 0 };
        switch (field.kind) {
        case Kind::Count:
            return checkCount(rule, value);
        case Kind::CountRange:
            return checkCountRange(rule, value);
        case Kind::Seconds:
            return checkSeconds(rule, value);
        case Kind::Direction:
            return checkDirection(rule, value);
        case Kind::Colour:
            return checkColour(value);
        case Kind::FileName:
            return checkFileName(value);
        case Kind::Title:
            return checkTitle(value);
        }
    }
    // A name missing from kFields has no rule, and its value is accepted exactly as typed.
    return {};
}

} // namespace game
