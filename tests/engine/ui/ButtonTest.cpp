/*
 * Drives image buttons, text buttons and a checkbox with mouse and frame signals fired on a fake
 * app, and checks what they report, show and play. The fixture puts one button into an active
 * scene, so a fired move or press passes through the scene to the button under the pointer. A
 * press makes the scene capture the button until the release, which is why events outside it still
 * count. Listeners write to a log that the tests compare as a sequence, so order matters as much
 * as content.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Scene.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Bitmap;
using engine::ButtonState;
using engine::Component;
using engine::Point;
using engine::Ref;
using engine::Vec2;

namespace {

// Turns each callback into one "event action" string, so a whole exchange can be compared as a
// list.
class ListenerLog : public engine::ButtonListener {
public:
    void onButtonEnter(const std::string& action) override { log.push_back("enter " + action); }
    void onButtonLeave(const std::string& action) override { log.push_back("leave " + action); }
    void onButtonPress(const std::string& action) override { log.push_back("press " + action); }
    void onButtonRelease(const std::string& action) override { log.push_back("release " + action); }
    void onButtonClick(const std::string& action) override { log.push_back("click " + action); }

    // Swapping empties the log, so the next check sees only what came after this call.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
};

// The button covers x 100 to 140 and y 100 to 120: the tests use (105, 105) as a point on it and
// (300, 300) or (400, 400) as points off it. Only the up picture is given, so the other two looks
// are derived from it.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest()
    {
        scene->activate();
        up = app.getImage("up_40x20.png");
        over = app.getImage("over_40x20.png");
        pressed = app.getImage("pressed_40x20.png");
        button->setImages(up, nullptr, nullptr);
        button->setPositionXY(100, 100);
        button->addButtonListener(&listener, "go");
        scene->addChild(button);
        // A frame of zero length updates the scene once before the first mouse event without using
        // up any animation time.
        tick(0.0f);
    }

    void tick(float seconds) { app.updateSignal.fire(test::frame(seconds)); }
    void move(int x, int y) { app.mouseMoveSignal.fire(Point(x, y)); }
    void down(int x, int y) { app.leftButtonDownSignal.fire(Point(x, y)); }
    // The underscore keeps the name apart from the bitmap member up.
    void up_(int x, int y) { app.leftButtonUpSignal.fire(Point(x, y)); }

    // Declared first, so it is built before the scene and the button and destroyed after the
    // scene.
    test::UiTestApp app;
    Ref<engine::Scene> scene = new engine::Scene;
    engine::ImageButton* button = new engine::ImageButton;
    Bitmap* up = nullptr;
    Bitmap* over = nullptr;
    Bitmap* pressed = nullptr;
    ListenerLog listener;
};

// While the button is held, moving off reports a release and moving back a press, with no leave or
// enter between them. Only the mouse-up over the button adds the click, after the release.
TEST_F(ButtonTest, PressOffBackAndReleaseClicks)
{
    move(105, 105);
    down(105, 105);
    move(300, 300);
    move(105, 105);
    up_(105, 105);
    EXPECT_EQ(listener.take(),
        (std::vector<std::string> {
            "enter go", "press go", "release go", "press go", "release go", "click go" }));
    EXPECT_EQ(button->getState(), ButtonState::Over);
    EXPECT_EQ(scene->getCapture(), nullptr);
}

TEST_F(ButtonTest, PressOffAndReleaseOutsideLeavesWithoutAClick)
{
    move(105, 105);
    down(105, 105);
    move(300, 300);
    // The release was already reported on moving off, so the mouse-up adds just the leave that was
    // held back during the capture.
    up_(300, 300);
    EXPECT_EQ(
        listener.take(), (std::vector<std::string> { "enter go", "press go", "release go", "leave go" }));
    EXPECT_EQ(button->getState(), ButtonState::Up);
    EXPECT_EQ(scene->getCapture(), nullptr);
}

TEST_F(ButtonTest, ALeftPressInAnyStateButOverDoesNothing)
{
    // The handler is called directly, without a move first, so the button is still Up. The event
    // carries the scene so that a capture, if one were taken, would show in getCapture().
    engine::MouseEvent event;
    event.scene = scene.get();
    button->leftButtonDown(event);
    EXPECT_TRUE(listener.take().empty());
    EXPECT_EQ(scene->getCapture(), nullptr);
    EXPECT_EQ(button->getState(), ButtonState::Up);
}

TEST_F(ButtonTest, TheSelectorShowsTheStatesLookWithTintsForMissingPictures)
{
    // The children are ordered up, over, pressed. With only an up picture, both other looks reuse
    // it under an additive tint, 0.3 for over and 0.4 for pressed.
    engine::Selector* selector = button->getSelector();
    ASSERT_EQ(selector->getCount(), 3);
    auto* overImage = static_cast<engine::Image*>(selector->getChild(1));
    auto* pressedImage = static_cast<engine::Image*>(selector->getChild(2));
    EXPECT_EQ(overImage->getBitmap(), up);
    EXPECT_EQ(overImage->getColorMode(), engine::ColorMode::Additive);
    EXPECT_FLOAT_EQ(overImage->getColor().r, 0.3f);
    EXPECT_EQ(pressedImage->getBitmap(), up);
    EXPECT_FLOAT_EQ(pressedImage->getColor().g, 0.4f);

    move(105, 105);
    EXPECT_EQ(selector->getSelectedIndex(), 1);
    down(105, 105);
    EXPECT_EQ(selector->getSelectedIndex(), 2);
    move(300, 300);
    EXPECT_EQ(selector->getSelectedIndex(), 0);

    // A missing pressed picture falls back to the over picture when there is one, and then needs
    // no tint. The up picture has no fallback, so a null there is refused.
    ASSERT_TRUE(button->setImages(up, over, nullptr));
    EXPECT_EQ(selector->getCount(), 3);
    pressedImage = static_cast<engine::Image*>(selector->getChild(2));
    EXPECT_EQ(pressedImage->getBitmap(), over);
    EXPECT_EQ(pressedImage->getColorMode(), engine::ColorMode::None);
    EXPECT_FALSE(button->setImages(nullptr, over, pressed));
}

TEST_F(ButtonTest, TheCentrePivotMovesThePicturesPivot)
{
    // The pivot is written to the bitmap itself, half of 40x20. The flag is set before the
    // pictures are given.
    Ref<engine::ImageButton> centred = new engine::ImageButton;
    centred->setCenterPivot(true);
    centred->setImages(pressed, nullptr, nullptr);
    EXPECT_EQ(pressed->getPivot(), Point(20, 10));
}

TEST_F(ButtonTest, LeavingHalfwayThroughTheGrowthShrinksBackFromThere)
{
    // Growing from 1 to 2 takes a second, so half a second reaches 1.5. Shrinking runs at the same
    // speed from there: 0.25 seconds give 1.25, and another 0.25 end at 1, without a jump to 2
    // first.
    button->setScaleTime(1.0f);
    button->setOverScale(Vec2(2, 2));
    move(105, 105);
    tick(0.5f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.5f);
    move(400, 400);
    tick(0.25f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.25f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.0f);
    EXPECT_EQ(button->getScalePhase(), engine::ScalePhase::AtUp);
}

TEST_F(ButtonTest, AZeroScaleTimeJumpsToTheEndScale)
{
    button->setScaleTime(0.0f);
    // The over scale multiplies the base scale: 2 * 1.5 = 3. Leaving returns to the base of 2, not
    // to 1.
    button->setBaseScale(2, 2);
    button->setOverScale(Vec2(1.5f, 1.5f));
    move(105, 105);
    tick(0.1f);
    EXPECT_FLOAT_EQ(button->getScale().x, 3.0f);
    EXPECT_EQ(button->getScalePhase(), engine::ScalePhase::AtOver);
    move(400, 400);
    tick(0.1f);
    EXPECT_FLOAT_EQ(button->getScale().y, 2.0f);
}

TEST_F(ButtonTest, EqualScalesLeaveTheGivenScaleAlone)
{
    // No base or over scale is set here, so there is nothing to animate, and hovering must not
    // overwrite a scale set directly.
    button->setScaleXY(0.5f, 0.7f);
    move(105, 105);
    tick(0.3f);
    EXPECT_EQ(button->getScale(), Vec2(0.5f, 0.7f));
}

TEST_F(ButtonTest, BlinkingFadesOutAndInAndRestartsWhenThePointerLeaves)
{
    // The period is the time of one fade: alpha falls from 1 to 0 in the first second and rises in
    // the next, so 1.25 seconds in it is 0.25.
    button->setBlinkPeriod(1.0f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 0.75f);
    tick(0.75f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 0.0f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 0.25f);
    // Entering and leaving starts the blink again from full alpha. A period of 0 then ends it,
    // with alpha staying at 1.
    move(105, 105);
    move(400, 400);
    tick(0.0f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    button->setBlinkPeriod(0.0f);
    tick(0.5f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    EXPECT_FALSE(button->isBlinking());
}

TEST_F(ButtonTest, DeactivatingAHeldButtonSetsUpWithoutTellingAnyone)
{
    move(105, 105);
    down(105, 105);
    // Drops the enter and press entries, so the empty log below shows that deactivating reports
    // neither a release nor a leave.
    listener.take();
    button->deactivate();
    EXPECT_EQ(button->getState(), ButtonState::Up);
    EXPECT_TRUE(listener.take().empty());
    EXPECT_FALSE(button->isInputEnabled());
    button->activate();
    EXPECT_TRUE(button->isInputEnabled());
}

TEST_F(ButtonTest, AButtonWithoutSoundsStaysSilent)
{
    // Sound recording is not switched on in the app here; the press and release must still run
    // through to the click.
    button->setSounds("sounds/over.ogg", "sounds/press.ogg");
    move(105, 105);
    down(105, 105);
    up_(105, 105);
    EXPECT_EQ(listener.take().back(), "click go");
}

TEST_F(ButtonTest, ACheckboxShowsTheOldFlagsOverLookThenTheNewOneThenTellsItsListeners)
{
    // Notes the look shown at the moment of the callback, which proves that the picture has
    // changed before listeners hear of the click.
    struct Watcher : ListenerLog {
        void onButtonClick(const std::string& action) override
        {
            log.push_back(
                "click " + action + " shows " + std::to_string(box->getSelector()->getSelectedIndex()));
        }
        engine::Checkbox* box = nullptr;
    } watcher;
    auto* box = new engine::Checkbox;
    watcher.box = box;
    ASSERT_TRUE(box->setImages(app.getImage("u_10x10.png"), nullptr, app.getImage("c_10x10.png"), nullptr));
    box->setPositionXY(300, 0);
    box->addButtonListener(&watcher, "sound");
    scene->addChild(box);
    tick(0.0f);

    // The looks are 0 unchecked, 1 unchecked under the pointer, 2 checked, 3 checked under the
    // pointer. Hovering gives 1, the click sets the flag and gives 3, and moving away gives 2.
    move(305, 5);
    EXPECT_EQ(box->getSelector()->getSelectedIndex(), 1);
    down(305, 5);
    up_(305, 5);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(watcher.log.back(), "click sound shows 3");
    move(500, 400);
    EXPECT_EQ(box->getSelector()->getSelectedIndex(), 2);

    watcher.take();
    // Setting the flag from code changes the look but tells no listener.
    box->setChecked(false);
    EXPECT_TRUE(watcher.log.empty());
    EXPECT_EQ(box->getSelector()->getSelectedIndex(), 0);
    EXPECT_FALSE(box->setImages(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ButtonTest, ATextButtonsAddColoursTintTheLabelAdditively)
{
    auto* text = new engine::TextButton;
    // A pressed font without an over font is refused, while an over font alone is enough.
    EXPECT_FALSE(text->setFonts("up.xml", "", "active.xml"));
    ASSERT_TRUE(text->setFonts("up.xml", "wide.xml", ""));
    text->setText("Play");
    text->setAddColors(engine::Color(0.25f, 0, 0), engine::Color(0.5f, 0.25f, 0, 1), engine::Color(1, 0, 0, 1));
    text->setPositionXY(0, 300);
    scene->addChild(text);
    tick(0.0f);

    // Untouched, the label already has the up colour (left white, the additive tint paints it all white).
    test::RecordingRenderContext untouched;
    scene->draw(untouched);
    ASSERT_EQ(untouched.callsOf("text").size(), 1u);
    EXPECT_FLOAT_EQ(untouched.callsOf("text")[0].color.r, 0.25f);
    EXPECT_FLOAT_EQ(untouched.callsOf("text")[0].color.g, 0.0f);

    test::RecordingRenderContext context;
    // No tick follows the move: the over colour and font must already be in place for the next
    // draw.
    move(5, 305);
    scene->draw(context);
    const auto calls = context.callsOf("text");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].colorMode, engine::ColorMode::Additive);
    EXPECT_FLOAT_EQ(calls[0].color.r, 0.5f);
    EXPECT_EQ(calls[0].font, app.getFont("wide.xml"));
    EXPECT_EQ(text->getText(), "Play");

    // No pressed font was given, so the pressed label keeps the over font.
    down(5, 305);
    EXPECT_EQ(text->getLabel()->getFont(), app.getFont("wide.xml"));
}

// The over sound plays on entering, the press sound on pressing; coming back over the button while it is held
// plays neither.
TEST_F(ButtonTest, EnteringPlaysTheOverSoundAndPressingThePressSound)
{
    app.recordSounds = true;
    button->setSounds("sounds/over.ogg", "sounds/press.ogg");
    move(105, 105);
    // The whole map is compared, so a press sound played too early would fail here as an extra
    // entry.
    EXPECT_EQ(app.soundPlays, (std::map<std::string, int> { { "sounds/over.ogg", 1 } }));
    down(105, 105);
    EXPECT_EQ(app.soundPlays, (std::map<std::string, int> { { "sounds/over.ogg", 1 }, { "sounds/press.ogg", 1 } }));
    // Coming back while held reports another press to listeners, yet the counts stay at one each.
    // Only a fresh entry after the release plays the over sound again.
    move(300, 300);
    move(105, 105);
    up_(105, 105);
    EXPECT_EQ(app.soundPlays, (std::map<std::string, int> { { "sounds/over.ogg", 1 }, { "sounds/press.ogg", 1 } }));
    move(300, 300);
    move(105, 105);
    EXPECT_EQ(app.soundPlays["sounds/over.ogg"], 2);
}

} // namespace
