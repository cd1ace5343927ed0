/*
 * Holds the running totals of one game together with the results of its current level. A game
 * begins with reset, or with initFromSave, which resets and then lays the saved score, lives and
 * letters over the defaults. Each beginLevel clears the level's own results while score, lives and
 * letters carry on. The medal thresholds are left alone by all three.
 */
#include "game/world/PlayerState.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

namespace {

// A count at the end of its range stays there: a score past two thousand million is still the highest.
int32_t saturatingAdd(int32_t value, int32_t add)
{
    // Two 32-bit values cannot overflow a 64-bit sum, so the clamp sees the true result:
    // 2147483000 plus 1000 is 2147484000 and comes back as 2147483647.
    const int64_t sum = int64_t { value } + add;
    return static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void PlayerState::reset()
{
    m_score = 0;
    m_scoreAtLevelStart = 0;
    m_levelScore = 0;
    m_medal = Medal::None;
    m_previousMedal = Medal::None;
    m_bonusTime = 0.0f;
    m_lives = 3;
    clearLetters();
}

void PlayerState::initFromSave(const SavedGameRecord& save, GameMode mode)
{
    // Resetting first keeps values that the save does not supply, such as medals and bonus time,
    // from leaking out of the previous game.
    reset();
    m_score = save.getLastScore(mode);
    m_lives = save.getLastLifeCount(mode);
    m_scoreAtLevelStart = m_score;
    for (int32_t i = 0; i < kLetterCount; ++i)
        m_letters[i] = save.hasLastLetter(mode, i);
}

void PlayerState::beginLevel(Medal previousMedal)
{
    m_scoreAtLevelStart = m_score;
    m_bestChainLength = 0;
    m_medal = Medal::None;
    m_unlockedHero.clear();
    m_retroUnlocked = false;
    m_levelScore = 0;
    m_previousMedal = previousMedal;
}

void PlayerState::addScore(int32_t points, bool countsForLevel)
{
    m_score = saturatingAdd(m_score, points);
    // Points that do not count for the level still raise the score: from 1000 and 0, adding 200
    // that count and 50 that do not gives 1250 and 200.
    if (countsForLevel)
        m_levelScore = saturatingAdd(m_levelScore, points);
}

void PlayerState::addLives(int32_t count)
{
    m_lives = saturatingAdd(m_lives, count);
}

int32_t PlayerState::loseLife()
{
    // Lives stop at 0, so a further loss returns 0 again.
    m_lives = std::max(m_lives - 1, 0);
    return m_lives;
}

void PlayerState::addLetter(char letter)
{
    switch (letter) {
    case 'O':
    case 'o':
        m_letters[0] = true;
        break;
    case 'T':
    case 't':
        // The word has two Ts, so the first one fills slot 1 and the next fills slot 2; a third
        // changes nothing.
        if (!m_letters[1])
            m_letters[1] = true;
        else
            m_letters[2] = true;
        break;
    case 'U':
    case 'u':
        m_letters[3] = true;
        break;
    case 'M':
    case 'm':
        m_letters[4] = true;
        break;
    default:
        break;
    }
}

bool PlayerState::hasLetter(int32_t index) const
{
    return index >= 0 && index < kLetterCount && m_letters[index];
}

bool PlayerState::hasAllLetters() const
{
    return std::all_of(std::begin(m_letters), std::end(m_letters), [](bool set) { return set; });
}

void PlayerState::clearLetters()
{
    std::fill(std::begin(m_letters), std::end(m_letters), false);
}

void PlayerState::recordChain(FollowerColor color, int32_t length)
{
    // Only a longer chain replaces the record, so on a tie the colour of the earlier chain stays.
    if (length > m_bestChainLength) {
        m_bestChainLength = length;
        m_bestChainColor = color;
    }
}

void PlayerState::setMedalThreshold(Medal medal, int32_t points)
{
    const int32_t slot = static_cast<int32_t>(medal);
    if (slot >= 0 && slot < kMedalCount)
        m_medalThresholds[slot] = points;
}

int32_t PlayerState::getMedalThreshold(Medal medal) const
{
    const int32_t slot = static_cast<int32_t>(medal);
    return slot >= 0 && slot < kMedalCount ? m_medalThresholds[slot] : 0;
}

void PlayerState::setBonusTime(float seconds)
{
    // NaN fails this comparison and so falls through to 0.
    m_bonusTime = seconds > 0.0f ? seconds : 0.0f;
}

} // namespace game
