/*
 * Plays short story sequences against a stage that records events, and steps time by hand so that
 * results are exact per frame. A test hands its steps to play, which attaches stage and typer and
 * starts the first step; step then advances the sequence by one frame, and onEvent stands for
 * input from outside. The tests fix when a step ends, when the next begins and what fast forward
 * does to it. The typer has its own clock and is updated separately.
 */
#include "game/app/story/Sequence.h"

#include <gtest/gtest.h>
#include <map>

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/StoryStep.h"
#include "game/world/Theme.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using namespace game;

// A stage of named containers that records the story events it is handed.
class RecordingStage : public StoryStage {
public:
    // Joins both parts into one text, so action "first" with parameter "1" is recorded as
    // "first(1)" and order and content are checked together.
    void handleStoryEvent(const std::string& action, const std::string& param) override
    {
        events.push_back(action + "(" + param + ")");
    }
    // A name that is not in parts gives null. Using find keeps the lookup from adding an empty
    // part.
    engine::Component* getStageComponent(const std::string& name) override
    {
        auto it = parts.find(name);
        return it == parts.end() ? nullptr : it->second.get();
    }
    Theme* getStageSoundTheme() override { return nullptr; }

    std::vector<std::string> events;
    std::map<std::string, Ref<engine::Container>> parts { { "mainScreen", new engine::Container } };
};

class SequenceTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the steps are let go while the stage and typer
    // they were attached to still exist.
    ~SequenceTest() override { sequence->clear(); }

    void play(std::initializer_list<StoryStep*> steps)
    {
        for (StoryStep* step : steps)
            sequence->addStep(step);
        // Attaching has to come before start, because start already begins the first step, which
        // may fire an event on the stage.
        sequence->attach(&stage, typer.get());
        sequence->start();
    }

    // Frames until the sequence is finished, at most limit.
    int32_t framesToFinish(float dt, int32_t limit = 1000)
    {
        // Counts from 1, so a sequence that ends in its first update gives 1. The result is -1 if
        // the limit runs out.
        for (int32_t frame = 1; frame <= limit; ++frame) {
            step(dt);
            if (sequence->isFinished())
                return frame;
        }
        return -1;
    }

    void step(float dt)
    {
        engine::FrameEvent event;
        event.elapsed = dt;
        sequence->update(event);
    }

    // Declared first, so the app exists before the typer and sequence are made and outlives them.
    test::FakeApp app;
    RecordingStage stage;
    Ref<engine::TextTyper> typer = new engine::TextTyper;
    Ref<Sequence> sequence = new Sequence;
};

