#include "engine/ui/OptionsScreen.h"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/SoundGameBase.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/FpsOverlay.h"
#include "engine/ui/TextItem.h"
#include "support/UiTestApp.h"

namespace {

using engine::Checkbox;
using engine::Ref;

// No registry key ever opens here, so values stored on the machine can't reach a test that way.
// The two rates are plain fields which a test sets before updating the overlay.
class OptionsTestApp : public test::UiTestApp {
public:
    OptionsTestApp() { setUseDiskFiles(true); }
    engine::RegistryKey* openRegistryKey(engine::RegistryRoot, const std::string&) override
    {
        return nullptr;
    }
    float getFrameRate() override { return frameRate; }
    int64_t getBlitRate() override { return blitRate; }

    float frameRate = 30.0f;
    int64_t blitRate = 0;
};

// Counts saves without calling the base class, so a test can check how often the settings would
// have been stored.
class CountingSettings : public engine::Settings {
public:
    CountingSettings()
        : Settings("Vantaro", "OttumDash!")
    {
    }
    void save() override { ++saves; }
    int saves = 0;
};

// Music and sound calls go into one list, so a test can check their order across both kinds as
// well as their values. Availability is fixed at construction.
class TestAudio : public engine::SoundGameBase {
public:
    explicit TestAudio(bool available)
        : m_available(available)
    {
    }
    bool isSoundAvailable() const override { return m_available; }
    void setMusicEnabled(bool on) override { calls.push_back(std::string("music ") + (on ? "on" : "off")); }
    void setSoundEnabled(bool on) override { calls.push_back(std::string("sound ") + (on ? "on" : "off")); }
    void getConfig(engine::AppConfig&) override { }
    void init(engine::App*) override { }
    void startScreenSaver(engine::App*) override { }
    void configureScreenSaver(engine::InstanceHandle, uintptr_t) override { }
    void terminate() override { }

    std::vector<std::string> calls;

private:
    bool m_available;
};

// The box names must match those passed to find and the actions those the screen handles. The key
// action offers a second way to toggleSound that does not pass through the box.
const char* const kOptionsLayout = R"(<layout>
  <checkBox uncheckedImg="off_16x16.png" checkedImg="on_16x16.png" name="soundOptionCheck" action="toggleSound"/>
  <checkBox uncheckedImg="off_16x16.png" checkedImg="on_16x16.png" name="musicOptionCheck" action="toggleMusic"
            y="20"/>
  <checkBox uncheckedImg="off_16x16.png" checkedImg="on_16x16.png" name="fullScreenOptionCheck"
            action="toggleFullScreen" y="40"/>
  <text string="Version" font="f.xml" name="VersionText" y="60"/>
  <keyAction key="s" action="toggleSound"/>
</layout>)";

// Inherits SignalReceiver so that its own onAction can be connected to the screen; passedOn then
// shows which actions got through.
class OptionsScreenTest : public ::testing::Test, public engine::SignalReceiver {
protected:
    OptionsScreenTest()
    {
        app.setBaseDirectory(::testing::TempDir());
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before loadLayout reads it.
        std::ofstream(::testing::TempDir() + "options.xml", std::ios::binary) << kOptionsLayout;
        EXPECT_TRUE(screen->loadLayout("options.xml"));
        screen->actionSignal.connect(this, &OptionsScreenTest::onAction);
    }

    void onAction(const std::string& action) { passedOn.push_back(action); }

    // Callers use the result unchecked, so the name has to be one from the layout.
    Checkbox* box(const char* name) { return screen->find<Checkbox>(name); }

    // Sends the full pointer sequence, ending with a leave, so that each click starts from a box
    // that is neither pressed nor hovered.
    void click(const char* name)
    {
        engine::MouseEvent event;
        Checkbox* target = box(name);
        target->mouseEnter(event);
        target->leftButtonDown(event);
        target->leftButtonUp(event);
        target->mouseLeave(event);
    }

