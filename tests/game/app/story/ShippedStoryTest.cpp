// The shipped story scenes read through the game's own readers from the built data tree: every script of
// every story hero reads without a log line, and every component, picture, portrait and sound it names is
// there. A frame in the middle of a dialog is drawn into the build tree for a look by eye.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <set>

#include "StoryFiles.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/Container.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/Sequence.h"
#include "game/app/story/StoryReader.h"
#include "game/app/story/StoryScreen.h"
#include "game/app/story/StoryStep.h"
#include "game/data/DataTree.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"
#include "support/FakeApp.h"
#include "support/NullRunHost.h"

namespace {

using engine::Ref;
using namespace game;
namespace fs = std::filesystem;

// The heroes that have story scripts. Doc is left out, since setStory refuses him.
const char* const kStoryHeroes[] = { "Derad", "Dizzy", "Rizzo", "Bozz" };
// Doc belongs here because the themes and the unlock pictures are checked for him as well.
const char* const kHeroes[] = { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" };

// The Game as the story screen asks it, with a shipped hero theme.
class ShippedGame : public test::NullRunHost {
public:
    // Reads the member on each call, so a test changes hero by assigning to it between stories.
    std::string getHeroName() override { return hero; }
    Theme* getHeroTheme() const override { return heroTheme.get(); }
    // Gives the same format for any key, with one place for a name.
    std::string getString(const std::string&) const override { return "%s's medals"; }
    std::string getUserName() override { return "Robin"; }
    int32_t countMedals(game::GameMode mode, game::Medal medal) override
    {
        // Normal mode gives a count that differs by medal, three times its enum value; the other
        // modes give 1.
        return mode == game::GameMode::Normal ? static_cast<int32_t>(medal) * 3 : 1;
    }

    std::string hero = "Rizzo";
    // Empty until a test loads it; the frame test does so before the screen is loaded.
    Ref<Theme> heroTheme = new Theme;
};

// Holds the story screen over the built data tree. The screen is declared last and so goes first,
// before the game it was given a pointer to.
class ShippedStory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so a missing tree is reported once instead of
        // as a row of failed lookups. TearDown still runs.
        ASSERT_TRUE(fs::exists(paths.tree / "res/screenLayouts/storyScreen.xml")) << "the data tree is built";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        // The installation comes before loadScreen, which reads the screen from a layout file.
        engine::ScreenLayoutLoader::install();
        os::setDialogService(&dialogs);
    }

    void TearDown() override
    {
        // The service is a member of this fixture, so the global pointer must be reset before the
        // fixture is destroyed.
        os::setDialogService(nullptr);
        screen->clearStory();
    }

    // Gathers the lines into one message, so a failure shows the whole log together with what was
    // being read.
    void expectNothingLogged(const std::string& what)
    {
        std::string lines;
        for (const std::string& line : app.takeLog())
            lines += line;
        EXPECT_TRUE(lines.empty()) << what << " logged:\n" << lines;
    }

    // The story entries of the shipped normal manifest, and every scene the scripts are written for.
    std::set<std::string> storyNames()
    {
        // A set, so a scene named both here and in the manifest is read once, and the order is the
        // same on every run.
        std::set<std::string> names { "intro.xml", "chapter2.xml", "chapter3.xml", "chapter4.xml",
            "chapter5.xml", "finale.xml" };
        Ref<LevelManifest> manifest = new LevelManifest;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(manifest->load("res/levels/levelManifestNormal.xml"));
        for (int32_t i = 0; i < manifest->getEntryCount(); ++i)
            if (manifest->getEntryType(i) == ManifestEntryType::Story)
                names.insert(manifest->getEntryPath(i));
        return names;
    }

    // The layout is loaded before init. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void loadScreen()
    {
        ASSERT_TRUE(screen->loadLayout("res/screenLayouts/storyScreen.xml"));
        screen->init();
    }

    const test::DataPaths paths;
    test::FakeApp app;
    test::RecordedDialogs dialogs;
    ShippedGame game;
    Ref<StoryScreen> screen = new StoryScreen(&game);
};

