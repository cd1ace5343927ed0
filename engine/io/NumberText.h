#pragma once
// Numbers as text in the C locale, whatever the process locale: the readings of atoi, atof and scanf's
// "%d" and "%f" (clamped instead of overflowing) and the writings of "%d" and "%f".

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// atoi: leading whitespace, optional sign, digits; 0 without digits; clamped to the 32-bit range.
int32_t textToInt(std::string_view text);
// atof: 0 when the text does not start with a number.
double textToDouble(std::string_view text);

// Reads text with a scanf-style format of "%d", "%f", blanks (any whitespace, or none) and literal
// characters; stops at the first mismatch. Only successful conversions write their target. Returns the
// number of conversions made.
using ScanTarget = std::variant<int32_t*, float*>;
int scanText(std::string_view text, const char* format, std::initializer_list<ScanTarget> targets);

// "%d" and "%f" (six decimals).
std::string formatInt(int32_t value);
std::string formatFloat(float value);
// "(min,max)" of two formatted numbers.
std::string formatRange(const std::string& min, const std::string& max);

} // namespace engine
