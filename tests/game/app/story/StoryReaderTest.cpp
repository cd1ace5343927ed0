/*
 * Runs StoryReader::readScript on small XML files and checks the Sequence it returns together with
 * the lines it logs. A test writes its themes and layouts first, then wraps a script body in a
 * story root, and describeAll() flattens the resulting steps into strings that can be compared in
 * order. Script errors are reported in three ways, which the tests keep apart: a bad step is
 * skipped with a log line, a script with no usable sequence gives null, and unreadable or
 * malformed XML throws. Log lines collect in the shared app object, so tests that count them first
 * drain what is already there.
 */
#include "game/app/story/StoryReader.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>

#include "StoryFiles.h"
#include "engine/core/Exception.h"
#include "engine/ui/ScreenLayout.h"
#include "game/app/story/Sequence.h"
#include "game/app/story/StoryStep.h"
#include "game/world/Theme.h"

namespace {

using engine::Ref;
using namespace game;

// One line per step with the fields its reader filled in.
std::string describe(StoryStep* step)
{
    // The first matching cast decides the label, and a step of a type not listed here comes out as
    // "unknown", so a new step type needs its own branch. Numbers use the stream's default format,
    // which is why 60 seconds prints as "60" and not "60.000000".
    std::ostringstream out;
    if (auto* s = dynamic_cast<DialogStep*>(step))
        out << "dialog text=" << s->getText() << " speaker=" << s->getSpeaker();
    else if (auto* s = dynamic_cast<EventStep*>(step))
        out << "event action=" << s->getAction() << " param=" << s->getParam();
    else if (auto* s = dynamic_cast<ImageStep*>(step))
        out << "image dest=" << s->getDest() << " img=" << s->getImage();
    else if (auto* s = dynamic_cast<LayoutStep*>(step))
        out << "layout dest=" << s->getDest()
            << " layout=" << (s->getLayout() ? s->getLayout()->getName() : "none");
    else if (auto* s = dynamic_cast<PauseStep*>(step))
        out << "pause time=" << s->getDuration();
    else if (auto* s = dynamic_cast<SoundStep*>(step))
        out << "sound name=" << s->getName();
    else if (auto* s = dynamic_cast<WaitEventStep*>(step))
        out << "waitEvent pre=" << s->getPreAction() << " wait=" << s->getWaitAction();
    else
        out << "unknown";
    return out.str();
}

// Keeps the script order and the number of steps, so a comparison with an expected vector also
// catches extra, missing or swapped steps.
std::vector<std::string> describeAll(const Sequence& sequence)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < sequence.getStepCount(); ++i)
        out.push_back(describe(sequence.getStep(i)));
    return out;
}

class StoryReaderTest : public test::StoryFilesTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before write() is used. The two files written here serve the
        // tests as a layout that loads and as a theme whose one image is "forest"; other image
        // names count as missing from it.
        StoryFilesTest::SetUp();
        write("scenes/hut.xml", R"(<screenLayout><image name="hut" file="hut_40x30.png"/></screenLayout>)");
        write("scenes/pics.xml",
            R"(<theme basePath="scenes"><image name="forest" file="forest_60x40.png"/></theme>)");
    }

    // The body always lands inside a story root in story.xml, so log lines can be matched on that
    // name. Tests that need a different root or a missing file call readScript() directly. A null
    // result means that no sequence was found, so callers check for it before using the steps.
    Ref<Sequence> read(const std::string& body)
    {
        return StoryReader::readScript(write("story.xml", "<story>" + body + "</story>"));
    }
};

