/*
 * Checks how SDL keys, text, mouse input and window events become Win32-style window messages. Key
 * names are first looked up as keycodes, which are then mapped to virtual key numbers directly or
 * handed to a translator. The translator appends its messages to a vector that the caller owns,
 * and the tests compare whole sequences, so an extra message fails as surely as a missing one. It
 * also remembers which keys are held, so each test makes its own translator and the order of calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/os/MessageTranslator.h"
#include "engine/os/VirtualKeys.h"
#include "support/CaseName.h"

namespace {

using namespace os;

struct KeyCase {
    const char* name;
    int32_t virtualKey;
};

// GoogleTest finds this by argument-dependent lookup when it reports a case, and shows the key's
// name instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.name);
}

class VirtualKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTable, MapsSdlKeysToWin32Numbers)
{
    const int32_t keycode = keycodeFromName(GetParam().name);
    // An unknown name gives keycode 0, which itself maps to virtual key 0. Stopping here reports a
    // misspelt name as such and not as a wrong number in the table.
    ASSERT_NE(keycode, 0) << GetParam().name;
    EXPECT_EQ(virtualKeyFromKeycode(keycode), GetParam().virtualKey) << GetParam().name;
}

// The numbers carry no side and no keypad distinction where Win32 has one number for both: Left
// Shift is plain 16, and Return and Keypad Enter are both 13. Punctuation does not use its ASCII
// code: ";" is 186, not 59.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTable,
    ::testing::Values(KeyCase{"A", 65}, KeyCase{"Z", 90}, KeyCase{"0", 48}, KeyCase{"9", 57},
        KeyCase{"Backspace", 8}, KeyCase{"Tab", 9}, KeyCase{"Return", 13}, KeyCase{"Keypad Enter", 13},
        KeyCase{"Left Shift", 16}, KeyCase{"Right Ctrl", 17}, KeyCase{"Left Alt", 18}, KeyCase{"Pause", 19},
        KeyCase{"CapsLock", 20}, KeyCase{"Escape", 27}, KeyCase{"Space", 32}, KeyCase{"PageUp", 33},
        KeyCase{"PageDown", 34}, KeyCase{"End", 35}, KeyCase{"Home", 36}, KeyCase{"Left", 37},
        KeyCase{"Up", 38}, KeyCase{"Right", 39}, KeyCase{"Down", 40}, KeyCase{"Insert", 45},
        KeyCase{"Delete", 46}, KeyCase{"Keypad 0", 96}, KeyCase{"Keypad 9", 105}, KeyCase{"Keypad *", 106},
        KeyCase{"Keypad +", 107}, KeyCase{"Keypad -", 109}, KeyCase{"Keypad .", 110},
        KeyCase{"Keypad /", 111}, KeyCase{"F1", 112}, KeyCase{"F10", 121}, KeyCase{"F12", 123},
        KeyCase{";", 186}, KeyCase{"=", 187}, KeyCase{",", 188}, KeyCase{"-", 189}, KeyCase{".", 190},
        KeyCase{"/", 191}, KeyCase{"`", 192}, KeyCase{"[", 219}, KeyCase{"\\", 220}, KeyCase{"]", 221},
        KeyCase{"'", 222}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return test::caseName(info.param.name, " "); });

TEST(VirtualKeyTable, KeysWithoutANumberGiveZero)
{
    EXPECT_EQ(virtualKeyFromKeycode(keycodeFromName("F13")), 0);
    EXPECT_EQ(virtualKeyFromKeycode(0), 0);
    EXPECT_EQ(keycodeFromName("no such key"), 0);
}

// Keeps only the message numbers, in the order they were sent, so that one comparison covers
// count, order and kind.
std::vector<uint32_t> messagesOf(const std::vector<WindowMessage>& out)
{
    std::vector<uint32_t> messages;
    for (const WindowMessage& m : out)
        messages.push_back(m.message);
    return messages;
}

TEST(MessageTranslator, HeldKeysRepeatWithTheRepeatBit)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    const int32_t a = keycodeFromName("A");
    translator.key(true, a, 0, false, out);
    // The second press lacks the repeat flag but still counts as a repeat, because the translator
    // knows the key is down. The third has the flag, and the press after the release starts afresh
    // with lParam 1.
    translator.key(true, a, 0, false, out);
    translator.key(true, a, 0, true, out);
    translator.key(false, a, 0, false, out);
    translator.key(true, a, 0, false, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(
        messagesOf(out), (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}));
    EXPECT_EQ(out[0].wParam, 65u);
    EXPECT_EQ(out[0].lParam, 1);
    EXPECT_EQ(out[1].lParam, 1 | kKeyWasDown);
    EXPECT_EQ(out[2].lParam, 1 | kKeyWasDown);
    EXPECT_NE(out[3].lParam & kKeyReleased, 0);
    EXPECT_EQ(out[4].lParam, 1);
}

TEST(MessageTranslator, AltChordsAndF10AreSystemKeys)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.key(true, keycodeFromName("Left Alt"), ModAlt, false, out);
    translator.key(true, keycodeFromName("X"), ModAlt, false, out);
    translator.key(false, keycodeFromName("X"), ModAlt, false, out);
    translator.key(true, keycodeFromName("Return"), ModAlt, false, out);
    // F10 is a system key even with no modifier, on its press and on its release.
    translator.key(true, keycodeFromName("F10"), 0, false, out);
    translator.key(false, keycodeFromName("F10"), 0, false, out);
    EXPECT_EQ(messagesOf(out),
        (std::vector<uint32_t>{
            WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

TEST(MessageTranslator, ControlKeysMakeTheirCharacters)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    for (const char* name : {"Backspace", "Tab", "Return", "Escape"})
        translator.key(true, keycodeFromName(name), 0, false, out);
    translator.key(true, keycodeFromName("Return"), ModControl, false, out);
    // A printable key adds no WM_CHAR of its own, and neither does Ctrl with Return above. Only
    // the four plain control keys give characters: 8, 9, 13 and 27.
    translator.key(true, keycodeFromName("A"), 0, false, out);
    std::vector<uintptr_t> characters;
    for (const WindowMessage& m : out) {
        if (m.message == WM_CHAR)
            characters.push_back(m.wParam);
    }
    EXPECT_EQ(characters, (std::vector<uintptr_t>{8, 9, 13, 27}));
}

TEST(MessageTranslator, TextBecomesWindows1252Characters)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    // In UTF-8, C3 A9 is U+00E9 and becomes 0xE9, and E2 82 AC is the euro sign, which
    // Windows-1252 keeps at 0x80. E6 97 A5 has no place in that code page and is dropped, as is
    // the control character 7F.
    translator.text("a\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\x7F!", out);
    std::vector<uintptr_t> characters;
    for (const WindowMessage& m : out) {
        EXPECT_EQ(m.message, WM_CHAR);
        characters.push_back(m.wParam);
    }
    EXPECT_EQ(characters, (std::vector<uintptr_t>{'a', 0xE9, 0x80, '!'}));
}

TEST(MessageTranslator, MouseMessagesCarryPointAndButtons)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.mouseButton(true, true, -5, 700, MK_LBUTTON, ModShift, out);
    translator.mouseButton(false, false, 3, 4, 0, 0, out);
    translator.mouseMove(10, 20, MK_RBUTTON, ModControl, out);
    EXPECT_EQ(messagesOf(out), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE}));
    EXPECT_EQ(out[0].wParam, MK_LBUTTON | MK_SHIFT);
    // Each coordinate takes 16 bits of lParam, so -5 travels as 0xFFFB. Only the cast to a signed
    // 16-bit type brings the minus sign back; without it the value would read 65531.
    EXPECT_EQ(static_cast<int16_t>(out[0].lParam & 0xFFFF), -5);
    EXPECT_EQ(static_cast<int16_t>((out[0].lParam >> 16) & 0xFFFF), 700);
    EXPECT_EQ(out[2].wParam, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(out[2].lParam, makePointParam(10, 20));
}

// The two lists run in step: wParams[i] belongs to messages[i].
struct WindowEventCase {
    WindowEvent event;
    std::vector<uint32_t> messages;
    std::vector<uintptr_t> wParams;
};

void PrintTo(const WindowEventCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::to_string(static_cast<int>(c.event)));
}

class WindowEvents : public ::testing::TestWithParam<WindowEventCase> {};

TEST_P(WindowEvents, BecomeTheirMessages)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.windowEvent(GetParam().event, out);
    EXPECT_EQ(messagesOf(out), GetParam().messages);
    std::vector<uintptr_t> wParams;
    for (const WindowMessage& m : out)
        wParams.push_back(m.wParam);
    EXPECT_EQ(wParams, GetParam().wParams);
}

// Losing the focus is the one event with two messages, the deactivation before WM_KILLFOCUS. A
// close request goes through the system command SC_CLOSE, while Quit sends WM_CLOSE directly.
INSTANTIATE_TEST_SUITE_P(Events, WindowEvents,
    ::testing::Values(WindowEventCase{WindowEvent::FocusGained, {WM_ACTIVATE}, {WA_ACTIVE}},
        WindowEventCase{WindowEvent::FocusLost, {WM_ACTIVATE, WM_KILLFOCUS}, {WA_INACTIVE, 0}},
        WindowEventCase{WindowEvent::CloseRequested, {WM_SYSCOMMAND}, {SC_CLOSE}},
        WindowEventCase{WindowEvent::Quit, {WM_CLOSE}, {0}},
        WindowEventCase{WindowEvent::Minimized, {WM_SYSCOMMAND}, {SC_MINIMIZE}},
        WindowEventCase{WindowEvent::Maximized, {WM_SYSCOMMAND}, {SC_MAXIMIZE}},
        WindowEventCase{WindowEvent::Restored, {WM_SYSCOMMAND}, {SC_RESTORE}},
        WindowEventCase{WindowEvent::Exposed, {WM_PAINT}, {0}}),
    [](const ::testing::TestParamInfo<WindowEventCase>& info) {
        return "Event" + std::to_string(static_cast<int>(info.param.event));
    });

TEST(MessageTranslator, LosingTheFocusForgetsHeldKeys)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.key(true, keycodeFromName("A"), 0, false, out);
    translator.windowEvent(WindowEvent::FocusLost, out);
    // This empties only the collected messages. What the translator remembers about held keys is
    // left to the focus loss above, so lParam 1 below, without the was-down bit, shows that A was
    // forgotten.
    out.clear();
    translator.key(true, keycodeFromName("A"), 0, false, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].lParam, 1);
}

} // namespace
