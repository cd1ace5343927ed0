/*
 * Checks conversion between UTF-8 and a single-byte code page that has the euro sign at 0x80.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/CodePage.h"

namespace {

using namespace os;

TEST(CodePage, ConvertsBothWays)
{
    const std::string text = "caf\xE9 \x80 \x9F \x8A";
    EXPECT_EQ(codePageToUtf8(text), "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC5\xA0");
    EXPECT_EQ(utf8ToCodePage(codePageToUtf8(text)), text);
    // 0x81 stands for no character here, so it becomes U+FFFD.
    EXPECT_EQ(codePageToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8ToCodePage("\xC3"), "");
    // Broken bytes and characters outside the page are dropped, but the valid "(" after the broken
    // lead byte survives.
    EXPECT_EQ(utf8ToCodePage("\xFF\xC3\x28x"), "(x");
    EXPECT_EQ(utf8ToCodePage("\xF0\x9F\x98\x80ok"), "ok");
}

} // namespace
