// A new player who has not moved yet is not caught at once: on every shipped level a hero that stands still
// on its start cell after GO keeps its life for a grace time while the monsters run their real rules (10 s
// on the first five levels of the normal game, 5 s everywhere else), whatever the random draws and the frame
// rate. On the first levels of each world the same holds for a hero that lost a life and stands still where
// it comes back. One case per group of levels, so that ctest runs the groups side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MonsterReach.h"
#include "ShippedPlay.h"
#include "engine/core/Random.h"
#include "engine/os/VirtualKeys.h"
#include "game/play/PlayController.h"

namespace {

using levelgen::kFirstLevels;
using levelgen::kFirstLevelsGrace;
using levelgen::kGrace;
using levelgen::keepsRespawnGrace;

// Time the intro and the countdown may take before GO.
constexpr float kStartLimit = 60.0f;
// Seconds a still hero waits after GO for a monster to catch it before it loses the life by itself.
constexpr float kCatchLimit = 20.0f;
// Time the lost life and the hero's coming back may take.
constexpr float kRespawnLimit = 30.0f;
constexpr int32_t kGroupSize = 10;
const float kFrameRates[] = { 15.0f, 30.0f, 60.0f };
const uint32_t kSeeds[] = { 1, 7, 23, 101 };

struct Group {
    bool retro = false;
    size_t first = 0;
    // The last group of a manifest takes every entry to its end.
    bool last = false;
};

void PrintTo(const Group& group, std::ostream* out)
{
    *out << (group.retro ? "retro" : "normal") << " entries from " << group.first + 1;
}

std::string groupName(const ::testing::TestParamInfo<Group>& info)
{
    return std::string(info.param.retro ? "retro" : "normal") + "From" + std::to_string(info.param.first + 1);
}

std::vector<Group> groups(std::initializer_list<bool> games)
{
    // The normal game has 55 entries, the retro game 33.
    std::vector<Group> all;
    for (const bool retro : games) {
        const size_t count = retro ? 33 : 55;
        for (size_t first = 0; first < count; first += kGroupSize)
            all.push_back({ retro, first, first + kGroupSize >= count });
    }
    return all;
}

// Plays a shipped level with a hero that never moves.
class StillHeroPlay : public test::ShippedPlay {
protected:
    static float graceFor(const test::PlayEntry& entry)
    {
        return !entry.retro && !entry.bonus && entry.number <= kFirstLevels ? kFirstLevelsGrace : kGrace;
    }

    static bool playing(const std::string& state) { return state == "PlayingState" || state == "TimedPlayingState"; }

    void step(game::PlayController& play, engine::FrameEvent& frame)
    {
        play.update(frame);
        screen->update(frame);
    }

    // Plays the intro and the countdown with the intro skipped; false (with the reason in `why`) when there
    // is no GO in time.
    bool reachGo(game::PlayController& play, engine::FrameEvent& frame, std::string& why)
    {
        for (float seconds = 0.0f; seconds < kStartLimit; seconds += frame.elapsed) {
            const std::string state = stateName(play);
            if (playing(state))
                return true;
            if (state == "LevelIntroState") {
                play.onKeyDown(os::VK_SPACE);
                play.onKeyUp(os::VK_SPACE);
            }
            step(play, frame);
        }
        why = "no GO within " + std::to_string(static_cast<int>(kStartLimit)) + " s, in " + stateName(play);
        return false;
    }

    // Seconds the hero, touched by nobody, stays in play, at most `limit`; what stopped the play goes to `why`.
    float keepStill(game::PlayController& play, engine::FrameEvent& frame, float limit, std::string& why)
    {
        float played = 0.0f;
        while (played < limit) {
            const std::string state = stateName(play);
            if (!playing(state)) {
                why = "in " + state + (game.events.empty() ? "" : ", " + game.events.back());
                break;
            }
            step(play, frame);
            played += frame.elapsed;
        }
        return played;
    }

