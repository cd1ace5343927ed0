/*
 * Builds small particle effects in code or from XML, steps them through time by hand and checks
 * how many particles live, where they are and what is drawn. Most tests adjust a definition from
 * streamDef, pass it to system(), which sizes and fills the pools, then call start() and advance
 * time with run(). Definitions must therefore be complete before system() is called. A pool holds
 * rate x longest life x 1.5 + 1 particles, cut to a whole number and kept between 0 and a maximum.
 * Many tests use a rate of 0.0001, where the emission carry that starts at one yields a single
 * particle.
 */
#include "engine/ui/ParticleSystem.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "UiTestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/ui/AnimImage.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "support/RecordingRenderContext.h"

using engine::FloatRange;
using engine::Particle;
using engine::ParticleStream;
using engine::ParticleStreamDef;
using engine::ParticleSystem;
using engine::ParticleSystemDef;
using engine::Ref;
using engine::Vec2;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Each fixture test starts from the same seed, so the slots and values it draws do not depend
    // on which tests ran before it.
    ParticleSystemTest() { engine::seedRandom(engine::kDefaultRandomSeed); }

    // A still stream on one 2x2 picture, living `life` seconds, emitting `rate` a second.
    Ref<ParticleStreamDef> streamDef(float rate, float life)
    {
        Ref<ParticleStreamDef> def = new ParticleStreamDef;
        def->emissionRate = rate;
        // Both ends of the range are equal, so a draw gives exactly `life` and the expected counts
        // can be worked out by hand.
        def->lifetime = FloatRange(life, life);
        // A stream needs at least one picture: without any, setDefinition returns false and leaves
        // the stream out.
        def->frames.emplace_back(app.getImage("dot_2x2.png"));
        return def;
    }

    // Returns a system that is configured but not started, so a test can look at its pools or emit
    // by hand before calling start(). The default autoStop of -1 sets no time limit, and a warmUp
    // of 0 gives no head start.
    Ref<ParticleSystem> system(
        std::initializer_list<Ref<ParticleStreamDef>> streams, float autoStop = -1, float warmUp = 0)
    {
        Ref<ParticleSystemDef> def = new ParticleSystemDef;
        def->autoStopTime = autoStop;
        def->warmUpTime = warmUp;
        for (const Ref<ParticleStreamDef>& s : streams)
            def->addStream(s.get());
        Ref<ParticleSystem> sys = new ParticleSystem;
        EXPECT_TRUE(sys->setDefinition(*def));
        return sys;
    }

    // Live particle counts of the first stream after each update.
    std::vector<size_t> run(ParticleSystem& sys, float dt, int updates)
    {
        std::vector<size_t> counts;
        for (int i = 0; i < updates; ++i) {
            engine::FrameEvent event = test::frame(dt);
            sys.update(event);
            // Read after the update, so the count includes what this step emitted and excludes
            // what it removed. The other streams advance too, but a test has to look at them
            // itself.
            counts.push_back(sys.getStream(0)->getLiveCount());
        }
        return counts;
    }

    // A fixture member, so it outlasts the systems, definitions and components that the test
    // bodies hold in local references.
    test::FxTestApp app;
};

// The first pool is 10 x 2 x 1.5 + 1 = 31 and the second 4 x 0.5 x 1.5 + 1 = 4: each stream is
// sized on its own.
TEST_F(ParticleSystemTest, PoolsAreSizedFromTheLongestLifeAndTheRate)
{
    Ref<ParticleSystem> sys = system({ streamDef(10, 2), streamDef(4, 0.5f) });
    EXPECT_EQ(sys->getStream(0)->getPoolSize(), 31u);
    EXPECT_EQ(sys->getStream(1)->getPoolSize(), 4u);
    // The product of rate and life, 1e60, is far beyond the range of a float or any integer, so
    // the size has to be limited before it is used as a count.
    Ref<ParticleSystem> huge = system({ streamDef(1e30f, 1e30f) });
    EXPECT_EQ(huge->getStream(0)->getPoolSize(), static_cast<size_t>(ParticleStream::kMaxPoolSize));
}

// A stream whose negative rate or life drives the pool formula below zero; `name` ends up in the
// name of the test.
struct UnlivelyStream {
    const char* name;
    float rate;
    float life;
};

// Joins the fixture's helpers with a parameter, so the TEST_P body can call streamDef, system and
// run as the plain tests do.
class UnlivelyStreams : public ParticleSystemTest, public ::testing::WithParamInterface<UnlivelyStream> { };

