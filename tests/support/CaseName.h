#pragma once
// Names for the cases of a parameterised test: GoogleTest and ctest take only letters, digits and
// underscores, so a case's text is spelled with those.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test {

// Letters and digits stay; blanks and the punctuation of attributes, lists and paths become one underscore;
// any other byte is written as x and its two hex digits, so that "Keypad +" and "Keypad -" stay apart. A text
// of separators only is written all in hex ("/" is x2F), and an empty text is named "Empty".
// Texts whose punctuation tells cases apart (key names) pass blanks alone as the separators.
std::string caseName(std::string_view text, std::string_view separators = " \t\r\n=\",.:;/_'()[]{}");

// The name of a case that prints itself (a PrintTo beside its struct).
struct PrintedCaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return caseName(::testing::PrintToString(info.param));
    }
};

}
