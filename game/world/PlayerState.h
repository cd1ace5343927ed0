#pragma once
// What belongs to one game being played rather than to one level: score, lives, the letters of the bonus
// word "OTTUM", the time left in a bonus level and the results the level-end screens show.

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "game/world/FollowerColor.h"
#include "game/world/GameMode.h"
#include "game/world/Medal.h"

namespace game {

// What going on after the game is over costs: a normal run with this score or more is offered a continue,
// and the continue takes it off the score (never below 0).
inline constexpr int32_t kContinueScore = 5000;

// What the saved game holds for a mode, as continuing a game reads it.
class SavedGameRecord {
public:
    virtual int32_t getLastScore(GameMode mode) const = 0;
    virtual int32_t getLastLifeCount(GameMode mode) const = 0;
    virtual bool hasLastLetter(GameMode mode, int32_t index) const = 0;

protected:
    ~SavedGameRecord() = default;
};

class PlayerState : public virtual engine::Object {
public:
    static constexpr int32_t kLetterCount = 5;
    static constexpr int32_t kMedalCount = static_cast<int32_t>(Medal::Platinum) + 1;

    PlayerState() = default;
    ~PlayerState() override = default;

    void reset();
    void initFromSave(const SavedGameRecord& save, GameMode mode);
    // previousMedal: the medal the saved game holds for the current mode and level.
    void beginLevel(Medal previousMedal);

    // Score and level score stop at the ends of their range instead of wrapping.
    void addScore(int32_t points, bool countsForLevel);
    int32_t getScore() const { return m_score; }
    int32_t getScoreAtLevelStart() const { return m_scoreAtLevelStart; }
    int32_t getLevelScore() const { return m_levelScore; }

    // Stops at the end of the range, as the score does.
    void addLives(int32_t count);
    int32_t loseLife();
    int32_t getLives() const { return m_lives; }

    void addLetter(char letter);
    bool hasLetter(int32_t index) const;
    bool hasAllLetters() const;
    void clearLetters();

    void recordChain(FollowerColor color, int32_t length);
    int32_t getBestChain() const { return m_bestChainLength; }
    FollowerColor getBestChainColor() const { return m_bestChainColor; }

    void setMedal(Medal medal) { m_medal = medal; }
    Medal getMedal() const { return m_medal; }
    Medal getPreviousMedal() const { return m_previousMedal; }
    // The points needed for each medal (the rating sets bronze to platinum); a value past them is ignored.
    void setMedalThreshold(Medal medal, int32_t points);
    int32_t getMedalThreshold(Medal medal) const;

    void setUnlockedHero(const std::string& hero) { m_unlockedHero = hero; }
    const std::string& getUnlockedHero() const { return m_unlockedHero; }
    void setRetroUnlocked(bool unlocked) { m_retroUnlocked = unlocked; }
    bool isRetroUnlocked() const { return m_retroUnlocked; }

    // Negative times (and NaN) are stored as 0.
    void setBonusTime(float seconds);
    float getBonusTime() const { return m_bonusTime; }

private:
    int32_t m_score = 0;
    int32_t m_scoreAtLevelStart = 0;
    int32_t m_lives = 3;
    int32_t m_levelScore = 0;
    bool m_letters[kLetterCount] = {};
    int32_t m_bestChainLength = 0;
    FollowerColor m_bestChainColor = FollowerColor::Green;
    Medal m_medal = Medal::None;
    Medal m_previousMedal = Medal::None;
    std::string m_unlockedHero;
    bool m_retroUnlocked = false;
    int32_t m_medalThresholds[kMedalCount] = {};
    float m_bonusTime = 0.0f;
};

} // namespace game