// A rate or a life below 0 asks for fewer than no particles (here 20 x 1 x 1.5 + 1 = -29): the stream is
// built with an empty pool, counts none for the room a level makes, and shows nothing.
TEST_P(UnlivelyStreams, GetAnEmptyPoolAndShowNothing)
{
    Ref<ParticleStreamDef> stream = streamDef(GetParam().rate, GetParam().life);
    EXPECT_EQ(ParticleStream::poolSize(*stream), 0);
    Ref<ParticleSystemDef> definition = new ParticleSystemDef;
    definition->addStream(stream.get());
    // The total over a definition must also be 0: a negative size added in, or converted to an
    // unsigned count, would spoil the sum.
    EXPECT_EQ(ParticleSystem::poolParticles(*definition), 0u);
    Ref<ParticleSystem> sys = system({ stream });
    // An empty pool does not remove the stream, unlike a missing picture. The check is an ASSERT
    // because the lines below, and run(), dereference it.
    ASSERT_NE(sys->getStream(0), nullptr);
    EXPECT_EQ(sys->getStream(0)->getPoolSize(), 0u);
    sys->start();
    for (size_t live : run(*sys, 0.1f, 10))
        EXPECT_EQ(live, 0u);
}

// The second case reaches the same -29 through the other factor: 1 x -20 x 1.5 + 1. The lambda
// names the tests, and gtest accepts only letters, digits and underscores there, each name once.
INSTANTIATE_TEST_SUITE_P(Cases, UnlivelyStreams,
    ::testing::Values(
        UnlivelyStream { "NegativeRate", -20.0f, 1.0f }, UnlivelyStream { "NegativeLife", 1.0f, -20.0f }),
    [](const ::testing::TestParamInfo<UnlivelyStream>& info) { return std::string(info.param.name); });

// A short burst (the bomb's) has a pool sized for its rate over a whole life, far beyond the few particles it
// shows: the whole pool is built when the stream is configured, each particle with its picture, and while the
// effect runs no particle is made or let go: every live particle is one of the pool's, and once the effect is
// done the pool holds the same particles, each held by the pool alone.
TEST_F(ParticleSystemTest, ThePoolIsBuiltWholeAtConfigureAndTheEffectRunsOnItsParticles)
{
    // The pool is 600 x 0.8 x 1.5 + 1 = 721, against a cap of 80 alive. A frame of 1/30 s asks for
    // 20 particles, so with the carry of one the counts go 21, 41, 61, 80 and the cap is met
    // before the 0.15 s auto stop.
    Ref<ParticleStreamDef> def = streamDef(600, 0.8f);
    def->maxParticles = 80;
    Ref<ParticleSystem> sys = system({ def }, 0.15f);
    ParticleStream* stream = sys->getStream(0);
    ASSERT_EQ(stream->getPoolSize(), 721u);
    std::vector<Particle*> pool;
    for (size_t i = 0; i < stream->getPoolSize(); ++i) {
        Particle* particle = stream->getPoolParticle(i);
        ASSERT_NE(particle, nullptr) << i;
        EXPECT_EQ(particle->getChildCount(), 1u) << "particle " << i << " has its picture";
        pool.push_back(particle);
    }
    // The set shows that no particle fills two slots, and later answers whether a live particle
    // belongs to the pool.
    const std::set<Particle*> members(pool.begin(), pool.end());
    EXPECT_EQ(members.size(), pool.size());
    sys->start();
    size_t emitted = 0;
    // Sixty frames are 2 s, well past 0.15 s of emission and a life of 0.8 s, so the effect has to
    // be done when the loop ends.
    for (int i = 0; i < 60; ++i) {
        const size_t before = stream->getLiveCount();
        engine::FrameEvent event = test::frame(1.0f / 30.0f);
        sys->update(event);
        // Adds only the net rise of a frame: births hidden by deaths in the same update are not
        // seen, so the sum is a lower bound on what was emitted.
        emitted += stream->getLiveCount() > before ? stream->getLiveCount() - before : 0;
        EXPECT_LE(stream->getLiveCount(), 80u);
        for (size_t c = 0; c < stream->getChildCount(); ++c)
            ASSERT_EQ(members.count(static_cast<Particle*>(stream->getChild(c))), 1u) << "frame " << i;
    }
    EXPECT_GT(emitted, 60u);
    EXPECT_TRUE(sys->isDone());
    ASSERT_EQ(stream->getPoolSize(), pool.size());
    for (size_t i = 0; i < pool.size(); ++i) {
        EXPECT_EQ(stream->getPoolParticle(i), pool[i]) << i;
        EXPECT_EQ(pool[i]->refCount(), 1) << i;
    }
}