    OptionsTestApp app;
    Ref<CountingSettings> settings = new CountingSettings;
    Ref<engine::OptionsScreen> screen = new engine::OptionsScreen;
    std::vector<std::string> passedOn;
};

TEST_F(OptionsScreenTest, WithoutASoundSystemTheSoundBoxesAreDimmedUncheckedAndDeaf)
{
    for (TestAudio* audio : { static_cast<TestAudio*>(nullptr), new TestAudio(false) }) {
        // The loop variable is a bare pointer; this reference owns the audio object for one pass
        // and releases it at the end. In the first pass it is simply null.
        Ref<TestAudio> hold = audio;
        screen->init(audio, settings.get());
        for (const char* name : { "soundOptionCheck", "musicOptionCheck" }) {
            EXPECT_FALSE(box(name)->isChecked()) << name;
            EXPECT_FALSE(box(name)->isInputEnabled()) << name;
            EXPECT_FLOAT_EQ(box(name)->getAlpha(), 0.8f) << name;
        }
        // Disabling input on the box does not close the way through the key, so the action itself
        // must change nothing when there is no sound.
        screen->handleKey('S');
        EXPECT_EQ(settings->saves, 0);
        // The box shows unchecked, but the stored choice stays on, so a run without sound doesn't
        // cost the player the setting.
        EXPECT_TRUE(settings->isSoundEnabled());
    }
}

TEST_F(OptionsScreenTest, WithSoundTheBoxesFollowTheSettings)
{
    Ref<TestAudio> audio = new TestAudio(true);
    settings->setMusicEnabled(false);
    screen->init(audio.get(), settings.get());
    EXPECT_TRUE(box("soundOptionCheck")->isChecked());
    EXPECT_FALSE(box("musicOptionCheck")->isChecked());
    EXPECT_TRUE(box("soundOptionCheck")->isInputEnabled());
    EXPECT_FLOAT_EQ(box("musicOptionCheck")->getAlpha(), 1.0f);
    // The layout's own string is kept as the prefix, and init appends a blank and the version.
    EXPECT_EQ(screen->find<engine::TextItem>("VersionText")->getText(),
        "Version " + app.getVersion());
}

TEST_F(OptionsScreenTest, TheFullScreenBoxFollowsTheRealDisplayMode)
{
    settings->setFullScreen(true);
    // The display was asked for a window and is in one, so init corrects the stored setting to
    // false to match it.
    app.setFullScreen(false);
    screen->init(nullptr, settings.get());
    EXPECT_FALSE(box("fullScreenOptionCheck")->isChecked());
    EXPECT_FALSE(settings->isFullScreen());

    click("fullScreenOptionCheck");
    EXPECT_TRUE(settings->isFullScreen());
    EXPECT_TRUE(app.isFullScreen());
    // The one save comes from the click; the correction made by init is not saved by itself.
    EXPECT_EQ(settings->saves, 1);
}

// A display without a window manager cannot grant full screen: the game goes on in a window and the
// player's choice stays in the store for the next start.
TEST_F(OptionsScreenTest, AFullScreenTheDisplayRefusesKeepsThePlayersChoice)
{
    settings->setFullScreen(true);
    // The refusal has to be in place before full screen is requested. The app then stays in a
    // window although full screen was asked for, and that is why init leaves the stored setting
    // alone here, unlike in the test above.
    app.refuseFullScreen = true;
    app.setFullScreen(true);
    screen->init(nullptr, settings.get());
    EXPECT_FALSE(box("fullScreenOptionCheck")->isChecked());
    EXPECT_TRUE(settings->isFullScreen());

    // The box is unchecked, so this click asks for full screen again. It is refused again: the box
    // goes back to unchecked, the stored choice stays true, and the settings are still saved once.
    click("fullScreenOptionCheck");
    EXPECT_TRUE(settings->isFullScreen());
    EXPECT_FALSE(box("fullScreenOptionCheck")->isChecked());
    EXPECT_EQ(settings->saves, 1);

    // Once the display agrees, the same click takes effect. The next one is a real choice of a
    // window, so now the stored setting does become false.
    app.refuseFullScreen = false;
    click("fullScreenOptionCheck");
    EXPECT_TRUE(app.isFullScreen());
    EXPECT_TRUE(box("fullScreenOptionCheck")->isChecked());
    click("fullScreenOptionCheck");
    EXPECT_FALSE(settings->isFullScreen());
    EXPECT_FALSE(app.isFullScreen());
}