TEST_F(SequenceTest, InstantStepsLastOneFrameEachAndTheNextStartsInTheSameFrame)
{
    Ref<engine::Container> layout = new engine::Container;
    play({ new EventStep("first", "1"), new ImageStep("mainScreen", "any"),
        new LayoutStep("mainScreen", layout.get()), new EventStep("last", "") });
    // The first event fires within start, before any frame has passed.
    EXPECT_EQ(stage.events, std::vector<std::string> { "first(1)" });
    step(0.1f);
    EXPECT_EQ(sequence->getIndex(), 1);
    // Without a sequence theme the image step puts an empty picture.
    auto* image = dynamic_cast<engine::Image*>(stage.parts["mainScreen"]->getChild(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getBitmap(), nullptr);
    step(0.1f);
    // The layout has taken the place of the picture and not been added beside it, hence the count
    // of one.
    EXPECT_EQ(stage.parts["mainScreen"]->getChild(0), layout.get());
    EXPECT_EQ(stage.parts["mainScreen"]->getChildCount(), 1u);
    step(0.1f);
    EXPECT_EQ(stage.events, (std::vector<std::string> { "first(1)", "last()" }));
    // The last step has only just begun in this frame. It takes one more update for the sequence
    // to finish and stop running.
    EXPECT_FALSE(sequence->isFinished());
    step(0.1f);
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_FALSE(sequence->isRunning());
}

TEST_F(SequenceTest, PauseWaitsItsTimeAndFastForwardEndsItAtTheNextFrame)
{
    // A quarter of a second is exact in binary, so the frame counts carry no rounding. One second
    // reaches 0 after four frames and falls below it in the fifth; a duration of 0 does so in the
    // first. NaN and infinity count as the default of one second.
    const struct {
        float duration;
        bool fastForward;
        int32_t frames; // at a quarter of a second each
    } cases[] = {
        { 1.5f, false, 7 }, // "0:01.5": 1.5 s left after six frames is not below 0 yet
        { 1.0f, false, 5 }, // the default
        { 0.0f, false, 1 },
        { std::numeric_limits<float>::quiet_NaN(), false, 5 },
        { std::numeric_limits<float>::infinity(), false, 5 },
        { 60.0f, true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        // The old sequence is cleared before it is replaced, as the fixture's destructor reaches
        // only the latest one.
        sequence->clear();
        sequence = new Sequence;
        play({ new PauseStep(c.duration) });
        if (c.fastForward)
            sequence->onEvent("fastForwardStep");
        EXPECT_EQ(framesToFinish(0.25f), c.frames);
    }
}

TEST_F(SequenceTest, DialogTypesAtEightyCharactersASecondAndFastForwardRaisesItToSixteenHundred)
{
    const std::string text(400, 'a');
    for (const bool fastForward : { false, true }) {
        SCOPED_TRACE(fastForward);
        sequence->clear();
        sequence = new Sequence;
        play({ new DialogStep(text, "Dizzy"), new EventStep("after", "") });
        EXPECT_EQ(stage.events.back(), "dialogStart(Dizzy)");
        if (fastForward)
            sequence->onEvent("fastForwardStep");
        engine::FrameEvent event;
        event.elapsed = 0.1f;
        typer->update(event);
        // A tenth of a second at 80 characters a second shows 8, at 1600 it shows 160. Both stay
        // well below the 400 characters, so the text is still being typed.
        EXPECT_EQ(typer->getRevealed(), fastForward ? 160 : 8);
        step(0.1f);
        EXPECT_EQ(sequence->getIndex(), 0) << "not done before all text shows";
        // Ends the typing at once; the sequence notices at its next update and moves on to the
        // event step.
        typer->finish();
        step(0.1f);
        EXPECT_EQ(stage.events.back(), "after()");
    }
}

TEST_F(SequenceTest, WaitEventFiresItsPreActionAndEndsOnlyOnItsWaitAction)
{
    play({ new WaitEventStep("showMoreButton", "dlgMoreClick"), new EventStep("next", "") });
    EXPECT_EQ(stage.events, std::vector<std::string> { "showMoreButton()" });
    // Fast forward does not skip this wait, and the action must match exactly, including its case.
    for (const char* other : { "fastForwardStep", "dlgmoreclick", "" })
        sequence->onEvent(other);
    step(0.1f);
    EXPECT_EQ(sequence->getIndex(), 0);
    sequence->onEvent("dlgMoreClick");
    step(0.1f);
    EXPECT_EQ(stage.events.back(), "next()");
}

TEST_F(SequenceTest, EventsWhileStoppedAreDropped)
{
    play({ new WaitEventStep("", "dlgMoreClick") });
    sequence->stop();
    sequence->onEvent("dlgMoreClick");
    // The event would have ended the wait had the sequence been running. It is not kept for later
    // either, as the update below shows.
    EXPECT_FALSE(sequence->getStep(0)->isDone());
    step(0.1f);
    EXPECT_FALSE(sequence->isFinished());
}

// Without steps start has no effect, so code that waits for isFinished would wait forever on an
// empty sequence.
TEST_F(SequenceTest, SequenceWithoutStepsNeverRunsNorFinishes)
{
    play({});
    EXPECT_FALSE(sequence->isRunning());
    step(0.1f);
    EXPECT_FALSE(sequence->isFinished());
}

TEST_F(SequenceTest, SoundStepAloneIsFinishedOnTheNextFrame)
{
    // The stage offers no sound theme here, and the step still ends in one frame.
    play({ new SoundStep("storyGong") });
    EXPECT_EQ(framesToFinish(0.1f), 1);
}

} // namespace