// An application that counts the files it is asked about.
class CountingFxApp : public test::FxTestApp {
public:
    bool fileExists(const std::string& path) override
    {
        // Counted before the base class answers, so questions about missing files count as well as
        // those about files that exist.
        ++asked;
        return FxTestApp::fileExists(path);
    }
    int32_t asked = 0;
};

// A flip-book stream's pictures are looked up once when its pool is built, not once for every particle, and
// every particle plays the whole sequence.
TEST(ParticlePool, AnAnimatedStreamLooksItsSequenceUpOncePerPool)
{
    // The test is a plain TEST because the fixture would bring an application of its own beside
    // this one. It is declared first, so it is destroyed after the references below.
    CountingFxApp app;
    app.files = { "fx/star_4x4_0.png", "fx/star_4x4_1.png", "fx/star_4x4_2.png" };
    // One image loaded by itself measures what a single lookup of the sequence costs, so the test
    // does not depend on how many questions that takes.
    Ref<engine::AnimImage> alone = new engine::AnimImage;
    ASSERT_EQ(alone->loadFrames("fx/star_4x4_", "", 0), 3);
    const int32_t oneSequence = app.asked;
    // Starts the count again, so that the comparison below covers only the building of the pool.
    app.asked = 0;
    Ref<ParticleStreamDef> def = new ParticleStreamDef;
    def->emissionRate = 20;
    def->lifetime = FloatRange(1, 1);
    def->animated = true;
    def->resourcePath = "fx/star_4x4_";
    Ref<ParticleSystemDef> definition = new ParticleSystemDef;
    definition->addStream(def.get());
    Ref<ParticleSystem> sys = new ParticleSystem;
    ASSERT_TRUE(sys->setDefinition(*definition));
    ParticleStream* stream = sys->getStream(0);
    // 20 x 1 x 1.5 + 1 = 31 particles, so a lookup for each of them would ask 31 times as often as
    // the lone image did.
    ASSERT_EQ(stream->getPoolSize(), 31u);
    EXPECT_EQ(app.asked, oneSequence);
    for (size_t i = 0; i < stream->getPoolSize(); ++i) {
        auto* anim = dynamic_cast<engine::AnimImage*>(stream->getPoolParticle(i)->getChild(0));
        ASSERT_NE(anim, nullptr) << i;
        EXPECT_EQ(anim->getFrameCount(), 3) << i;
        EXPECT_TRUE(anim->isPlaying()) << i;
    }
}

// Particle i of the pool shows picture i of the sequence, wrapping, whichever emission picks first.
TEST_F(ParticleSystemTest, EachPoolSlotShowsThePictureOfItsPlace)
{
    app.files = { "fx/star_4x4_0.png", "fx/star_4x4_1.png", "fx/star_4x4_2.png" };
    Ref<ParticleStreamDef> def = streamDef(10, 1);
    def->frames.clear();
    for (const char* name : { "fx/star_4x4_0.png", "fx/star_4x4_1.png", "fx/star_4x4_2.png" })
        def->frames.emplace_back(app.getImage(name));
    Ref<ParticleSystem> sys = system({ def });
    ParticleStream* stream = sys->getStream(0);
    // The pool has 10 x 1 x 1.5 + 1 = 16 particles, so a slot is drawn from 0 to 15.
    const int32_t last = static_cast<int32_t>(stream->getPoolSize()) - 1;
    for (uint32_t seed : { 3u, 17u, 99u, 1234u }) {
        engine::seedRandom(seed);
        // The slot is the first number emitParticle draws. Drawing it here and then seeding again
        // with the same value tells the test which slot the emission will pick.
        const size_t slot = static_cast<size_t>(engine::randomInt(0, last));
        engine::seedRandom(seed);
        // Empties the stream first, so the drawn slot is free and the new particle is child 0.
        // Otherwise the particle of the previous seed would still be there.
        stream->killParticles();
        stream->emitParticle(Vec2(0, 0));
        ASSERT_EQ(stream->getLiveCount(), 1u);
        auto* particle = static_cast<Particle*>(stream->getChild(0));
        auto* image = dynamic_cast<engine::Image*>(particle->getChild(0));
        ASSERT_NE(image, nullptr);
        // Slot 7, for example, shows picture 7 % 3 = 1. Pointers are compared, so the image has to
        // use the very bitmap of the definition.
        EXPECT_EQ(image->getBitmap(), def->frames[slot % 3].get()) << "slot " << slot;
    }
}

