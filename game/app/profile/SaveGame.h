#pragma once
// The progress of the active player profile in both modes: the highest level reached, the point an
// interrupted run continues from, and the best medal of every level. It lives in the profile's values and
// follows the user manager's change of user. Each mode's continue point carries a seeded digest, so an
// edited point is noticed and dropped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/world/GameMode.h"
#include "game/world/PlayerState.h"

namespace engine {
class AttributeSet;
}

namespace game {

class LoadReport;
class UserManager;

// The integrity values of the saved progress and the level chooser's all-levels user. The game's settings
// supply them; builtIn() holds the values the build was configured with.
struct ProgressSettings {
    uint32_t saveGameSeed = 0;
    // Accepted in place of a signature that does not match; empty accepts nothing.
    std::string developerPassText;
    // The profile that may choose every level set; empty matches nobody.
    std::string allLevelsUser;

    static ProgressSettings builtIn();
};

struct ModeProgress {
    static constexpr int32_t kMaxMedal = static_cast<int32_t>(Medal::Platinum);
    // Far above the levels of either mode: the bound while a mode's manifest has not given its own.
    static constexpr int32_t kMaxLevel = 999;
    static constexpr int32_t kMaxLives = 999;
    // Far above what a run scores; a stored score past it is clamped.
    static constexpr int32_t kMaxScore = 99999999;

    GameMode mode = GameMode::Normal;
    int32_t lastLevel = -1;
    int32_t lastScore = -1;
    int32_t lastHero = 0;
    int32_t maxLevel = 0;
    uint32_t lastLetterState = 0;
    int32_t lastLifeCount = 0;
    float lastSpeed = 1.0f;
    std::vector<uint8_t> medals;
    // How many saves moved the continue point, as last read or written: of two copies of the game, the one
    // that moved it last saves the higher count, and a copy that did not move it takes that one.
    uint32_t continueCount = 0;

    void reset(GameMode kind);
    void clearContinuePoint();
    bool sameContinuePoint(const ModeProgress& other) const;
};

// Two medals to a character from code 32 on; a last single medal only when it is not 0.
std::string packMedals(const std::vector<uint8_t>& medals);
// Two medals from every character, each clamped to 0..4 whatever the character was.
std::vector<uint8_t> unpackMedals(const std::string& text);
// The 16 digest bytes over the continue point's five signed values.
std::string continuePointDigest(const ModeProgress& progress, uint32_t seed);

class SaveGame : public virtual engine::Object, public engine::SignalReceiver, public SavedGameRecord {
public:
    static constexpr int32_t kModeCount = 2;

    explicit SaveGame(const ProgressSettings& settings = ProgressSettings::builtIn());
    ~SaveGame() override;
    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    // The number of levels each mode's manifest holds (0: not known, the built-in bound stays): stored
    // levels and medals past them are clamped at the next load. Set before attach.
    void setLevelCounts(int32_t normal, int32_t retro);
    // Sets them from the modes' manifests as the game's files hold them; one that does not load gives 0.
    void readLevelCounts();
    // The level entries of a manifest; 0 when it does not load.
    static int32_t manifestLevelCount(const std::string& path);

    // Attaches to the process's user manager.
    bool attach();
    // Resets both modes, follows the manager's changes of user and loads; false only without a manager.
    bool attach(UserManager* users);
    void onUserChanged();
    // Both false, changing nothing, without an active user.
    bool load();
    // The store's result: false when the profile could not be written. The highest level and the medals
    // never fall below what the store holds (another copy of the game may have raised them); they are
    // raised here as well. A continue point this copy has not moved since it last read or wrote it gives
    // way to a newer one that another copy stored. Both happen inside the store's locked write.
    bool save();

    void clearLastGame(GameMode mode);
    bool hasLastGame(GameMode mode) const;
    int32_t getLastLevel(GameMode mode) const;
    void setLastLevel(GameMode mode, int32_t level);
    int32_t getLastScore(GameMode mode) const override;
    void setLastScore(GameMode mode, int32_t score);
    int32_t getLastLifeCount(GameMode mode) const override;
    void setLastLifeCount(GameMode mode, int32_t lives);
    float getLastSpeed(GameMode mode) const;
    void setLastSpeed(GameMode mode, float factor);
    void setLastHero(GameMode mode, int32_t value);
    int32_t getMaxLevel(GameMode mode) const;
    void raiseMaxLevel(GameMode mode, int32_t level);
    void setLastLetters(GameMode mode, const PlayerState& state);
    bool hasLastLetter(GameMode mode, int32_t index) const override;
    Medal getLevelMedal(GameMode mode, int32_t index) const;
    void setLevelMedal(GameMode mode, int32_t index, Medal medal);
    int32_t countMedals(GameMode mode, Medal medal) const;
    int32_t countMedalsInBothModes(Medal medal) const;
    const std::string& getUserName() const { return m_userName; }

    // The whole record of a mode.
    const ModeProgress& getProgress(GameMode mode) const;
    const ProgressSettings& getSettings() const { return m_settings; }

private:
    ModeProgress& progress(GameMode mode);
    template <typename T>
    void setField(GameMode mode, T ModeProgress::*field, T value)
    {
        progress(mode).*field = value;
    }
    // Reads a mode from the profile's values; false when its continue point had to be dropped.
    bool readMode(const engine::AttributeSet& values, ModeProgress& record);
    void writeMode(engine::AttributeSet& values, const ModeProgress& record) const;
    // Raises the highest level and the medals to the stored ones, read as load reads them.
    void keepStoredProgress(const engine::AttributeSet& stored, ModeProgress& record) const;
    // Takes another copy's newer continue point when this copy did not move its own, and counts a move.
    void keepNewerContinuePoint(const engine::AttributeSet& stored, ModeProgress& record);
    // Values the game cannot play, clamped to the nearest it can; true when one was changed.
    bool clampToPlayable(ModeProgress& record, LoadReport& report) const;
    int32_t levelLimit(GameMode mode) const;

    ProgressSettings m_settings;
    int32_t m_levelCounts[kModeCount] = {ModeProgress::kMaxLevel, ModeProgress::kMaxLevel};
    // Each mode's record as last read from or written to the store.
    ModeProgress m_stored[kModeCount];
    // The player ended the mode's run since then, which moves the point even when it was clear.
    bool m_cleared[kModeCount] = {false, false};
    UserManager* m_users = nullptr;
    std::string m_userName;
    ModeProgress m_modes[kModeCount];
};

} // namespace game