TEST_F(StoryReaderTest, EveryStepElementBuildsItsStepWithItsAttributesOrTheirDefaults)
{
    // Pairs one element with the exact text of the single step it must give. Pause times are
    // seconds or minutes:seconds, so "0:01.5" is 0 * 60 + 1.5 = 1.5 and "1:00" is 60. A time that
    // is absent or not finite falls back to 1, which keeps a script from pausing forever.
    const struct {
        const char* element;
        const char* step;
    } cases[] = {
        { R"(<dialog text="Hello there." speaker="Rizzo"/>)", "dialog text=Hello there. speaker=Rizzo" },
        { "<dialog/>",
            "dialog text=I have nothing to say... Except there was not text in my script, so something "
            "is wrong speaker=nobody" },
        { R"(<event action="showMoreButton" param="x"/>)", "event action=showMoreButton param=x" },
        { "<event/>", "event action= param=" },
        { R"(<image dest="mainScreen" img="forest"/>)", "image dest=mainScreen img=forest" },
        { R"(<layout dest="mainScreen" file="scenes/hut.xml"/>)",
            "layout dest=mainScreen layout=scenes/hut.xml" },
        { R"(<pause time="2.25"/>)", "pause time=2.25" },
        { R"(<pause time="0:01.5"/>)", "pause time=1.5" },
        { R"(<pause time="1:00"/>)", "pause time=60" },
        { "<pause/>", "pause time=1" },
        { R"(<pause time="nan"/>)", "pause time=1" },
        { R"(<pause time="inf"/>)", "pause time=1" },
        { R"(<sound name="storyGong"/>)", "sound name=storyGong" },
        { "<sound/>", "sound name=" },
        { R"(<waitEvent preAction="showMoreButton" waitAction="dlgMoreClick"/>)",
            "waitEvent pre=showMoreButton wait=dlgMoreClick" },
        { "<waitEvent/>", "waitEvent pre= wait=" },
        // Nested and unknown elements are no steps.
        { R"(<dialog text="a"><dialog text="b"/><pause/></dialog>)", "dialog text=a speaker=nobody" },
        { R"(<story><sound name="b"/></story><sound name="c"/>)", "sound name=c" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The unknown shout element goes in front of every case, so the expected one-step result
        // also proves that it adds no step and does not stop the reading of what follows.
        Ref<Sequence> sequence = read(std::string("<sequence><shout/>") + c.element + "</sequence>");
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(describeAll(*sequence), std::vector<std::string> { c.step });
        // Neither a default value nor an ignored element is worth a log line; the log must stay
        // empty in every case.
        EXPECT_EQ(app.takeLog(), std::vector<std::string> {});
    }
}

// A sequence without attributes is still a valid result: it has a placeholder name, no theme and
// no steps, and is not null. Code that uses getTheme() has to allow for null.
TEST_F(StoryReaderTest, SequenceTakesItsNameAndThemeWhoseImagesItsStepsShow)
{
    Ref<Sequence> named = read(R"(<sequence name="Dawn" theme="scenes/pics.xml"/>)");
    EXPECT_EQ(named->getName(), "Dawn");
    ASSERT_NE(named->getTheme(), nullptr);
    EXPECT_NE(named->getTheme()->getImage("forest"), nullptr);
    Ref<Sequence> plain = read("<sequence/>");
    EXPECT_EQ(plain->getName(), "No Name");
    EXPECT_EQ(plain->getTheme(), nullptr);
    EXPECT_EQ(plain->getStepCount(), 0);
}

TEST_F(StoryReaderTest, HostileScriptsAreReadWithOneLineAndBoundedWork)
{
    write("scenes/fonted.xml", R"(<theme basePath="scenes"><font name="say" file="say.xml"/></theme>)");
    std::string many;
    // Builds sequences s0 to s999 that all name the same theme, so s999 must be the survivor. The
    // theme has one font, which makes the number of font loads a measure of how often the theme
    // was built.
    for (int32_t i = 0; i < 1000; ++i)
        many += "<sequence name=\"s" + std::to_string(i) + R"(" theme="scenes/fonted.xml"><pause/></sequence>)";
    const struct {
        const char* what;
        std::string body;
        const char* line;
        const char* name;
        int32_t fontLoads;
    } cases[] = {
        { "a thousand sequences of one theme", many, "1000 sequences; only the last one plays", "s999", 1 },
        { "two sequences, the first one's theme missing",
            R"(<sequence theme="scenes/none.xml"/><sequence name="b" theme="scenes/none.xml"/>)",
            "2 sequences; only the last one plays", "b", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied before the read, so the counts below belong to this case and
        // not to an earlier one.
        app.fontLoads.clear();
        app.takeLog();
        Ref<Sequence> sequence = read(c.body);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->getName(), c.name);
        const std::vector<std::string> log = app.takeLog();
        // Compares whole lines, final newline included, and wants exactly one: the warning is
        // given once per script and not once per replaced sequence.
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("StoryReader: story.xml: ") + c.line + "\n"), 1)
            << ::testing::PrintToString(log);
        // Each theme file is read once, however many sequences name it.
        EXPECT_LE(std::count_if(log.begin(), log.end(),
                      [](const std::string& line) { return line.find("did not load") != std::string::npos; }),
            1);
        // Adds up the loads of all fonts. A thousand sequences must give 1, and the missing theme
        // gives 0 because it never gets as far as a font.
        int32_t loads = 0;
        for (const auto& [font, count] : app.fontLoads)
            loads += count;
        EXPECT_EQ(loads, c.fontLoads);
    }
}