// Each update of 0.05 s adds 0.5 to the carry and whole units are emitted. From 1 the carry goes
// to 1.5 (one particle, 0.5 left), 1.0 (one, 0 left), 0.5 (none), 1.0 (one) and 0.5 (none).
TEST_F(ParticleSystemTest, EmitsAtTheRateWithTheCarryStartingAtOne)
{
    Ref<ParticleSystem> sys = system({ streamDef(10, 5) });
    sys->start();
    const std::vector<size_t> counts = run(*sys, 0.05f, 40);
    EXPECT_EQ(
        (std::vector<size_t>(counts.begin(), counts.begin() + 5)), (std::vector<size_t> { 1, 2, 2, 3, 3 }));
    // Forty updates are 2 s: 20 particles at the rate and one from the initial carry. None has
    // died, as they live 5 s.
    EXPECT_EQ(counts.back(), 21u);
}

// Four updates of 0.1 s ask for 10 particles each, 41 with the initial carry, while three may live
// at a time. What could not be emitted stays in the carry instead of being lost, so more than 30
// remain owed.
TEST_F(ParticleSystemTest, TheMaximumStallsEmissionAndTheDebtIsPaidAsParticlesDie)
{
    Ref<ParticleStreamDef> def = streamDef(100, 0.2f);
    def->maxParticles = 3;
    Ref<ParticleSystem> sys = system({ def });
    sys->start();
    const std::vector<size_t> counts = run(*sys, 0.1f, 4);
    for (size_t n : counts)
        EXPECT_LE(n, 3u);
    EXPECT_GT(sys->getStream(0)->getEmissionCarry(), 30.0f);
}

// The single particle comes in the first update and has already aged by that whole step when the
// count is read, hence 0.75 in the first row. Another would take nearly 10,000 s to fall due.
TEST_F(ParticleSystemTest, AParticleLivesItsLifeAndIsExtrapolatedOneStep)
{
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 1);
    def->endScale = FloatRange(2, 2);
    def->endOpacity = FloatRange(0, 0);
    def->constantOpacity = false;
    Ref<ParticleSystem> sys = system({ def });
    sys->start();
    // The progress is 1 - remaining / life, and scale runs from 1 to 2 with it. In the last row it
    // is 1.25, which gives a scale of 2.25 past the end value, while alpha, which would be -0.25,
    // is held at 0.
    struct Expected {
        size_t live;
        float remaining, scale, alpha;
    } expected[] = {
        { 1, 0.75f, 1.25f, 0.75f },
        { 1, 0.5f, 1.5f, 0.5f },
        { 1, 0.25f, 1.75f, 0.25f },
        { 1, 0.0f, 2.0f, 0.0f },
        { 1, -0.25f, 2.25f, 0.0f },
    };
    ParticleStream* stream = sys->getStream(0);
    for (const Expected& e : expected) {
        run(*sys, 0.25f, 1);
        ASSERT_EQ(stream->getLiveCount(), e.live);
        auto* particle = static_cast<Particle*>(stream->getChild(0));
        EXPECT_FLOAT_EQ(particle->getRemainingLife(), e.remaining);
        EXPECT_FLOAT_EQ(particle->getScale().x, e.scale);
        EXPECT_FLOAT_EQ(particle->getAlpha(), e.alpha);
    }
    // A particle is removed in the update that finds its life already below 0. A remaining life of
    // exactly 0 still counts as alive, so it gets one step beyond its end.
    run(*sys, 0.25f, 1);
    EXPECT_EQ(stream->getLiveCount(), 0u);
}

// With a life of 0 the share of life used would be 0 / 0 or a division by zero. The particle must
// take its end scale directly, and its alpha must not become NaN or infinite.
TEST_F(ParticleSystemTest, ALifeOfZeroGivesTheEndValues)
{
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 0);
    def->endScale = FloatRange(3, 3);
    Ref<ParticleSystem> sys = system({ def });
    sys->start();
    run(*sys, 0.1f, 1);
    auto* particle = static_cast<Particle*>(sys->getStream(0)->getChild(0));
    ASSERT_TRUE(particle);
    EXPECT_EQ(particle->getScale().x, 3.0f);
    EXPECT_TRUE(std::isfinite(particle->getAlpha()));
}

