// One whole frame of a busy level: the play controller's update (the walking hero with, in every 385, 300
// objects, 60 followers, 15 monsters and 10 projectiles through the object updates and the collision phase,
// where the monsters catch the followers they meet) and the drawing of the game screen into the 640x480 back
// buffer, at 97, 385, 770, 1,540 and 3,080 of them. Every follower searches its way to the hero once in ten
// frames, each with a path finder of its own, as a follower finding the chain does. The last lines give "ratio game_frame_budget_N X" for each count N: the 33 ms frame over the median
// cost of one such frame, so that a cost growing faster than the objects shows. The cost is the processor
// time the frame takes, so that other work on a shared machine does not count.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <type_traits>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/Image.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/creatures/PathFinder.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayController.h"
#include "game/play/PlayStates.h"
#include "game/world/Device.h"
#include "game/world/GameScreen.h"
#include "game/world/Maze.h"
#include "game/world/PlayerSpawner.h"
#include "game/world/Projectile.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// A sprite on the sort layer that drifts over the maze, standing in for a creature or pickup to come.
template <typename Base>
class Drifter : public Base {
public:
    Drifter(game::Level* owner, engine::Bitmap* picture, int32_t index)
        : Base(owner)
        , m_sprite(new engine::Image(picture))
        , m_phase(static_cast<float>(index))
    {
        this->m_shape = new game::CircleShape(10.0f);
    }

    void attachGameView(game::GameScreen* screen) override
    {
        screen->addToLayer(game::ScreenLayer::Sorted, m_sprite.get());
        game::GridObject::attachGameView(screen);
    }

    void update(engine::FrameEvent& event) override
    {
        m_phase += event.elapsed;
        const engine::Vec2 at { 260.0f + 230.0f * std::sin(m_phase * 0.37f), 240.0f + 220.0f * std::cos(m_phase * 0.23f) };
        this->m_shape->setPosition(at);
        m_sprite->setPosition(at);
        if (game::GameScreen* screen = this->getScreen())
            screen->resortSprite(m_sprite.get());
    }

protected:
    engine::Ref<engine::Image> m_sprite;
    float m_phase;
};

class Pickup : public Drifter<game::Device> {
public:
    using Drifter::Drifter;
    const game::ClassRecord& getClassRecord() const override
    {
        static const game::ClassRecord record { "FreezePickup", nullptr, game::ObjectKind::Device };
        return record;
    }
    void onHeroTouch(game::HeroWimbit*) override { }
};

class Walker : public Drifter<game::Follower> {
public:
    using Drifter::Drifter;

    // A way from where it stands to the goal, as a follower asks for one.
    bool search(const game::Maze& maze, const engine::Point& goal)
    {
        if (!m_finderSized) {
            m_finder.resizeToMaze(maze);
            m_finderSized = true;
        }
        const engine::Point cell = maze.pixelToCell(this->m_shape->getPosition());
        const engine::Point from { std::clamp(cell.x, 0, maze.getWidth() - 1), std::clamp(cell.y, 0, maze.getHeight() - 1) };
        return m_finder.findPath(from, goal) != nullptr;
    }

    const game::ClassRecord& getClassRecord() const override
    {
        static const game::ClassRecord record { "FollowWimbit", nullptr, game::ObjectKind::Follower };
        return record;
    }
    void advance(engine::FrameEvent&) override { }
    game::FollowerColor getColor() const override { return game::FollowerColor::Green; }
    bool requestFree(float, int32_t, int32_t) override { return false; }
    void startSpawn(game::PlayEvents*, game::GridObject*, float, float) override { }
    void touchedByHero(game::HeroWimbit*) override { }
    bool isCaged() const override { return false; }
    void warp(game::WarpHole*, game::WarpHole*) override { }
    bool isBeingFreed() const override { return false; }
    bool isSpawned() const override { return true; }
    void requestRecage() override { }
    void blast(game::GridObject*) override { }

private:
    game::PathFinder m_finder;
    bool m_finderSized = false;
};

class Zoog : public Drifter<game::Monster> {
public:
    using Drifter::Drifter;
    const game::ClassRecord& getClassRecord() const override
    {
        static const game::ClassRecord record { "SimpleZoog", nullptr, game::ObjectKind::Monster };
        return record;
    }
    bool canCatchFollowers() const override { return true; }
    bool isHarmful() const override { return false; }
    void zap() override { }
    void blast() override { }
    void freeze() override { }
    void setFleeing(bool) override { }
    void pauseMovement() override { }
    void resumeMovement() override { }
    void init(engine::Object*, game::PlayEvents*) override { }
    void spawnAt(game::PlayEvents*, game::GridObject*, bool) override { }
    bool hasSpawned() const override { return true; }
};

