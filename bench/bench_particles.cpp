// Cost of a particle effect per live particle: one frame's update and software drawing of 2,000 particles;
// and what one particle costs to build, in the pool of a bomb's burst (721 particles, built when the effect
// is made, inside the frame that fires it), cold (in cells grown for it) and warm (in cells a freed pool
// left). The last lines give "ratio particles_frame_budget X": the 33 ms frame over the processor time of one
// such frame, so that other work on a shared machine does not count; and "ratio
// particles_bomb_pool_cold_budget X" and "..._warm_budget X": the same frame over the time to build the pool.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/App.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/CellPool.h"
#include "engine/ui/ParticleSystem.h"

namespace {

constexpr int32_t kLive = 2000;
constexpr float kFrame = 1.0f / 30.0f;


// A fountain held at 2,000 live particles: sparks that fly, fall, grow and fade.
struct Scene {
    Scene()
    {
        engine::seedRandom(engine::kDefaultRandomSeed);
        target->allocate(640, 480);
        target->fill(engine::Color(0, 0, 0, 1));
        spark->allocate(8, 8);
        spark->fill(engine::Color(1.0f, 0.8f, 0.2f, 1.0f));
        spark->setAlphaType(engine::kAlphaBlend, 0);
        spark->setPivotMode(1);
        engine::Ref<engine::ParticleStreamDef> stream = new engine::ParticleStreamDef;
        stream->emissionRate = 1500;
        stream->maxParticles = kLive;
        stream->lifetime = engine::FloatRange(2, 2);
        stream->velocityX = engine::FloatRange(-60, 60);
        stream->velocityY = engine::FloatRange(-120, -60);
        stream->externalForce = engine::Vec2(0, 40);
        stream->startScale = engine::FloatRange(0.5f, 1);
        stream->endScale = engine::FloatRange(1.5f, 2);
        stream->startOpacity = engine::FloatRange(1, 1);
        stream->endOpacity = engine::FloatRange(0, 0.2f);
        stream->constantOpacity = false;
        stream->frames.emplace_back(spark.get());
        definition->addStream(stream.get());
        system->setDefinition(*definition);
        system->setPositionXY(320, 300);
        system->start();
        for (int i = 0; i < 120 && live() < kLive; ++i)
            update();
    }

    size_t live() const { return system->getStream(0)->getLiveCount(); }

    void update()
    {
        engine::FrameEvent event;
        event.elapsed = kFrame;
        system->update(event);
    }

    void draw()
    {
        context->pushState();
        system->applyRenderState(*context);
        system->draw(*context);
        context->popState();
    }