// The steps of 0.25 s are exact in binary, so eight of them reach the delay of 2 s without
// rounding, and the test can tell reaching a limit from passing it.
TEST_F(ParticleSystemTest, AStartDelayThatRunsOutExactlyStartsTheStreamAndAutoStopRunsWhileEmitting)
{
    Ref<ParticleStreamDef> def = streamDef(4, 10);
    def->startDelay = 2;
    def->autoStopTime = 1;
    Ref<ParticleSystem> sys = system({ def });
    sys->start();
    ParticleStream* stream = sys->getStream(0);
    // Seven updates are 1.75 s, still inside the delay. A waiting stream has no particles, yet it
    // must not report itself done, or the effect would end before it began.
    EXPECT_EQ(run(*sys, 0.25f, 7), std::vector<size_t>(7, 0));
    EXPECT_FALSE(stream->isDone());
    run(*sys, 0.25f, 1);
    EXPECT_TRUE(stream->isEmitting());
    // The update that ends the delay also emits for its full step: a carry of 1 + 4 x 0.25 = 2.
    EXPECT_EQ(stream->getLiveCount(), 2u);
    run(*sys, 0.25f, 3);
    EXPECT_TRUE(stream->isEmitting());
    run(*sys, 0.25f, 1);
    EXPECT_FALSE(stream->isEmitting());
    const size_t emitted = stream->getLiveCount();
    // One particle comes in each of the next four updates, the last of them in the update that
    // switches emission off: 2 + 4 = 6. With a life of 10 s none dies, so the count then stays
    // put.
    EXPECT_EQ(emitted, 6u);
    run(*sys, 0.25f, 4);
    EXPECT_EQ(stream->getLiveCount(), emitted);
}

// Each update adds 0.5 to a carry that starts at 1, so particles are born in updates 1, 2, 4, 6,
// 8, 10 and 12. Being done takes both the end of emission and the death of the last particle.
TEST_F(ParticleSystemTest, AnAutoStoppedSystemIsDoneWhenItsLastParticleDies)
{
    Ref<ParticleSystem> sys = system({ streamDef(2, 1) }, 3);
    sys->setDeleteWhenDone(true);
    sys->start();
    int updates = 0;
    // The limit of 100 keeps a system that fails to finish from hanging the test run.
    while (!sys->isDone() && updates < 100) {
        run(*sys, 0.25f, 1);
        ++updates;
    }
    EXPECT_FALSE(sys->isRunning());
    // The system stops in its 13th update; the last particle, born in the 12th, falls below 0 four
    // updates later and is removed in the one after.
    EXPECT_EQ(updates, 17);
    EXPECT_TRUE(sys->testOwnFlags(engine::Component::Delete));
}

// start() on a running system leaves the live particles alone, so an effect can be triggered again
// without a visible break. After stop() it begins from an empty stream.
TEST_F(ParticleSystemTest, RestartKeepsParticlesInFlightAndAStoppedStartKillsThem)
{
    Ref<ParticleSystem> sys = system({ streamDef(10, 5) });
    sys->start();
    run(*sys, 0.1f, 5);
    const size_t live = sys->getStream(0)->getLiveCount();
    sys->start();
    EXPECT_EQ(sys->getStream(0)->getLiveCount(), live);
    sys->stop();
    sys->start();
    EXPECT_EQ(sys->getStream(0)->getLiveCount(), 0u);
}

// The warm-up of 2 s happens inside start(): a carry of 1 + 5 x 2 = 11 particles, each with 3 - 2
// = 1 s left. Were it split into smaller steps, the particles would differ in age.
TEST_F(ParticleSystemTest, WarmUpIsOneStep)
{
    Ref<ParticleSystem> sys = system({ streamDef(5, 3) }, -1, 2);
    ParticleStream* stream = sys->getStream(0);
    EXPECT_EQ(stream->getPoolSize(), 23u);
    sys->start();
    ASSERT_EQ(stream->getLiveCount(), 11u);
    for (size_t i = 0; i < stream->getLiveCount(); ++i)
        EXPECT_FLOAT_EQ(static_cast<Particle*>(stream->getChild(i))->getRemainingLife(), 1.0f);
}

// The pool has 4 particles and eight are asked for by hand, without start(). The surplus must be
// dropped rather than enlarge the pool; the test accepts 3 or 4 alive.
TEST_F(ParticleSystemTest, AFullPoolDropsEmissions)
{
    Ref<ParticleSystem> sys = system({ streamDef(4, 0.5f) });
    ParticleStream* stream = sys->getStream(0);
    for (int i = 0; i < 8; ++i)
        stream->emitParticle(Vec2(0, 0));
    EXPECT_LE(stream->getLiveCount(), 4u);
    EXPECT_GE(stream->getLiveCount(), 3u);
}