TEST_F(ShippedStory, ScreenLayoutAndHeroThemesHoldEveryNameTheScreenLooksUp)
{
    loadScreen();
    EXPECT_TRUE(screen->isComplete());
    for (const char* name :
        { "playerCaption", "bronzeCountText", "silverCountText", "goldCountText", "platinumCountText" })
        EXPECT_NE(screen->getComponent(name), nullptr) << name;
    expectNothingLogged("the story screen");
    for (const char* hero : kHeroes) {
        Ref<Theme> theme = new Theme;
        // The log is checked straight after each load, so a line is reported under the hero that
        // caused it.
        ASSERT_NO_THROW(theme->load(std::string("res/Themes/heroTheme") + hero + ".xml"));
        expectNothingLogged(hero);
        for (const std::string name : { "heroStoryPortraitLg", "nobodyStoryPortrait" })
            EXPECT_NE(theme->getImage(name), nullptr) << hero << ": " << name;
        // The unlock notices show the hero from the story folder.
        EXPECT_NE(app.getImage(std::string("res/story/") + hero + ".jpg"), nullptr) << hero;
        expectNothingLogged(std::string(hero) + ".jpg");
    }
    for (const char* tune : { "res/music/musicLoop1.ogg", "res/music/bonusLoop.ogg" })
        EXPECT_TRUE(app.fileExists(tune)) << tune;
}

// Reads each script twice: through the screen, to see that it accepts the story, and through the
// reader, to look at the steps. What a step names is checked against the place that has to supply
// it: the hero's theme, the screen's layout, the sequence's theme or the sound folder.
TEST_F(ShippedStory, EveryScriptOfEveryStoryHeroReadsAndFindsWhatItNames)
{
    loadScreen();
    // Drops what loading the screen logged, so that the checks in the loop concern the scripts.
    app.takeLog();
    // The menu theme is optional in the tree. Without it the sound files are still checked, but
    // not their listing.
    const bool menuThemeShipped = fs::exists(paths.tree / "res/Themes/menuTheme.xml");
    const std::string menuTheme
        = menuThemeShipped ? test::readAll(paths.tree / "res/Themes/menuTheme.xml") : "";
    // Collected over all heroes and scenes, since a single script need not use every kind of step.
    std::set<std::string> kinds;
    for (const char* hero : kStoryHeroes) {
        Ref<Theme> portraits = new Theme;
        portraits->load(std::string("res/Themes/heroTheme") + hero + ".xml");
        // Must be set before setStory, which is asked for a scene by file name alone and depends
        // on the current hero.
        game.hero = hero;
        for (const std::string& name : storyNames()) {
            const std::string path = std::string("res/story/") + hero + "/" + name;
            SCOPED_TRACE(path);
            EXPECT_TRUE(screen->setStory(name));
            Ref<Sequence> sequence;
            ASSERT_NO_THROW(sequence = StoryReader::readScript(path));
            expectNothingLogged(path);
            ASSERT_NE(sequence, nullptr);
            ASSERT_NE(sequence->getTheme(), nullptr);
            ASSERT_GT(sequence->getStepCount(), 4);
            // A speaker's picture is found by name: "Rizzo" needs "RizzoStoryPortrait" in the
            // theme of the hero whose story is told.
            const auto portrait = [&](const std::string& speaker) {
                EXPECT_NE(portraits->getImage(speaker + "StoryPortrait"), nullptr) << speaker;
            };
            // The typed find also fails a part that exists but is not a container, which could not
            // take a picture or layout.
            const auto destination = [&](const std::string& dest) {
                EXPECT_NE(screen->find<engine::Container>(dest), nullptr) << dest;
            };
            for (int32_t i = 0; i < sequence->getStepCount(); ++i) {
                StoryStep* step = sequence->getStep(i);
                if (auto* dialog = dynamic_cast<DialogStep*>(step)) {
                    kinds.insert("dialog");
                    portrait(dialog->getSpeaker());
                    // Equality would mean the step still shows the placeholder text and not a line
                    // from the script.
                    EXPECT_NE(dialog->getText(), DialogStep::kDefaultText);
                } else if (auto* event = dynamic_cast<EventStep*>(step)) {
                    kinds.insert("event");
                    // A dialog step fires this same action with its speaker, so the parameter of a
                    // scripted one is a speaker too and needs a portrait.
                    if (event->getAction() == "dialogStart")
                        portrait(event->getParam());
                } else if (auto* image = dynamic_cast<ImageStep*>(step)) {
                    kinds.insert("image");
                    destination(image->getDest());
                    EXPECT_NE(sequence->getTheme()->getImage(image->getImage()), nullptr)
                        << image->getImage();
                } else if (auto* layout = dynamic_cast<LayoutStep*>(step)) {
                    kinds.insert("layout");
                    destination(layout->getDest());
                } else if (auto* sound = dynamic_cast<SoundStep*>(step)) {
                    kinds.insert("sound");
                    EXPECT_TRUE(app.fileExists("res/sounds/story/" + sound->getName() + ".ogg"))
                        << sound->getName();
                    if (menuThemeShipped) {
                        // The quotes are part of the search, so a name that is merely the tail or
                        // the start of a longer one does not count as listed.
                        EXPECT_NE(menuTheme.find("\"" + sound->getName() + "\""), std::string::npos)
                            << "the menu theme lists " << sound->getName();
                    }
                } else if (dynamic_cast<PauseStep*>(step)) {
                    kinds.insert("pause");
                } else if (auto* wait = dynamic_cast<WaitEventStep*>(step)) {
                    kinds.insert("waitEvent");
                    // The wait ends on this exact action, so a script with another spelling would
                    // stand still when the button is clicked.
                    EXPECT_EQ(wait->getWaitAction(), "dlgMoreClick");
                }
            }
            sequence->clear();
        }
    }
    // The seven are dialog, event, image, layout, sound, pause and waitEvent. A kind that drops
    // out of the scripts would leave its branch above untested.
    EXPECT_EQ(kinds.size(), 7u) << "the scripts use every step kind";
    game.hero = "Doc";
    EXPECT_FALSE(screen->setStory("intro.xml")) << "Doc sees no story";
}

