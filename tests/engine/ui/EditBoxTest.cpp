/*
 * Drives a text box the way an app does, by firing character, key and key repeat signals, and
 * checks its text, cursor and reports. The fixture replaces the clipboard and the Control key with
 * global variables, then sets up and activates a box that holds 12 characters. The two readers are
 * static hooks shared by all boxes, so they are installed before each test and taken out after it.
 */
#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>
#include <string>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/ControlKey.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"
#include "support/UiTestApp.h"

using engine::EditBox;
using engine::Ref;
using engine::Vec2;

namespace {

// The readers capture nothing, so the values they return live outside the fixture, and its
// constructor resets them for each test.
std::string g_clipboard;
bool g_clipboardHasText = false;
bool g_controlHeld = false;

class EditBoxTest : public ::testing::Test {
protected:
    EditBoxTest()
    {
        g_clipboard.clear();
        g_clipboardHasText = false;
        g_controlHeld = false;
        // The text and the result are set apart from each other, so a test can leave text in place
        // while the reader reports none.
        EditBox::setClipboardReader([](std::string& text) {
            text = g_clipboard;
            return g_clipboardHasText;
        });
        engine::ControlKey::setReader([] { return g_controlHeld; });
        box->setParts("field_200x20.png", "cursor_2x16.png", "font.xml");
        box->setMaxLength(12);
        box->setBlinkTime(0.5f);
        box->setCursorOffset(Vec2(4, 2));
        box->activate();
    }
    ~EditBoxTest() override
    {
        EditBox::setClipboardReader(nullptr);
        engine::ControlKey::setReader(nullptr);
    }

    void type(const std::string& text)
    {
        // The cast keeps bytes above 127 positive where char is signed: the byte e9 is sent as 233
        // and not as -23.
        for (char c : text)
            app.characterSignal.fire(static_cast<unsigned char>(c));
    }
    void key(int32_t code) { app.keyDownSignal.fire(code); }
    void paste(const std::string& text)
    {
        g_clipboard = text;
        g_clipboardHasText = true;
        g_controlHeld = true;
        key(EditBox::kV);
        // Control with V also arrives as character 22, a control code that must not end up in the
        // text.
        app.characterSignal.fire(22);
        g_controlHeld = false;
    }
    float cursorX() { return box->getCursor()->getX(); }
    void step(float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        box->update(event);
    }

