/*
 * Checks how a TextTyper reveals text over time and lays out its words. Setting a text splits it
 * into words, resume switches on the Update flag, and each update reveals characters according to
 * the rate until the text is done or a full stop calls for a pause. The trace helper records the
 * revealed count after each update, while drawn lists the words with their pen positions. Layout
 * tests call finish first, so the whole text is visible without running the clock.
 */
#include "engine/ui/TextTyper.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Component;
using engine::Ref;
using engine::TextTyper;
using engine::Vec2;

namespace {

class TextTyperTest : public ::testing::Test {
protected:
    // Revealed counts after each of the given number of updates.
    std::vector<int32_t> trace(float dt, int updates)
    {
        std::vector<int32_t> counts;
        for (int i = 0; i < updates; ++i) {
            engine::FrameEvent event = test::frame(dt);
            // Calls update directly, whatever the Update flag says; the tests check that flag
            // separately.
            typer->update(event);
            counts.push_back(typer->getRevealed());
        }
        return counts;
    }

    // The texts drawn with the pen position of each (8 pixels a character, 10 a line).
    std::vector<std::pair<std::string, Vec2>> drawn()
    {
        test::RecordingRenderContext context;
        context.setFont(app.getFont("font.xml"));
        typer->draw(context);
        std::vector<std::pair<std::string, Vec2>> out;
        for (const test::DrawCall& call : context.calls)
            out.emplace_back(call.text, call.translation);
        // The typer moves the context's translation from word to word, so this verifies after each
        // draw that it was put back.
        EXPECT_EQ(context.getTranslation(), Vec2(0, 0));
        return out;
    }

    test::UiTestApp app;
    Ref<TextTyper> typer = new TextTyper;
};

TEST_F(TextTyperTest, HaltsAfterAFullStopForThePause)
{
    typer->setText("ab. cd");
    // The arguments are the line width, the characters per second and the pause after a full stop.
    // At 30 updates a second, 100 characters a second give 3 whole characters per update.
    typer->setTypingParams(1000, 100, 0.05f);
    typer->resume();
    EXPECT_TRUE(typer->testFlags(Component::Update));
    // The first update ends on the full stop. The second falls inside the 0.05 s pause, and the
    // third, 0.067 s after the stop, reveals the rest.
    EXPECT_EQ(trace(1.0f / 30, 3), (std::vector<int32_t> { 3, 3, 6 }));
    EXPECT_TRUE(typer->isDone());
    EXPECT_FALSE(typer->testFlags(Component::Update));
}

TEST_F(TextTyperTest, WithoutFullStopsRevealsTheWholeStepsPerUpdate)
{
    typer->setText("abcdefgh");
    typer->setTypingParams(1000, 100, 0.5f);
    typer->resume();
    const std::vector<int32_t> counts = trace(1.0f / 30, 3);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 6);
    // The third step would reach 9 but ends at the text's 8 characters.
    EXPECT_TRUE(typer->isDone());
}

TEST_F(TextTyperTest, SlowRatesAreQuantisedToWholeUpdates)
{
    typer->setText("abcdefgh");
    typer->setTypingParams(1000, 2, 0);
    typer->resume();
    // The first character shows at once and each further one takes three updates of 0.25 s, though
    // the rate alone would ask for two.
    EXPECT_EQ(trace(0.25f, 7), (std::vector<int32_t> { 1, 1, 1, 2, 2, 2, 3 }));
}

TEST_F(TextTyperTest, ARateOfZeroOrLessRevealsEverything)
{
    // The one update must also pass the full stop, in spite of the 1 s pause.
    for (float rate : { 0.0f, -5.0f }) {
        typer->setText("one. two");
        typer->setTypingParams(1000, rate, 1);
        typer->resume();
        trace(0.1f, 1);
        EXPECT_TRUE(typer->isDone()) << rate;
    }
}

TEST_F(TextTyperTest, StartsWithUsableParameters)
{
    typer->setText("hello world. again");
    typer->resume();
    trace(0.1f, 1);
    EXPECT_GT(typer->getRevealed(), 0);
    typer->finish();
    // No parameters were set, so the defaults must leave room for all five words, counting the
    // spaces.
    EXPECT_EQ(drawn().size(), 5u);
}

TEST_F(TextTyperTest, SplitsWordsSpacesAndEscapes)
{
    // Each space is a word of its own, and two in a row have an empty word between them. A
    // backslash before n makes a line break, before another letter it is dropped, and at the very
    // end it is kept.
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        { "a  b", { "a", " ", "", " ", "b" } },
        { "x\\ny", { "x", "\n", "y" } },
        { "\\t", { "t" } },
        { "", { "" } },
        { "end\\", { "end\\" } },
    };
    for (const Case& c : cases) {
        typer->setText(c.text);
        EXPECT_EQ(typer->getWords(), c.words) << c.text;
    }
}