// Replays the random draws of one emission from the same seed. Adding, removing or moving a draw
// in emitParticle shifts the values after it, so effects would look different for a given seed.
TEST_F(ParticleSystemTest, TheDrawsComeInTheFixedOrder)
{
    Ref<ParticleStreamDef> def = streamDef(1, 1);
    def->acceleration = FloatRange(1, 2);
    def->positionX = FloatRange(10, 20);
    def->positionY = FloatRange(30, 40);
    def->startScale = FloatRange(1, 2);
    def->endScale = FloatRange(3, 4);
    def->lifetime = FloatRange(5, 6);
    def->velocityX = FloatRange(0, 0);
    def->velocityY = FloatRange(-50, -50);
    def->direction = FloatRange(1.5707964f, 1.5707964f);
    Ref<ParticleSystem> sys = system({ def });
    ParticleStream* stream = sys->getStream(0);
    engine::seedRandom(99);
    stream->emitParticle(Vec2(100, 0));
    engine::seedRandom(99);
    // The pool size follows the longest life, 1 x 6 x 1.5 + 1 = 10, so the slot is drawn from 0 to
    // 9. The bounds must match those of the emission for the slot to be the same.
    engine::randomInt(0, static_cast<int32_t>(stream->getPoolSize()) - 1);
    // Draws whose values are not checked are still taken here, one before the position and two
    // after it, to keep the sequence in step.
    engine::randomNext();
    const float px = engine::randomFloat(10, 20);
    const float py = engine::randomFloat(30, 40);
    engine::randomNext();
    engine::randomNext();
    const float life = engine::randomFloat(5, 6);
    auto* particle = static_cast<Particle*>(stream->getChild(0));
    ASSERT_TRUE(particle);
    // The point given to emitParticle is added to the drawn position: 100 to x and 0 to y.
    EXPECT_EQ(particle->getPosition(), Vec2(px + 100, py));
    EXPECT_EQ(particle->getLifetime(), life);
    // A velocity of (0, -50) turned by a quarter circle becomes (50, 0). The angle is a rounded
    // half pi, so the comparison needs a tolerance.
    EXPECT_NEAR(particle->getVelocity().x, 50, 1e-3f);
    EXPECT_NEAR(particle->getVelocity().y, 0, 1e-3f);
}

// A false result does not mean that nothing was built: the second stream is there, and it moves up
// to index 0.
TEST_F(ParticleSystemTest, AStreamWithoutPicturesIsLeftOutAndTheRestIsBuilt)
{
    Ref<ParticleStreamDef> bare = streamDef(1, 1);
    bare->frames.clear();
    Ref<ParticleSystemDef> def = new ParticleSystemDef;
    def->addStream(bare.get());
    def->addStream(streamDef(1, 1).get());
    Ref<ParticleSystem> sys = new ParticleSystem;
    EXPECT_FALSE(sys->setDefinition(*def));
    EXPECT_EQ(sys->getChildCount(), 1u);
    EXPECT_TRUE(app.logContains("no images"));
}

// Loading also registers the system under its path, which is how findComponent finds it. The first
// stream takes its pictures as single images, the second as an animation, from the same files.
TEST_F(ParticleSystemTest, LoadReadsAFileAndItsPictures)
{
    app.files = { "fx/star_4x4_0.png", "fx/star_4x4_1.png" };
    const std::string path = test::writeTempFile("stars.xml",
        "<particleSystem autoStop='2'><particleStream emitRate='20'>"
        "<resource path='fx/star_4x4_'/><particleLife lifeTime='1'/></particleStream>"
        "<particleStream emitRate='3' sequence='anim'><resource path='fx/star_4x4_'/>"
        "</particleStream></particleSystem>");
    Ref<ParticleSystem> sys = new ParticleSystem;
    ASSERT_TRUE(sys->load(path));
    ASSERT_EQ(sys->getChildCount(), 2u);
    EXPECT_EQ(sys->getStream(0)->getPoolSize(), 31u);
    EXPECT_EQ(app.findComponent(path), sys.get());
    // A file that cannot be parsed is refused before the present streams are touched, so both are
    // still there afterwards.
    EXPECT_FALSE(sys->load(test::writeTempFile("broken.xml", "<particleSystem><particleStream>")));
    EXPECT_EQ(sys->getChildCount(), 2u);
    // Well-formed XML is not enough: the root element has to be the expected one.
    EXPECT_FALSE(sys->load(test::writeTempFile("empty.xml", "<other/>")));
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnWhereTheyWereEmittedOrRelativeToALivingParent)
{
    Ref<test::Box> hero = new test::Box(1, 1, engine::Component::Visible | engine::Component::Update);
    hero->setName("hero");
    hero->setPositionXY(50, 60);
    engine::FrameEvent place = test::frame(0);
    // The hero is updated once with a step of 0 after it was moved, so its place is settled before
    // the stream emits relative to it.
    hero->update(place);
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 10);
    def->parentName = "hero";
    Ref<ParticleSystem> sys = system({ def });
    sys->setPositionXY(200, 100);
    sys->start();
    run(*sys, 0.1f, 1);
    test::RecordingRenderContext context;
    // A translation already on the context must not show in the result: the particle is drawn at
    // (200, 100), not at (207, 107).
    context.translate(7, 7);
    sys->draw(context);
    ASSERT_EQ(context.callsOf("imageAtOrigin").size(), 1u);
    EXPECT_EQ(context.callsOf("imageAtOrigin")[0].translation, Vec2(200, 100));
    hero = nullptr;
    test::RecordingRenderContext after;
    sys->draw(after);
    ASSERT_EQ(after.callsOf("imageAtOrigin").size(), 1u);
    // The particle is kept relative to its parent, (200, 100) - (50, 60) = (150, 40). Once the
    // hero is gone there is nothing to add back, so the bare offset is drawn.
    EXPECT_EQ(after.callsOf("imageAtOrigin")[0].translation, Vec2(150, 40));
}