// Both settings start on, so two music clicks give off and then on, and one sound click gives off.
// Three clicks make three audio calls, three saves and three actions passed on.
TEST_F(OptionsScreenTest, EachToggleAppliesAndSavesTheSettingsAndIsPassedOn)
{
    Ref<TestAudio> audio = new TestAudio(true);
    screen->init(audio.get(), settings.get());
    click("musicOptionCheck");
    click("musicOptionCheck");
    click("soundOptionCheck");
    EXPECT_EQ(audio->calls, (std::vector<std::string> { "music off", "music on", "sound off" }));
    EXPECT_TRUE(settings->isMusicEnabled());
    EXPECT_FALSE(settings->isSoundEnabled());
    EXPECT_EQ(settings->saves, 3);
    EXPECT_EQ(passedOn, (std::vector<std::string> { "toggleMusic", "toggleMusic", "toggleSound" }));

    // An action the screen doesn't know is passed on but saves nothing, so the count stays at 3.
    screen->onAction("somethingElse");
    EXPECT_EQ(settings->saves, 3);
    EXPECT_EQ(passedOn.back(), "somethingElse");
}

// No layout is loaded, so there are no boxes to find. Neither init nor the actions may rely on
// one, and an action without its box must not touch the audio or save.
TEST(OptionsScreenMissingParts, AnActionWhoseBoxIsMissingDoesNothing)
{
    OptionsTestApp app;
    Ref<CountingSettings> settings = new CountingSettings;
    Ref<engine::OptionsScreen> screen = new engine::OptionsScreen;
    Ref<TestAudio> audio = new TestAudio(true);
    screen->init(audio.get(), settings.get());
    for (const char* action : { "toggleSound", "toggleMusic", "toggleFullScreen" })
        screen->onAction(action);
    EXPECT_EQ(settings->saves, 0);
    EXPECT_TRUE(audio->calls.empty());
}

TEST(FpsOverlay, ShowsTheFrameRateAndAZeroPaddedBlitRate)
{
    OptionsTestApp app;
    app.blitRate = 1234567;
    Ref<engine::FpsOverlay> overlay = new engine::FpsOverlay("res/fonts/ArialNarrow14.xml");
    engine::FrameEvent event;
    event.elapsed = 1.0f / 30.0f;
    overlay->update(event);
    EXPECT_EQ(overlay->getFrameRateText()->getText(), "FPS: 30.00");
    // The blit rate is padded to 12 digits, so the seven of 1234567 get five zeros in front.
    EXPECT_EQ(overlay->getBlitRateText()->getText(), "PPS: 000001234567");
    EXPECT_EQ(overlay->getBlitRateText()->getY(), 30.0f);
    EXPECT_FALSE(overlay->isInputEnabled());
    EXPECT_TRUE(overlay->isVisible());

    // Twelve digits is a minimum width: this 13-digit value is printed whole, and it is too large
    // for 32 bits. The event is the same as before while the text changes to inf, so the rate
    // shown comes from the app and not from the elapsed time.
    app.blitRate = 9000000000000LL;
    app.frameRate = std::numeric_limits<float>::infinity();
    overlay->update(event);
    EXPECT_EQ(overlay->getFrameRateText()->getText(), "FPS: inf");
    EXPECT_EQ(overlay->getBlitRateText()->getText(), "PPS: 9000000000000");
}

} // namespace