    engine::HeadlessApp app { 640, 480 };
    engine::Ref<engine::MemoryBitmap> target = new engine::MemoryBitmap;
    engine::Ref<engine::MemoryBitmap> spark = new engine::MemoryBitmap;
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(target.get());
    engine::Ref<engine::ParticleSystemDef> definition = new engine::ParticleSystemDef;
    engine::Ref<engine::ParticleSystem> system = new engine::ParticleSystem;
};

void perParticle(benchmark::State& state, Scene& scene)
{
    state.counters["live"] = static_cast<double>(scene.live());
    state.counters["ns_per_particle"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(scene.live()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticlesUpdate(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.update();
    perParticle(state, scene);
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticlesDraw(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.draw();
    perParticle(state, scene);
}
BENCHMARK(BM_ParticlesDraw)->Unit(benchmark::kMicrosecond);

void BM_ParticlesFrame(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.update();
        scene.draw();
    }
    perParticle(state, scene);
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMicrosecond);

// The bomb's burst as the theme defines it: 600 a second for 0.15 s, lives of up to 0.8 s, one picture.
engine::Ref<engine::ParticleSystemDef> bombDefinition(engine::Bitmap* picture)
{
    engine::Ref<engine::ParticleStreamDef> stream = new engine::ParticleStreamDef;
    stream->emissionRate = 600;
    stream->maxParticles = 80;
    stream->lifetime = engine::FloatRange(0.4f, 0.8f);
    stream->velocityX = engine::FloatRange(40, 140);
    stream->velocityY = engine::FloatRange(40, 140);
    stream->startScale = engine::FloatRange(0.8f, 1.2f);
    stream->endScale = engine::FloatRange(0.2f, 0.4f);
    stream->endOpacity = engine::FloatRange(0, 0);
    stream->frames.emplace_back(picture);
    engine::Ref<engine::ParticleSystemDef> definition = new engine::ParticleSystemDef;
    definition->autoStopTime = 0.15f;
    definition->addStream(stream.get());
    return definition;
}

constexpr size_t kBombPool = 721;
// Cold builds grow the cells each time: a few of them keep the process small.
constexpr int kColdBuilds = 30;

// Every free cell held until the end of the scope, so that the next pool grows the cells as the first pool of
// a process does, whatever ran before.
class HeldCells {
public:
    HeldCells()
    {
        hold(engine::ParticleStream::particleCells(), m_particles);
        hold(engine::ParticleStream::stillPictureCells(), m_stills);
    }
    HeldCells(const HeldCells&) = delete;
    HeldCells& operator=(const HeldCells&) = delete;
    ~HeldCells()
    {
        for (void* cell : m_particles)
            engine::ParticleStream::particleCells().give(cell);
        for (void* cell : m_stills)
            engine::ParticleStream::stillPictureCells().give(cell);
    }

private:
    static void hold(engine::CellPool& pool, std::vector<void*>& held)
    {
        for (size_t n = pool.freeCells(); n > 0; --n)
            held.push_back(pool.take(1));
    }

    std::vector<void*> m_particles;
    std::vector<void*> m_stills;
};

// The bomb's pool built, cold (in cells grown for it, as the first pool of a process or one past what a
// level reserved) or warm (in the cells the last pool left).
void BM_ParticleBombPoolBuild(benchmark::State& state, bool cold)
{
    engine::HeadlessApp app { 640, 480 };
    engine::Ref<engine::MemoryBitmap> blast = new engine::MemoryBitmap;
    blast->allocate(16, 16);
    const engine::Ref<engine::ParticleSystemDef> definition = bombDefinition(blast.get());
    engine::Ref<engine::ParticleSystem> bomb = new engine::ParticleSystem;
    bomb->setDefinition(*definition);
    bomb.reset();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<HeldCells> held;
        if (cold)
            held.emplace();
        state.ResumeTiming();
        bomb = new engine::ParticleSystem;
        bomb->setDefinition(*definition);
        benchmark::DoNotOptimize(bomb.get());
        state.PauseTiming();
        if (bomb->getStream(0)->getPoolSize() != kBombPool)
            state.SkipWithError("the bomb's pool is not 721 particles");
        bomb.reset();
        held.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_particle"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(kBombPool),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ParticleBombPoolBuild, cold, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kColdBuilds);
BENCHMARK_CAPTURE(BM_ParticleBombPoolBuild, warm, false)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(bench::engineLevels());
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    const char* names[] = { "BM_ParticlesUpdate", "BM_ParticlesDraw", "BM_ParticlesFrame" };
    for (const char* name : names) {
        if (const auto seconds = reporter.seconds(name))
            std::printf("%s %.1f ns per particle\n", name, *seconds * 1e9 / kLive);
    }
    const auto cold = reporter.slowest("BM_ParticleBombPoolBuild/cold");
    const auto warm = reporter.slowest("BM_ParticleBombPoolBuild/warm");
    if (cold)
        std::printf("BM_ParticleBombPoolBuild/cold %.1f ns per particle built\n", *cold * 1e9 / kBombPool);
    if (warm)
        std::printf("BM_ParticleBombPoolBuild/warm %.1f ns per particle built\n", *warm * 1e9 / kBombPool);
    reporter.printBudget("particles_frame_budget", reporter.seconds("BM_ParticlesFrame"), 1.0 / 30.0);
    reporter.printBudget("particles_bomb_pool_cold_budget", cold, 1.0 / 30.0);
    reporter.printBudget("particles_bomb_pool_warm_budget", warm, 1.0 / 30.0);
    return 0;
}