// The parent is found by its name once, when the stream is given it: a component that takes the name later
// is not the parent, and the parent keeps its place under another name.
TEST_F(ParticleSystemTest, AStreamLooksItsParentUpOnceByName)
{
    Ref<test::Box> first = new test::Box(1, 1, engine::Component::Visible);
    first->setName("hero");
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 10);
    def->parentName = "hero";
    Ref<ParticleSystem> sys = system({ def });
    ParticleStream* stream = sys->getStream(0);
    EXPECT_EQ(stream->getParentComponent(), first.get());
    Ref<test::Box> later = new test::Box(1, 1, engine::Component::Visible);
    later->setName("hero");
    first->setName("renamed");
    EXPECT_EQ(stream->getParentComponent(), first.get());
    stream->setParent("");
    EXPECT_EQ(stream->getParentComponent(), first.get()) << "an empty name keeps the parent";
    stream->setParent("hero");
    EXPECT_EQ(stream->getParentComponent(), later.get());
    // This drops the last reference, so the component dies. The stream does not keep its parent
    // alive and must notice the loss.
    later = nullptr;
    EXPECT_EQ(stream->getParentComponent(), nullptr) << "a parent that died is none";
    first = nullptr;
    stream->setParent("renamed");
    EXPECT_EQ(stream->getParentComponent(), nullptr);
}

// Both streams emit one particle without any velocity, so a position other than (0, 0) can come
// only from the jitter.
TEST_F(ParticleSystemTest, WithoutJitterNoWobbleMovesTheParticles)
{
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 10);
    Ref<ParticleStreamDef> jittery = streamDef(0.0001f, 10);
    jittery->jitterXAmplitude = FloatRange(5, 5);
    Ref<ParticleSystem> sys = system({ def, jittery });
    sys->start();
    run(*sys, 0.1f, 2);
    EXPECT_EQ(sys->getStream(0)->getChild(0)->getPosition(), Vec2(0, 0));
    EXPECT_NE(sys->getStream(1)->getChild(0)->getPosition(), Vec2(0, 0));
}

// Particles move in each frame. If they marked bounds as dirty, the screen would have to work out
// its bounds again for as long as an effect runs.
TEST_F(ParticleSystemTest, EffectsHaveNoBoundsAndLeaveTheirParentClean)
{
    Ref<engine::Container> screen = new engine::Container;
    Ref<ParticleSystem> sys = system({ streamDef(10, 5) });
    sys->setPositionXY(100, 100);
    screen->addChild(sys.get());
    sys->start();
    for (int i = 0; i < 3; ++i) {
        engine::FrameEvent event = test::frame(0.1f);
        screen->update(event);
        screen->recalcBounds();
        EXPECT_FALSE(screen->testFlags(engine::Component::BoundsDirty));
    }
    EXPECT_EQ(sys->getBounds(), engine::RectF(0, 0, 0, 0));
    EXPECT_GT(sys->getStream(0)->getLiveCount(), 0u);
}

// One particle of a system at (100, 50), followed over two updates of half a second, then drawn after the
// system has moved 100 to the right: where it flies and where it is drawn.
struct FlightCase {
    const char* title;
    std::function<void(ParticleStreamDef&)> setUp;
    Vec2 first, second, drawnAfterTheMove;
};

