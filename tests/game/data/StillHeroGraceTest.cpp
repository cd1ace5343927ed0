// A new player who has not moved yet is not caught at once: on every shipped level a hero that stands still
// on its start cell after GO keeps its life for a grace time while the monsters run their real rules (10 s
// on the first five levels of the normal game, 5 s everywhere else), whatever the random draws and the frame
// rate. One case per group of levels, so that ctest runs the groups side by side.

#include <gtest/gtest.h>

#include <algorithm>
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

// Time the intro and the countdown may take before GO.
constexpr float kStartLimit = 60.0f;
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

std::vector<Group> groups()
{
    // The normal game has 55 entries, the retro game 33.
    std::vector<Group> all;
    for (const bool retro : { false, true }) {
        const size_t count = retro ? 33 : 55;
        for (size_t first = 0; first < count; first += kGroupSize)
            all.push_back({ retro, first, first + kGroupSize >= count });
    }
    return all;
}

class StillHero : public test::ShippedPlay, public ::testing::WithParamInterface<Group> {
protected:
    static float graceFor(const test::PlayEntry& entry)
    {
        return !entry.retro && !entry.bonus && entry.number <= kFirstLevels ? kFirstLevelsGrace : kGrace;
    }

    // Seconds from GO until the still hero was caught or the play ended otherwise, at most `grace`; what
    // stopped the play goes to `why`.
    float standStill(const test::PlayEntry& entry, float frameRate, float grace, std::string& why)
    {
        engine::Ref<game::PlayController> play = startLevel(entry);
        if (!play) {
            why = "the level does not load";
            return 0.0f;
        }
        engine::FrameEvent frame;
        frame.elapsed = 1.0f / frameRate;
        float played = -1.0f;
        for (float seconds = 0.0f; seconds < kStartLimit + grace; seconds += frame.elapsed) {
            const std::string state = stateName(*play);
            const bool playing = state == "PlayingState" || state == "TimedPlayingState";
            if (played < 0.0f && playing)
                played = 0.0f;
            if (played >= 0.0f && !playing) {
                why = "in " + state + (game.events.empty() ? "" : ", " + game.events.back());
                break;
            }
            if (played >= grace)
                break;
            if (state == "LevelIntroState") {
                play->onKeyDown(os::VK_SPACE);
                play->onKeyUp(os::VK_SPACE);
            }
            play->update(frame);
            screen->update(frame);
            if (played >= 0.0f)
                played += frame.elapsed;
        }
        if (played < 0.0f)
            why = "no GO within " + std::to_string(static_cast<int>(kStartLimit)) + " s, in " + stateName(*play);
        endLevel(*play);
        return played < 0.0f ? 0.0f : played;
    }
};

TEST_P(StillHero, IsNotCaughtWithinTheGraceTimeAfterGo)
{
    const std::vector<test::PlayEntry> all = test::manifestEntries(GetParam().retro);
    const size_t end = GetParam().last ? all.size() : std::min(all.size(), GetParam().first + kGroupSize);
    ASSERT_LT(GetParam().first, end) << "the manifest is shorter than its groups";
    for (size_t i = GetParam().first; i < end; ++i) {
        const test::PlayEntry& entry = all[i];
        const float grace = graceFor(entry);
        for (const float rate : kFrameRates)
            for (const uint32_t seed : kSeeds) {
                SCOPED_TRACE(entry.path + " at " + std::to_string(static_cast<int>(rate)) + " frames a second, seed "
                    + std::to_string(seed));
                engine::seedRandom(seed);
                std::string why;
                const float kept = standStill(entry, rate, grace, why);
                EXPECT_GE(kept + 0.5f / rate, grace) << "the still hero kept its life " << kept << " s of " << grace
                                                     << " s after GO (" << why << ")";
            }
        app.takeLog();
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, StillHero, ::testing::ValuesIn(groups()), groupName);

} // namespace