    test::UiTestApp app;
    Ref<EditBox> box = new EditBox;
};

TEST_F(EditBoxTest, TypingStopsAtTheLimitAndPastingThenAddsNothing)
{
    type("Player Number One");
    EXPECT_EQ(box->getText(), "Player Numbe");
    EXPECT_EQ(box->getTextItem()->getText(), "Player Numbe");
    paste("xyz");
    EXPECT_EQ(box->getText(), "Player Numbe");
    // The cursor starts at offset 4 and moves 8 for each character, so 12 characters put it at
    // 100.
    EXPECT_FLOAT_EQ(cursorX(), 4 + 12 * 8);
}

TEST_F(EditBoxTest, OnlyPrintableCharactersAreTyped)
{
    // The literal is split because a hex escape swallows all hex digits after it, such as the d
    // that follows 7f.
    type(std::string("a\tb\rc\x7f"
                     "d\xe9"
                     "e",
        9));
    // As characters, 8 and 27 do nothing. Deleting goes through the key signal instead.
    app.characterSignal.fire(8);
    app.characterSignal.fire(27);
    EXPECT_EQ(box->getText(), "abcde");
}

TEST_F(EditBoxTest, APasteIntoLittleRoomTakesWhatFitsAndPutsTheCursorAfterIt)
{
    type("Player12");
    key(EditBox::kHome);
    // The cursor now stands after the P, and 12 - 8 leaves room for four characters. The paste
    // inserts abcd there and moves the cursor from 1 to 5.
    key(EditBox::kRight);
    paste("abcdefghijk");
    EXPECT_EQ(box->getText(), "Pabcdlayer12");
    EXPECT_EQ(box->getCursorIndex(), 5);
    EXPECT_FLOAT_EQ(cursorX(), 4 + 5 * 8);
}

TEST_F(EditBoxTest, PastedTextIsFilteredLikeTypedText)
{
    paste(std::string("ab\ncd\x01"
                      "e\xff"
                      "f",
        9));
    EXPECT_EQ(box->getText(), "abcdef");
    box->setMaxLength(8);
    // There is room for two characters. The tabs must be dropped before the text is cut, or they
    // would use up that room and nothing would be added.
    paste(std::string("\t\t\t\tgh", 6));
    EXPECT_EQ(box->getText(), "abcdefgh");
    paste(std::string("ij\0kl", 5));
    EXPECT_EQ(box->getText(), "abcdefgh");
}

TEST_F(EditBoxTest, VWithoutControlOrAnEmptyClipboardPastesNothing)
{
    g_clipboard = "text";
    g_clipboardHasText = true;
    key(EditBox::kV);
    EXPECT_EQ(box->getText(), "");
    // The text is still in the variable, so this checks that the box heeds the reader's result.
    g_clipboardHasText = false;
    g_controlHeld = true;
    key(EditBox::kV);
    EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, CursorKeysMoveWithinTheText)
{
    type("abcd");
    // The steps run on one box, each starting where the last one ended. With the cursor at 1,
    // Delete takes the b and stays at 1, while Backspace at 3 takes the d and moves to 2.
    struct Step {
        int32_t key;
        int32_t index;
        const char* text;
    } steps[] = {
        { EditBox::kHome, 0, "abcd" },
        { EditBox::kLeft, 0, "abcd" },
        { EditBox::kBackspace, 0, "abcd" },
        { EditBox::kRight, 1, "abcd" },
        { EditBox::kDelete, 1, "acd" },
        { EditBox::kEnd, 3, "acd" },
        { EditBox::kRight, 3, "acd" },
        { EditBox::kDelete, 3, "acd" },
        { EditBox::kBackspace, 2, "ac" },
        { 38, 2, "ac" },
        { 40, 2, "ac" },
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(box->getCursorIndex(), s.index) << s.key;
        EXPECT_EQ(box->getText(), s.text) << s.key;
        EXPECT_FLOAT_EQ(cursorX(), 4 + 8.0f * static_cast<float>(s.index));
    }
    type("X");
    EXPECT_EQ(box->getText(), "acX");
}

TEST_F(EditBoxTest, KeysThatChangeNothingStillShowTheCursorAndRestartTheBlink)
{
    // The blink time is 0.5, so 0.6 seconds are enough to hide the cursor.
    step(0.6f);
    ASSERT_FALSE(box->getCursor()->isVisible());
    key(EditBox::kBackspace);
    EXPECT_TRUE(box->getCursor()->isVisible());
    // Backspace on the empty text restarted the blink, so the cursor still shows after 0.4 seconds
    // and goes once 0.6 have passed.
    step(0.4f);
    EXPECT_TRUE(box->getCursor()->isVisible());
    step(0.2f);
    EXPECT_FALSE(box->getCursor()->isVisible());
    // A key the box has no use for does not bring the cursor back.
    key(38);
    EXPECT_FALSE(box->getCursor()->isVisible());
}

TEST_F(EditBoxTest, KeyRepeatRunsTheKeyThatManyTimes)
{
    type("abcdef");
    app.keyRepeatSignal.fire(EditBox::kBackspace, 3);
    EXPECT_EQ(box->getText(), "abc");
    // A count of zero or below runs the key not at all.
    app.keyRepeatSignal.fire(EditBox::kBackspace, 0);
    app.keyRepeatSignal.fire(EditBox::kBackspace, -4);
    EXPECT_EQ(box->getText(), "abc");
}

TEST_F(EditBoxTest, TwoActiveBoxesBothReceiveEveryCharacterAndAnInactiveOneNone)
{
    Ref<EditBox> other = new EditBox;
    other->setMaxLength(5);
    other->activate();
    type("hi");
    EXPECT_EQ(box->getText(), "hi");
    EXPECT_EQ(other->getText(), "hi");
    other->deactivate();
    type("!");
    EXPECT_EQ(other->getText(), "hi");
    EXPECT_EQ(box->getText(), "hi!");
    EXPECT_FALSE(other->testOwnFlags(engine::Component::Update));
}

TEST_F(EditBoxTest, ThePartsAreBackgroundTextAndCursorInThatOrder)
{
    ASSERT_EQ(box->getChildCount(), 3u);
    EXPECT_EQ(box->getChild(0)->getTypeName(), "Image");
    EXPECT_EQ(box->getChild(1), box->getTextItem());
    EXPECT_EQ(box->getChild(2), box->getCursor());
    box->setTextOffset(Vec2(3, 4));
    EXPECT_EQ(box->getTextItem()->getPosition(), Vec2(3, 4));
    // Moving the text leaves the cursor at its own offset from the fixture.
    EXPECT_EQ(box->getCursor()->getPosition(), Vec2(4, 2));
}

} // namespace

namespace {

// Setting the text filters and cuts it as typing does, puts the cursor after it, and is reported like any
// other change.
TEST_F(EditBoxTest, SetTextFiltersCutsAndReportsTheChange)
{
    struct Case {
        std::string given, shown;
    };
    const Case cases[] = {
        { "short", "short" },
        { "a much longer text than fits", "a much longe" },
        { std::string("t\ta\x01" "b\xe9", 5), "tab" },
        { "", "" },
    };
    std::vector<std::string> reported;
    struct Listener : engine::SignalReceiver {
        std::vector<std::string>* out;
        void heard(const std::string& text) { out->push_back(text); }
    } listener;
    listener.out = &reported;
    box->textSignal.connect(&listener, &Listener::heard);
    for (const Case& c : cases) {
        box->setText(c.given);
        EXPECT_EQ(box->getText(), c.shown);
        EXPECT_EQ(box->getTextItem()->getText(), c.shown);
        EXPECT_EQ(box->getCursorIndex(), static_cast<int32_t>(c.shown.size()));
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), c.shown);
    }
    type("xy");
    // The report carries the whole text after the change, not just the character typed last.
    EXPECT_EQ(reported.back(), "xy");
}

} // namespace