// The cases differ in the fields that setUp changes on a still stream; the steps and the system's
// positions are the same for each.
class ParticleFlight : public ParticleSystemTest, public ::testing::WithParamInterface<FlightCase> { };

TEST_P(ParticleFlight, FollowsItsForcesAndIsDrawnWithOrWithoutItsEmitter)
{
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 10);
    GetParam().setUp(*def);
    Ref<ParticleSystem> sys = system({ def });
    sys->setPositionXY(100, 50);
    sys->start();
    // The particle is born in this update and also moved by its full half second, so `first`
    // already includes one step of its forces.
    run(*sys, 0.5f, 1);
    ASSERT_EQ(sys->getStream(0)->getLiveCount(), 1u);
    engine::Component* particle = sys->getStream(0)->getChild(0);
    EXPECT_EQ(particle->getPosition(), GetParam().first);
    run(*sys, 0.5f, 1);
    EXPECT_EQ(particle->getPosition(), GetParam().second);
    // Moving the system after the last update separates the two kinds of stream: free particles
    // stay where they fly, group-relative ones go along.
    sys->setPositionXY(200, 50);
    Ref<engine::Container> screen = new engine::Container;
    screen->addChild(sys.get());
    test::RecordingRenderContext context;
    screen->draw(context);
    ASSERT_EQ(context.callsOf("imageAtOrigin").size(), 1u);
    EXPECT_EQ(context.callsOf("imageAtOrigin")[0].translation, GetParam().drawnAfterTheMove);
}

INSTANTIATE_TEST_SUITE_P(Forces, ParticleFlight,
    ::testing::Values(
        // 10 px/s speeding up by 4 px/s each second along its flight: 12 then 14 px/s.
        FlightCase { "AccelerationAlongTheFlight",
            [](ParticleStreamDef& d) {
                // The speed changes before the position does: 100 + 12 x 0.5 = 106, then 106 + 14
                // x 0.5 = 113. Moving first would give 105.
                d.velocityX = FloatRange(10, 10);
                d.acceleration = FloatRange(4, 4);
            },
            Vec2(106, 50), Vec2(113, 50), Vec2(113, 50) },
        // Falling from rest under 8 px/s each second: 4 then 8 px/s.
        FlightCase { "ExternalForce", [](ParticleStreamDef& d) { d.externalForce = Vec2(0, 8); }, Vec2(100, 52),
            Vec2(100, 56), Vec2(100, 56) },
        // Pulled towards a point 20 below the stream at 10 px/s each second.
        FlightCase { "AttractorPull",
            [](ParticleStreamDef& d) {
                // The point counts from the stream, so it lies at (100, 70). Speeds of 5 and then
                // 10 px/s over half a second each give 52.5 and 57.5.
                d.attractorOn = true;
                d.attractorAcceleration = 10;
                d.attractorPoint = Vec2(0, 20);
            },
            Vec2(100, 52.5f), Vec2(100, 57.5f), Vec2(100, 57.5f) },
        // Flies in the stream's own coordinates and is drawn where the stream now is.
        FlightCase { "GroupRelative",
            [](ParticleStreamDef& d) {
                // The positions leave out the system's (100, 50). It is added when drawing, from
                // the system's new place: 200 + 10 = 210.
                d.velocityX = FloatRange(10, 10);
                d.groupRelative = true;
            },
            Vec2(5, 0), Vec2(10, 0), Vec2(210, 50) }),
    [](const ::testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.title); });


// A filtered stream draws its particles smoothed, an unfiltered one plainly.
struct SmoothingCase {
    const char* title;
    bool filtered;
};

// Runs one particle per case, so the single recorded draw call shows the stream's setting without
// any mixing.
class ParticleSmoothing : public ParticleSystemTest, public ::testing::WithParamInterface<SmoothingCase> { };

TEST_P(ParticleSmoothing, AFilteredStreamDrawsItsParticlesSmoothed)
{
    Ref<ParticleStreamDef> def = streamDef(0.0001f, 10);
    def->filtered = GetParam().filtered;
    Ref<ParticleSystem> sys = system({ def });
    sys->start();
    run(*sys, 0.1f, 1);
    test::RecordingRenderContext context;
    sys->draw(context);
    const std::vector<test::DrawCall> draws = context.callsOf("imageAtOrigin");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].smoothing, GetParam().filtered);
}

INSTANTIATE_TEST_SUITE_P(Filters, ParticleSmoothing,
    ::testing::Values(SmoothingCase { "Filtered", true }, SmoothingCase { "Plain", false }),
    [](const ::testing::TestParamInfo<SmoothingCase>& info) { return std::string(info.param.title); });

} // namespace