TEST_F(TextTyperTest, WrapsWordsAndAWordExactlyFillingTheLineFits)
{
    typer->setText("ab c");
    // A width of 24 holds three characters: "ab" and the space end exactly at 24 and stay, while
    // "c" would reach 32 and wraps.
    typer->setTypingParams(24, 100, 0);
    typer->finish();
    const auto out = drawn();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], std::make_pair(std::string(" "), Vec2(16, 0)));
    EXPECT_EQ(out[2], std::make_pair(std::string("c"), Vec2(0, 10)));
}

TEST_F(TextTyperTest, AWordThatFitsTheLineButNotTheHangingIndentIsElided)
{
    typer->setText("ab abcd");
    typer->setTypingParams(40, 100, 0);
    // The first offset indents the first line, the second the lines after it. The word is 32 wide
    // and would fit a line of 40, but from 15 it would reach 47, so an ellipsis is drawn in its
    // place.
    typer->setTextOffset(0, 15);
    typer->finish();
    const auto out = drawn();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], std::make_pair(std::string("..."), Vec2(15, 10)));
}

// A first-line indent moves the first line only: the line a word wraps onto starts at the line start.
TEST_F(TextTyperTest, AFirstLineIndentLeavesTheWrappedLinesAtTheLineStart)
{
    typer->setText("ab cd ef");
    typer->setTypingParams(48, 100, 0);
    // "ab" covers 25 to 41, and the space would end at 49, past 48, so it is dropped and "cd"
    // wraps to x 0 rather than 25.
    typer->setTextOffset(25, 0);
    typer->finish();
    const auto out = drawn();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], std::make_pair(std::string("ab"), Vec2(25, 0)));
    EXPECT_EQ(out[1], std::make_pair(std::string("cd"), Vec2(0, 10)));
    EXPECT_EQ(out[2], std::make_pair(std::string(" "), Vec2(16, 10)));
    EXPECT_EQ(out[3], std::make_pair(std::string("ef"), Vec2(24, 10)));
}

TEST_F(TextTyperTest, ALineBreakFirstMovesThePenDownAndWordsShowUpToTheRevealPoint)
{
    typer->setText("\\nabcd");
    typer->setTypingParams(1000, 100, 0);
    typer->setTextOffset(25, 5);
    typer->resume();
    trace(1.0f / 30, 1);
    const auto out = drawn();
    ASSERT_EQ(out.size(), 2u);
    // The break moves the pen to the hanging indent of 5, one line down. The update's three
    // characters all go to the word, so the break takes none of them.
    EXPECT_EQ(out[1], std::make_pair(std::string("abc"), Vec2(5, 10)));
}

TEST_F(TextTyperTest, ResumePauseAndFinish)
{
    typer->setText("abcdef");
    typer->setTypingParams(1000, 100, 0);
    EXPECT_FALSE(typer->testFlags(Component::Update));
    typer->resume();
    trace(1.0f / 30, 1);
    typer->pause();
    EXPECT_FALSE(typer->testFlags(Component::Update));
    typer->resume();
    trace(1.0f / 30, 1);
    EXPECT_TRUE(typer->isDone());
    // Resuming a finished text must not switch updates on again; a new text resets the progress
    // and allows it.
    typer->resume();
    EXPECT_FALSE(typer->testFlags(Component::Update));
    typer->setText("abcdef");
    typer->resume();
    typer->finish();
    trace(1.0f / 30, 1);
    EXPECT_TRUE(typer->isDone());
    EXPECT_FALSE(typer->testFlags(Component::Update));
}

// A full stop just past what one update reveals is not waited for early: the next update stops right after it.
TEST_F(TextTyperTest, StopsJustAfterAFullStopTheNextUpdateReaches)
{
    typer->setText("abc.de");
    typer->setTypingParams(1000, 100, 0.05f);
    typer->resume();
    // The second update could reveal three more characters but stops at the fourth, the full stop;
    // the third lies within the pause, and the fourth reveals the last two.
    EXPECT_EQ(trace(1.0f / 30, 4), (std::vector<int32_t> { 3, 4, 4, 6 }));
}

// A space that does not fit at a line's end is dropped: the next word starts the new line.
TEST_F(TextTyperTest, ASpaceAtALinesEndIsDropped)
{
    typer->setText("ab cd");
    // "ab" fills the width of 16, leaving no room for the space. Carried over, it would push "cd"
    // to x 8.
    typer->setTypingParams(16, 100, 0);
    typer->finish();
    const auto out = drawn();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], std::make_pair(std::string("ab"), Vec2(0, 0)));
    EXPECT_EQ(out[1], std::make_pair(std::string("cd"), Vec2(0, 10)));
}

} // namespace