// Where a component's origin lands in the window.
engine::Vec2 windowOrigin(engine::Component& component)
{
    engine::Vec2 at = component.getPosition();
    // Adds up the offsets along the parent chain: a part at (10, 5) in a parent at (40, 380) lands
    // at (50, 385).
    for (engine::Component* parent = component.getParent(); parent; parent = parent->getParent())
        at += parent->getPosition();
    return at;
}

// Every dialog of every script, typed out in the dialog box, is a paragraph with its first line indented:
// the first line starts 25 pixels in from the lines after it, which all start at one edge, and all of it
// lies on the box's face.
TEST_F(ShippedStory, EveryDialogIndentsItsFirstLineOnlyAndLiesInsideTheDialogBox)
{
    loadScreen();
    engine::TextTyper* typer = screen->getDialogTyper();
    auto* text = screen->find<engine::Container>("dialogText");
    engine::Component* frame = screen->getComponent("dialogFrame");
    ASSERT_NE(typer, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(typer->getFont(), nullptr);
    // Bounds are brought up to date before they are read, since nothing has been drawn yet that
    // could have done it.
    frame->recalcBounds();
    // The frame's bounds are taken in its parent's coordinates, so the parent's origin is what has
    // to be added to them.
    const engine::Vec2 frameAt = windowOrigin(*frame->getParent());
    const engine::RectF& box = frame->getBounds();
    // The width of the box's edge in pixels, which text must not touch.
    constexpr float kRim = 8.0f;
    // Glyphs leave differing gaps at their left side, so the first lit pixel of a line may stray
    // this far from where the line starts.
    constexpr int32_t kBearing = 3;
    constexpr int32_t kFirstLineIndent = 25;
    const engine::Vec2 origin = windowOrigin(*text);
    const int32_t lineHeight = typer->getFont()->getLineHeight();
    Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(640, 480);
    // Counts the dialogs of more than one line. The indent can be measured only on those, so with
    // none the test would pass without having checked it.
    int32_t wrapped = 0;
    for (const char* hero : kStoryHeroes) {
        for (const std::string& name : storyNames()) {
            const std::string path = std::string("res/story/") + hero + "/" + name;
            Ref<Sequence> sequence = StoryReader::readScript(path);
            ASSERT_NE(sequence, nullptr) << path;
            for (int32_t i = 0; i < sequence->getStepCount(); ++i) {
                auto* dialog = dynamic_cast<DialogStep*>(sequence->getStep(i));
                if (!dialog)
                    continue;
                // Uses the screen's own typer, so font and wrapping are the real ones; finish
                // shows the whole text without any frames passing.
                typer->setText(dialog->getText());
                typer->finish();
                Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
                context->setColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
                // The bitmap is shared by all dialogs, so it is blackened each time. Against
                // black, any lit pixel belongs to the text.
                context->fillRect(engine::Rect(0, 0, 640, 480));
                // The text is drawn by itself and not through its parents, so its place in the
                // window has to be set here.
                context->setTranslation(origin.x, origin.y);
                text->draw(*context);
                // A line's start is read across the middle of its band, where neither the line above's
                // descenders nor its own reach.
                std::vector<int32_t> lineStarts;
                // Cuts the window into bands of one line height from the text's top. A band with
                // no ink in its middle adds no line.
                for (int32_t top = static_cast<int32_t>(origin.y); top < 480; top += lineHeight) {
                    int32_t left = -1;
                    for (int32_t y = top; y < std::min(top + lineHeight, 480); ++y) {
                        // The middle half of the band: at a line height of 20, rows 5 to 14.
                        const bool middle = y >= top + lineHeight / 4 && y < top + 3 * lineHeight / 4;
                        int32_t first = -1, last = -1;
                        for (int32_t x = 0; x < 640; ++x) {
                            // The mask drops the alpha byte, which opaque black would otherwise
                            // set.
                            if ((test::pixelAt(*out, x, y) & 0xFFFFFFu) != 0) {
                                first = first < 0 ? x : first;
                                last = x;
                            }
                        }
                        if (first < 0)
                            continue;
                        // Tested on every row with ink and not just the middle ones, so tall
                        // letters and descenders must stay on the face as well.
                        EXPECT_TRUE(first >= frameAt.x + box.left + kRim && last < frameAt.x + box.right - kRim
                            && y >= frameAt.y + box.top + kRim && y < frameAt.y + box.bottom - kRim)
                            << path << ": \"" << dialog->getText() << "\" leaves the box in row " << y;
                        // The leftmost pixel over the middle rows, since a round or slanted letter
                        // does not reach its left edge in every row.
                        if (middle)
                            left = left < 0 ? first : std::min(left, first);
                    }
                    if (left >= 0)
                        lineStarts.push_back(left);
                }
                ASSERT_FALSE(lineStarts.empty()) << path;
                wrapped += lineStarts.size() > 1 ? 1 : 0;
                // Starts at the second line, which serves as the edge for the rest. A dialog of
                // one line skips the loop.
                for (size_t line = 1; line < lineStarts.size(); ++line) {
                    EXPECT_NEAR(lineStarts[line], lineStarts[1], kBearing)
                        << path << ": a later line of \"" << dialog->getText() << "\" starts off the paragraph's edge";
                    // Both edges can be off by a bearing, so the tolerance is doubled: a measured
                    // indent from 19 to 31 pixels passes.
                    EXPECT_NEAR(lineStarts.front() - lineStarts[line], kFirstLineIndent, 2 * kBearing)
                        << path << ": the first line of \"" << dialog->getText() << "\" is not indented once";
                }
            }
            sequence->clear();
        }
    }
    EXPECT_GT(wrapped, 0) << "some dialogs run over more than one line";
}

TEST_F(ShippedStory, FrameInTheMiddleOfADialogShowsSceneTextAndPortraits)
{
    // The portraits come from the game's hero theme, so it is filled before the screen and story
    // are set up.
    game.heroTheme->load("res/Themes/heroThemeRizzo.xml");
    loadScreen();
    ASSERT_TRUE(screen->setStory("intro.xml"));
    // The transition is reset before the intro begins, and from there on the updates below carry
    // the screen forward.
    screen->resetTransition();
    screen->beginIntro();
    engine::FrameEvent event;
    // At this step the limit of 600 frames comes to 20 seconds of story time.
    event.elapsed = 1.0f / 30.0f;
    // Through the intro and the title card to the narrator's line, and half of it typed.
    for (int32_t n = 0; n < 600; ++n) {
        screen->update(event);
        // There may be no sequence yet during the intro, and the current step may be of another
        // kind; both give null and the loop goes on.
        auto* dialog = screen->getSequence()
            ? dynamic_cast<DialogStep*>(screen->getSequence()->getStep(screen->getSequence()->getIndex()))
            : nullptr;
        // Stops once more than half of Rizzo's line shows, so the picture catches the typing under
        // way and leaves enough letters to count.
        if (dialog && dialog->getSpeaker() == "Rizzo"
            && screen->getDialogTyper()->getRevealed() > int32_t(dialog->getText().size()) / 2)
            break;
        // Stands in for the player's click. Without it a step that waits for the button would hold
        // the story until the frames run out.
        if (screen->getComponent("dlgMoreBtn")->isVisible())
            screen->onAction("dlgMoreClick");
    }
    ASSERT_EQ(screen->getStoryState(), StoryScreen::Story);
    expectNothingLogged("the scene");

    Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(640, 480);
    Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    // The sheets folder may not exist in a fresh build tree, and the picture is written into it.
    fs::create_directories(paths.data / "sheets");
    const fs::path png = paths.data / "sheets" / "storyDialog.png";
    test::writePng(png, *out);
    std::cout << "[ picture  ] " << png.string() << "\n";

    // Single pixels with a loose test of colour each, so small changes in the art do not matter.
    // The lambdas capture nothing and therefore fit a plain function pointer.
    const struct {
        const char* what;
        int32_t x, y;
        bool (*looks)(uint32_t);
    } cases[] = {
        // The meadow picture in the scene frame: green grass at the bottom of the frame.
        { "grass in the scene", 200, 240,
            [](uint32_t p) { return test::green(p) > test::red(p) && test::green(p) > test::blue(p); } },
        // Rizzo's red body (the colour Rizzo walks the maze in) in the speaker's socket.
        { "portrait", 62, 326, [](uint32_t p) { return test::red(p) > test::blue(p) + 40; } },
        // Rizzo's large portrait beside the scene.
        { "hero", 528, 220, [](uint32_t p) { return test::red(p) > test::blue(p) + 40; } },
    };
    for (const auto& c : cases) {
        const uint32_t p = test::pixelAt(*out, c.x, c.y);
        // Shows the pixel as a hexadecimal colour without its alpha byte, to make a failed case
        // readable.
        EXPECT_TRUE(c.looks(p)) << c.what << " at (" << c.x << "," << c.y << ") is " << std::hex
                                << (p & 0xFFFFFF);
    }
    // Typed text: bright letters on the dark dialog box.
    int32_t bright = 0;
    // Covers 74 rows of 560 pixels inside the box. More than 200 of these 41440 must be bright, a
    // small share, since letters are thin and half the line is not typed yet.
    for (int32_t y = 386; y < 460; ++y)
        for (int32_t x = 40; x < 600; ++x)
            bright += test::luminance(test::pixelAt(*out, x, y)) > 0.7f ? 1 : 0;
    EXPECT_GT(bright, 200);
}

} // namespace