    // Plays on until the hero is back in play after a lost life; false (with the reason) when it is not.
    bool reachRespawn(game::PlayController& play, engine::FrameEvent& frame, std::string& why)
    {
        bool lost = false;
        for (float seconds = 0.0f; seconds < kRespawnLimit; seconds += frame.elapsed) {
            const std::string state = stateName(play);
            lost = lost || state == "HeroLostState";
            if (lost && playing(state))
                return true;
            if (state == "GameOverState")
                break;
            step(play, frame);
        }
        why = "the hero did not come back within " + std::to_string(static_cast<int>(kRespawnLimit)) + " s, in "
            + stateName(play);
        return false;
    }

    // What a check does with the level once GO has come: the seconds the still hero kept its life.
    using AfterGo = std::function<float(game::PlayController&, engine::FrameEvent&, float grace, std::string& why)>;

    // Plays the entry at every frame rate and seed and holds the seconds `afterGo` reports to the entry's grace.
    void checkEveryDraw(const test::PlayEntry& entry, const char* what, const AfterGo& afterGo)
    {
        const float grace = graceFor(entry);
        for (const float rate : kFrameRates)
            for (const uint32_t seed : kSeeds) {
                SCOPED_TRACE(entry.path + " at " + std::to_string(static_cast<int>(rate)) + " frames a second, seed "
                    + std::to_string(seed));
                engine::seedRandom(seed);
                std::string why;
                float kept = 0.0f;
                if (engine::Ref<game::PlayController> play = startLevel(entry)) {
                    engine::FrameEvent frame;
                    frame.elapsed = 1.0f / rate;
                    if (reachGo(*play, frame, why))
                        kept = afterGo(*play, frame, grace, why);
                    endLevel(*play);
                } else {
                    why = "the level does not load";
                }
                EXPECT_GE(kept + 0.5f / rate, grace)
                    << what << " kept its life " << kept << " s of " << grace << " s (" << why << ")";
            }
        app.takeLog();
    }

    // The still hero after it came back on its start: the first life is lost to a monster that caught the
    // still hero, or given up after a while where none does.
    float standStillAfterRespawn(game::PlayController& play, engine::FrameEvent& frame, float grace, std::string& why)
    {
        std::string caught;
        keepStill(play, frame, kCatchLimit, caught);
        if (playing(stateName(play)))
            play.killHero(false);
        if (!reachRespawn(play, frame, why))
            return 0.0f;
        game.events.clear();
        return keepStill(play, frame, grace, why);
    }
};

class StillHero : public StillHeroPlay, public ::testing::WithParamInterface<Group> { };

TEST_P(StillHero, IsNotCaughtWithinTheGraceTimeAfterGo)
{
    const std::vector<test::PlayEntry> all = test::manifestEntries(GetParam().retro);
    const size_t end = GetParam().last ? all.size() : std::min(all.size(), GetParam().first + kGroupSize);
    ASSERT_LT(GetParam().first, end) << "the manifest is shorter than its groups";
    for (size_t i = GetParam().first; i < end; ++i)
        checkEveryDraw(all[i], "the still hero after GO",
            [this](auto& play, auto& frame, float grace, std::string& why) { return keepStill(play, frame, grace, why); });
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, StillHero, ::testing::ValuesIn(groups({ false, true })), groupName);

// One case per world of the normal game, by its index.
class RespawnedStillHero : public StillHeroPlay, public ::testing::WithParamInterface<int32_t> { };

std::string worldName(const ::testing::TestParamInfo<int32_t>& info) { return "world" + std::to_string(info.param + 1); }

TEST_P(RespawnedStillHero, IsNotCaughtWithinTheStartsGraceOnTheFirstLevelsOfEachWorld)
{
    int32_t checked = 0;
    for (const test::PlayEntry& entry : test::manifestEntries(false)) {
        if (entry.bonus || levelgen::worldOf(entry.number) != GetParam()
            || !keepsRespawnGrace(entry.number))
            continue;
        ++checked;
        checkEveryDraw(entry, "the still hero after a respawn", [this](auto& play, auto& frame, float grace, std::string& why) {
            return standStillAfterRespawn(play, frame, grace, why);
        });
    }
    EXPECT_EQ(checked, levelgen::kSafeRespawnLevels) << "the world's first levels are in the manifest";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RespawnedStillHero, ::testing::Range(0, levelgen::kWorlds), worldName);

} // namespace