class Shot : public Drifter<game::Projectile> {
public:
    using Drifter::Drifter;
    const game::ClassRecord& getClassRecord() const override
    {
        static const game::ClassRecord record { "BubbleProjectile", nullptr, game::ObjectKind::Projectile };
        return record;
    }
    void onHitHero(game::HeroWimbit*) override { }
    void onHitFollower(game::Creature*) override { }
};

struct Level {
    // The objects come in the proportions of the 385 above, each kind rounded up, times quarters / 4.
    explicit Level(int32_t quarters)
    {
        engine::seedRandom(engine::kDefaultRandomSeed);
        target->allocate(640, 480);
        sprite->allocate(40, 40);
        sprite->fill(engine::Color(0.9f, 0.8f, 0.5f, 1.0f));
        sprite->setPivotMode(1);
        play->getMaze()->init(11, 10, 47, engine::Point { 6, 6 });
        screen->renderMaze(nullptr);
        engine::Ref<game::PlayerSpawner> spawner = new game::PlayerSpawner(play.get());
        play->addObject(spawner.get());
        spawner->setCell(engine::Point { 0, 0 });
        add<Pickup>((300 * quarters + 3) / 4);
        add<Walker>((60 * quarters + 3) / 4);
        add<Zoog>((15 * quarters + 3) / 4);
        add<Shot>((10 * quarters + 3) / 4);
        play->setPlayState(new game::PlayingState(*play));
        play->flow().setState(new game::HeroSpawnWaitState(*play));
        play->getHero()->startBlink();
        play->getHero()->setState(play->getHero()->getMoveState());
        play->flow().setState(play->getPlayState());
        play->pressDirection(39);
    }

    ~Level()
    {
        play->clearObjects();
        play->detachHudParts();
    }

    template <typename T>
    void add(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            engine::Ref<T> object = new T(play.get(), sprite.get(), static_cast<int32_t>(objects++));
            play->addObject(object.get());
            if constexpr (std::is_same_v<T, Walker>)
                walkers.push_back(object);
        }
    }

    // A tenth of the followers search their way to the hero, the next tenth in the next frame.
    void searchForTheHero()
    {
        const game::Maze& maze = *play->getMaze();
        const engine::Point goal = play->getHero()->getCell();
        for (size_t i = frames % 10; i < walkers.size(); i += 10)
            searches += walkers[i]->search(maze, goal) ? 1 : 0;
        ++frames;
    }

    // The hero goes round the room: it turns whenever it stands at a wall.
    void steer()
    {
        game::HeroWimbit* hero = play->getHero();
        if (hero->getDirection() != game::Direction::None)
            return;
        static const int32_t keys[] = { 39, 40, 37, 38 };
        play->releaseDirection(keys[turn % 4]);
        play->pressDirection(keys[++turn % 4]);
    }

    void frame()
    {
        engine::FrameEvent event;
        event.elapsed = kFrame;
        steer();
        searchForTheHero();
        play->update(event);
        screen->update(event);
        context->pushState();
        screen->draw(*context);
        context->popState();
    }

    engine::HeadlessApp app { 640, 480 };
    engine::Ref<engine::MemoryBitmap> target = new engine::MemoryBitmap;
    engine::Ref<engine::MemoryBitmap> sprite = new engine::MemoryBitmap;
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(target.get());
    engine::Ref<game::GameScreen> screen = new game::GameScreen();
    engine::Ref<game::PlayController> play = new game::PlayController(screen.get());
    std::vector<engine::Ref<Walker>> walkers;
    size_t objects = 0;
    size_t turn = 0;
    size_t frames = 0;
    size_t searches = 0;
};

// Frame times by object count.
std::map<size_t, std::vector<double>> g_frameSeconds;

void BM_GameFrame(benchmark::State& state)
{
    Level level(static_cast<int32_t>(state.range(0)));
    for (int i = 0; i < 30; ++i)
        level.frame();
    std::vector<double>& seconds = g_frameSeconds[level.objects];
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        level.frame();
        seconds.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    state.SetLabel(std::to_string(level.objects) + " objects");
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(bench::engineLevels());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [objects, seconds] : g_frameSeconds) {
        if (seconds.empty())
            continue;
        std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
        const double median = seconds[seconds.size() / 2];
        if (median > 0)
            std::printf("ratio game_frame_budget_%zu %.1f\n", objects, (1.0 / 30.0) / median);
    }
    return 0;
}