// The manifest holds both story and sequence elements, yet the root alone decides. The XML is well
// formed, so the result is null with one log line and not an exception.
TEST_F(StoryReaderTest, AFileWhoseRootIsNoStoryIsNotReadAndSaysSoOnce)
{
    app.takeLog();
    const Ref<Sequence> sequence = StoryReader::readScript(write("manifest.xml",
        R"(<levelManifest><story path="a"/><sequence name="s"><pause/></sequence><story/></levelManifest>)"));
    EXPECT_EQ(sequence, nullptr);
    EXPECT_EQ(app.takeLog(),
        std::vector<std::string> { "StoryReader: manifest.xml: the root element <levelManifest> is no story; nothing read\n" });
}

TEST_F(StoryReaderTest, BadStepsAreSkippedWithALineNamingFileAndElementWhileTheRestIsRead)
{
    // Four of these elements must be dropped: the dialog ahead of the sequence, the layout whose
    // file is missing, the layout that names no file, and the image that the theme lacks. The
    // other three keep their order.
    Ref<Sequence> sequence = read(R"(<dialog text="too early"/>
        <sequence theme="scenes/pics.xml">
          <dialog text="one"/>
          <layout dest="mainScreen" file="scenes/missing.xml"/>
          <layout dest="mainScreen"/>
          <image dest="mainScreen" img="desert"/>
          <image dest="mainScreen" img="forest"/>
          <pause/>
        </sequence>)");
    EXPECT_EQ(describeAll(*sequence),
        (std::vector<std::string> {
            "dialog text=one speaker=nobody", "image dest=mainScreen img=forest", "pause time=1" }));
    const std::vector<std::string> log = app.takeLog();
    // More than four lines are allowed, since lines that do not name the script may be logged too.
    // The count below is strict and takes just the lines containing "story.xml".
    ASSERT_GE(log.size(), 4u);
    int32_t named = 0;
    for (const std::string& line : log)
        named += line.find("story.xml") != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, 4) << "one line per skipped step names the script";
    // Looks for one line per kind of element. The two layout failures share a single entry here;
    // the count of four above is what tells them apart.
    for (const char* element : { "\"dialog\" before any sequence", "\"layout\"", "\"image\"" }) {
        bool found = false;
        for (const std::string& line : log)
            found = found || line.find(element) != std::string::npos;
        EXPECT_TRUE(found) << element;
    }
}

// The sound "c" stands outside both sequences and is still added, because steps go to the sequence
// opened last. The sound "a" disappears together with the first sequence.
TEST_F(StoryReaderTest, SecondSequenceReplacesTheFirstAndTakesTheStepsAfterIt)
{
    Ref<Sequence> sequence = read(R"(<sequence name="first"><sound name="a"/></sequence>
        <sequence name="second"><sound name="b"/></sequence><sound name="c"/>)");
    EXPECT_EQ(sequence->getName(), "second");
    EXPECT_EQ(describeAll(*sequence), (std::vector<std::string> { "sound name=b", "sound name=c" }));
}

// With no theme there is nothing to check an image name against, so the image step is kept. This
// differs from a loaded theme that lacks the image, where the step is skipped.
TEST_F(StoryReaderTest, ThemeThatDoesNotLoadIsLoggedAndImagesComeOutEmpty)
{
    Ref<Sequence> sequence
        = read(R"(<sequence theme="scenes/nothere.xml"><image dest="mainScreen" img="forest"/></sequence>)");
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getTheme(), nullptr);
    EXPECT_EQ(describeAll(*sequence), std::vector<std::string> { "image dest=mainScreen img=forest" });
    EXPECT_TRUE(app.logContains("scenes/nothere.xml"));
}

// Null and an exception are separate outcomes that callers must both handle: the first is a
// readable script without a sequence, the second an unclosed element or a path that cannot be
// opened.
TEST_F(StoryReaderTest, ScriptWithoutSequenceGivesNoneAndMalformedXmlThrows)
{
    EXPECT_EQ(read(R"(<dialog text="alone"/>)"), nullptr);
    EXPECT_THROW(read(R"(<sequence><dialog text="open")"), std::exception);
    EXPECT_THROW(StoryReader::readScript("nowhere/story.xml"), std::exception);
}

} // namespace
