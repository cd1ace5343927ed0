/*
 * Keeps one progress record per mode in memory and moves it between the game and the active user's
 * attributes. load reads each record, checks the digest of its continue point, clamps what cannot
 * be played and remembers the result in m_stored. save first merges each record with what the
 * store holds at that moment, then writes and remembers it. The setters change memory only and
 * need a save afterwards, while clearLastGame saves by itself. Level counts belong before attach,
 * because the load it starts already clamps with them.
 */
#include "game/app/profile/SaveGame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/Base64.h"
#include "engine/io/Md5.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/UserManager.h"
#include "game/world/GameMode.h"
#include "game/world/LevelManifest.h"
#include "game/world/LoadReport.h"

// The build may give other values (see ProgressSettings::builtIn).
#ifndef OTTUM_SAVE_GAME_SEED
#define OTTUM_SAVE_GAME_SEED 0x4F7D2A59u
#endif
#ifndef OTTUM_DEVELOPER_PASS_TEXT
#define OTTUM_DEVELOPER_PASS_TEXT "Kelvo-Tester-Pass-7Q2M!"
#endif
#ifndef OTTUM_ALL_LEVELS_USER
#define OTTUM_ALL_LEVELS_USER "Tumbler"
#endif

namespace game {

namespace {

// Where a mode's record sits in the per-mode arrays.
size_t slot(GameMode mode)
{
    // The arrays are indexed without a check, so a mode's number has to stay below kModeCount.
    return static_cast<size_t>(modeNumber(mode));
}

std::string valueName(GameMode mode, const char* field)
{
    // These names are the stored format: mode number 1 with "Medals" gives "mode1Medals". Changing
    // either part makes existing profiles read as defaults.
    return "mode" + std::to_string(modeNumber(mode)) + field;
}

// How the load report names the mode.
std::string reportedMode(GameMode mode)
{
    return "mode " + std::to_string(modeNumber(mode));
}

void feedInt(engine::Md5Context& context, uint32_t value)
{
    // Least significant byte first, taken by shifts, so the digest does not depend on the
    // machine's byte order: 0x01020304 is fed as 04 03 02 01.
    const unsigned char bytes[4] = { static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24) };
    engine::md5Update(context, bytes, sizeof bytes);
}

uint8_t clampMedal(int32_t medal)
{
    return static_cast<uint8_t>(std::clamp(medal, 0, ModeProgress::kMaxMedal));
}

void log(const char* text)
{
    // Without an app the message is dropped. The "%s" keeps a percent sign in the text from being
    // read as a format.
    if (engine::App* app = engine::getApp())
        app->log("%s", text);
}

// The speed factors the heroes run at: a stored speed outside them is no hero's.
std::pair<float, float> heroSpeedRange()
{
    float low = kHeroes[0].speedFactor;
    float high = low;
    for (const HeroRow& hero : kHeroes) {
        low = std::min(low, hero.speedFactor);
        high = std::max(high, hero.speedFactor);
    }
    return { low, high };
}

// Clamps one field in place and notes its old value before overwriting it. Returns true only when
// the value changed, which is what lets load decide whether to save.
template <typename T>
bool clampField(T& field, T low, T high, const std::string& kind, GameMode mode, LoadReport& report)
{
    const T clamped = std::clamp(field, low, high);
    if (clamped == field)
        return false;
    report.note(kind, reportedMode(mode) + " " + std::to_string(field));
    field = clamped;
    return true;
}

} // namespace

ProgressSettings ProgressSettings::builtIn()
{
    // The order has to follow the fields of ProgressSettings; swapping the two strings would still
    // compile.
    return { OTTUM_SAVE_GAME_SEED, OTTUM_DEVELOPER_PASS_TEXT, OTTUM_ALL_LEVELS_USER };
}

void ModeProgress::reset(GameMode kind)
{
    *this = ModeProgress();
    // Has to follow the assignment, which puts the mode back to its default.
    mode = kind;
}

bool ModeProgress::sameContinuePoint(const ModeProgress& other) const
{
    // A change of hero alone counts as a different point. The speeds are compared by their bits,
    // as the digest takes them, so a NaN equals the same NaN.
    return lastLevel == other.lastLevel && lastScore == other.lastScore && lastHero == other.lastHero
        && lastLifeCount == other.lastLifeCount && lastLetterState == other.lastLetterState
        && std::bit_cast<uint32_t>(lastSpeed) == std::bit_cast<uint32_t>(other.lastSpeed);
}

void ModeProgress::clearContinuePoint()
{
    // The two -1 values make hasLastGame false. The last hero and speed stay, as do the highest
    // level and the medals.
    lastLevel = -1;
    lastScore = -1;
    lastLetterState = 0;
    lastLifeCount = 0;
}

std::string packMedals(const std::vector<uint8_t>& medals)
{
    // Each pair fills six bits, the first medal in the low three: {3, 1} gives 3 + 8 = 11, stored
    // as character 43. The largest pair, {4, 4}, gives 36 and character 68, so the text stays
    // printable.
    std::string text;
    size_t i = 0;
    for (; i + 1 < medals.size(); i += 2)
        text += static_cast<char>(32 + (clampMedal(medals[i]) | (clampMedal(medals[i + 1]) << 3)));
    // {2, 0, 0} packs like {2, 0}: the missing entry reads as no medal anyway.
    if (i < medals.size() && medals[i] != 0)
        text += static_cast<char>(32 + clampMedal(medals[i]));
    return text;
}

std::vector<uint8_t> unpackMedals(const std::string& text)
{
    std::vector<uint8_t> medals;
    medals.reserve(text.size() * 2);
    for (const char c : text) {
        // Undoes packMedals: character 43 gives 11, which splits into 3 and 1. A character below
        // 32 makes the code negative, but the masks still yield 0 to 7, and the clamp turns 5 to 7
        // into 4.
        const auto code = static_cast<int8_t>(static_cast<uint8_t>(c) - 32);
        medals.push_back(clampMedal(code & 7));
        medals.push_back(clampMedal((code >> 3) & 7));
    }
    return medals;
}

std::string continuePointDigest(const ModeProgress& progress, uint32_t seed)
{
    engine::Md5Context context;
    // The seed, the field order and the four-byte width all shape the stored signature. Changing
    // one makes the signatures already stored fail to match in readMode.
    engine::md5Init(context, seed);
    feedInt(context, static_cast<uint32_t>(progress.lastLevel));
    feedInt(context, static_cast<uint32_t>(progress.lastScore));
    feedInt(context, static_cast<uint32_t>(progress.lastLifeCount));
    feedInt(context, progress.lastLetterState);
    feedInt(context, std::bit_cast<uint32_t>(progress.lastSpeed));
    engine::md5Final(context);
    // Raw bytes that may include zeros, hence the explicit length; writeMode turns them into
    // base64 for storage.
    return std::string(reinterpret_cast<const char*>(context.digest), sizeof context.digest);
}

SaveGame::SaveGame(const ProgressSettings& settings)
    : m_settings(settings)
{
    // readMode and writeMode build their value names from the record's own mode, so each record
    // needs it before first use.
    for (const GameMode mode : kGameModes)
        m_modes[slot(mode)].reset(mode);
}

SaveGame::~SaveGame() = default;

void SaveGame::setLevelCounts(int32_t normal, int32_t retro)
{
    // levelLimit looks the counts up by mode number, so this order relies on Normal being 0 and
    // Retro being 1.
    const int32_t counts[kModeCount] = {normal, retro};
    // A count of 0 or below gives 999, and so does one of 2000.
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        m_levelCounts[mode] = counts[mode] > 0 ? std::min(counts[mode], ModeProgress::kMaxLevel) : ModeProgress::kMaxLevel;
}

void SaveGame::readLevelCounts()
{
    setLevelCounts(manifestLevelCount(levelManifestPath(GameMode::Normal)),
        manifestLevelCount(levelManifestPath(GameMode::Retro)));
}

int32_t SaveGame::manifestLevelCount(const std::string& path)
{
    LevelManifest manifest;
    if (!manifest.load(path))
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < manifest.getEntryCount(); ++i)
        count += manifest.getEntryType(i) == ManifestEntryType::Level;
    return count;
}

int32_t SaveGame::levelLimit(GameMode mode) const
{
    return m_levelCounts[slot(mode)];
}

bool SaveGame::attach()
{
    return attach(UserManager::instance());
}

bool SaveGame::attach(UserManager* users)
{
    for (const GameMode mode : kGameModes)
        m_modes[slot(mode)].reset(mode);
    if (!users)
        return false;
    // Leaves the former manager first, so that its changes of user no longer reach this object.
    if (m_users)
        m_users->changeSignal.disconnect(this);
    m_users = users;
    users->changeSignal.connect(this, &SaveGame::onUserChanged);
    // The result is ignored on purpose of the return value: with no active user yet, a later
    // change of user loads the progress.
    load();
    return true;
}

void SaveGame::onUserChanged()
{
    // Replaces values set since the last save with those of the new user. Without an active user
    // the old records stay in memory.
    load();
}

void SaveGame::writeMode(engine::AttributeSet& values, const ModeProgress& record) const
{
    const GameMode m = record.mode;
    values.setInt(valueName(m, "MaxLevel"), record.maxLevel);
    values.setInt(valueName(m, "LastLevel"), record.lastLevel);
    values.setInt(valueName(m, "LastScore"), record.lastScore);
    values.setInt(valueName(m, "LastHero"), record.lastHero);
    values.setInt(valueName(m, "LastLifeCount"), record.lastLifeCount);
    values.setInt(valueName(m, "LastLetterState"), static_cast<int32_t>(record.lastLetterState));
    values.setFloat(valueName(m, "LastSpeed"), record.lastSpeed);
    values.setString(valueName(m, "Medals"), packMedals(record.medals));
    // Signs the record as it is being written. For the check in readMode to succeed, the speed
    // must come back from the attributes bit for bit.
    values.setString(valueName(m, "Sign"), engine::base64Encode(continuePointDigest(record, m_settings.saveGameSeed)));
    values.setInt(valueName(m, "ContinueCount"), static_cast<int32_t>(record.continueCount));
}

bool SaveGame::readMode(const engine::AttributeSet& values, ModeProgress& record)
{
    const GameMode m = record.mode;
    // The defaults match a fresh record, so a profile without these values reads as a mode never
    // played.
    record.maxLevel = values.getInt(valueName(m, "MaxLevel"), 0);
    record.lastLevel = values.getInt(valueName(m, "LastLevel"), -1);
    record.lastScore = values.getInt(valueName(m, "LastScore"), -1);
    record.lastHero = values.getInt(valueName(m, "LastHero"), 0);
    record.lastLifeCount = values.getInt(valueName(m, "LastLifeCount"), 0);
    record.lastLetterState = static_cast<uint32_t>(values.getInt(valueName(m, "LastLetterState"), 0));
    record.lastSpeed = values.getFloat(valueName(m, "LastSpeed"), 1.0f);
    record.medals = unpackMedals(values.getString(valueName(m, "Medals"), ""));
    record.continueCount = static_cast<uint32_t>(values.getInt(valueName(m, "ContinueCount"), 0));
    const std::string signature = values.getString(valueName(m, "Sign"), "");
    // With no run to continue there is nothing to verify, so a new profile without a signature
    // passes. The values read above are kept.
    if (record.lastLevel <= 0)
        return true;
    if (engine::base64Decode(signature) == continuePointDigest(record, m_settings.saveGameSeed))
        return true;
    if (!m_settings.developerPassText.empty() && signature == m_settings.developerPassText) {
        log("SaveGame hash didn't match, but cheat workaround allows it\n");
        return true;
    }
    log("SaveGame hash didn't match - delete save game\n");
    // Only the continue point goes; the highest level and the medals stay. The false result makes
    // load save the cleaned record and makes keepNewerContinuePoint refuse the stored one.
    record.clearContinuePoint();
    return false;
}

bool SaveGame::load()
{
    UserProfile* user = m_users ? m_users->getActiveUser() : nullptr;
    if (!user)
        return false;
    m_userName = user->getName();
    bool intact = true;
    bool clamped = false;
    LoadReport report("SaveGame " + m_userName);
    for (ModeProgress& record : m_modes) {
        // readMode stands before the && so that the second mode is read even when the first one
        // failed.
        intact = readMode(user->attributes(), record) && intact;
        // After the signature check: the signature is over the values as they were stored.
        clamped = clampToPlayable(record, report) || clamped;
        // Copied after dropping and clamping, so that the save below does not take these
        // corrections for a move of the point.
        m_stored[slot(record.mode)] = record;
        m_cleared[slot(record.mode)] = false;
    }
    report.flush();
    // Clamping may change signed values. Saving signs them anew, so the next load finds a
    // signature that matches.
    if (!intact || clamped)
        save();
    return true;
}

bool SaveGame::save()
{
    UserProfile* user = m_users ? m_users->getActiveUser() : nullptr;
    if (!user)
        return false;
    // The merges have to run before writeMode, or the progress another copy stored would be
    // overwritten. With 12 as the highest level here and 15 in the store, 15 is written and also
    // kept in memory.
    return m_users->saveUser(user, [this, user](const engine::AttributeSet& stored) {
        for (ModeProgress& record : m_modes) {
            keepStoredProgress(stored, record);
            keepNewerContinuePoint(stored, record);
            writeMode(user->attributes(), record);
            m_stored[slot(record.mode)] = record;
        }
    });
}

void SaveGame::keepNewerContinuePoint(const engine::AttributeSet& stored, ModeProgress& record)
{
    const GameMode m = record.mode;
    const auto storedCount = static_cast<uint32_t>(stored.getInt(valueName(m, "ContinueCount"), 0));
    // The exchange stands first so that the flag is used up by each save, whichever way the
    // comparison goes.
    if (std::exchange(m_cleared[slot(m)], false) || !record.sameContinuePoint(m_stored[slot(m)])) {
        // This copy's run moved the point: it was played last.
        record.continueCount = std::max(storedCount, record.continueCount) + 1;
        return;
    }
    // Equal counts mean that no other copy has moved the point since this one read or wrote it.
    if (storedCount == record.continueCount)
        return;
    ModeProgress theirs;
    theirs.reset(m);
    LoadReport report("SaveGame " + m_userName);
    // A stored point that fails its signature is not taken over; this copy's own point stays and
    // is written.
    if (!readMode(stored, theirs))
        return;
    clampToPlayable(theirs, report);
    report.flush();
    // The highest level and the medals are left out because keepStoredProgress has merged them
    // already. The count is taken as it is, since adopting a point is no move.
    record.lastLevel = theirs.lastLevel;
    record.lastScore = theirs.lastScore;
    record.lastHero = theirs.lastHero;
    record.lastLifeCount = theirs.lastLifeCount;
    record.lastLetterState = theirs.lastLetterState;
    record.lastSpeed = theirs.lastSpeed;
    record.continueCount = theirs.continueCount;
}

void SaveGame::keepStoredProgress(const engine::AttributeSet& stored, ModeProgress& record) const
{
    const GameMode m = record.mode;
    const int32_t levels = levelLimit(m);
    const int32_t storedMax = std::clamp(stored.getInt(valueName(m, "MaxLevel"), 0), 0, levels);
    record.maxLevel = std::max(record.maxLevel, storedMax);
    std::vector<uint8_t> medals = unpackMedals(stored.getString(valueName(m, "Medals"), ""));
    // Cut before the merge, so that stored medals past the last level cannot lengthen this
    // record's list.
    medals.resize(std::min(medals.size(), static_cast<size_t>(levels)));
    if (record.medals.size() < medals.size())
        record.medals.resize(medals.size(), 0);
    // The better medal wins level by level: {3, 1} here and {1, 4} in the store give {3, 4}.
    for (size_t i = 0; i < medals.size(); ++i)
        record.medals[i] = std::max(record.medals[i], medals[i]);
}

bool SaveGame::clampToPlayable(ModeProgress& record, LoadReport& report) const
{
    const GameMode m = record.mode;
    // The order below matters: lastLevel is clamped before it chooses the lowest score and before
    // maxLevel is raised to it. With 40 levels, a maxLevel of 10 and a lastLevel of 55, lastLevel
    // becomes 40 and then maxLevel does too, so neither passes the limit.
    const int32_t levels = levelLimit(m);
    bool changed = clampField(
        record.maxLevel, 0, levels, "maxLevel outside 0 to " + std::to_string(levels) + " clamped", m, report);
    // A last level of 0 or below is no run to continue, and stays as it was stored.
    changed |= clampField(record.lastLevel, std::numeric_limits<int32_t>::min(), levels,
        "lastLevel above " + std::to_string(levels) + " clamped", m, report);
    // A run never scores below 0; -1 stands for no score only where there is no run to continue.
    changed |= clampField(record.lastScore, record.lastLevel >= 1 ? 0 : -1, std::numeric_limits<int32_t>::max(),
        "lastScore below what a run can make clamped", m, report);
    // A second call, so that a score too high gets its own text in the report.
    changed |= clampField(record.lastScore, std::numeric_limits<int32_t>::min(), ModeProgress::kMaxScore,
        "lastScore above " + std::to_string(ModeProgress::kMaxScore) + " clamped", m, report);
    if (record.maxLevel < record.lastLevel) {
        report.note("maxLevel below lastLevel raised to it",
            reportedMode(m) + " " + std::to_string(record.maxLevel));
        record.maxLevel = record.lastLevel;
        changed = true;
    }
    changed |= clampField(
        record.lastHero, 0, kHeroCount - 1, "lastHero that is no hero read as the nearest", m, report);
    changed |= clampField(record.lastLifeCount, 0, ModeProgress::kMaxLives, "lastLifeCount outside 0 to "
        + std::to_string(ModeProgress::kMaxLives) + " clamped", m, report);
    const auto [slowest, fastest] = heroSpeedRange();
    // Has to come before the clamp: a NaN compares false with both bounds, so clamping could not
    // replace it.
    if (std::isnan(record.lastSpeed)) {
        report.note("lastSpeed that is no number read as " + std::to_string(slowest), reportedMode(m));
        record.lastSpeed = slowest;
        changed = true;
    }
    changed |= clampField(
        record.lastSpeed, slowest, fastest, "lastSpeed outside the heroes' speeds clamped", m, report);
    if (record.medals.size() > static_cast<size_t>(levels)) {
        // Packed two to a character, a list read back is even: a zero just past the levels is no medal.
        const bool onlyPadding = record.medals.size() == static_cast<size_t>(levels) + 1 && record.medals.back() == 0;
        if (!onlyPadding)
            report.note("medals past level " + std::to_string(levels) + " dropped",
                reportedMode(m) + " " + std::to_string(record.medals.size()));
        record.medals.resize(static_cast<size_t>(levels));
        changed = changed || !onlyPadding;
    }
    return changed;
}

ModeProgress& SaveGame::progress(GameMode mode)
{
    return m_modes[slot(mode)];
}

const ModeProgress& SaveGame::getProgress(GameMode mode) const
{
    return m_modes[slot(mode)];
}

void SaveGame::clearLastGame(GameMode mode)
{
    progress(mode).clearContinuePoint();
    // Has to be set before save, which uses it up. Without it, a point that was already clear
    // would look unmoved and give way to one stored by another copy.
    m_cleared[slot(mode)] = true;
    save();
}

bool SaveGame::hasLastGame(GameMode mode) const
{
    // A score of 0 still counts as a game; clearContinuePoint sets both values to -1.
    return getProgress(mode).lastLevel >= 0 && getProgress(mode).lastScore >= 0;
}

int32_t SaveGame::getLastLevel(GameMode mode) const
{
    return getProgress(mode).lastLevel;
}

void SaveGame::setLastLevel(GameMode mode, int32_t level)
{
    // Stored unchecked and in memory only. Several fields set before one save count as a single
    // move of the point.
    setField(mode, &ModeProgress::lastLevel, level);
}

int32_t SaveGame::getLastScore(GameMode mode) const
{
    return getProgress(mode).lastScore;
}

void SaveGame::setLastScore(GameMode mode, int32_t score)
{
    setField(mode, &ModeProgress::lastScore, score);
}

int32_t SaveGame::getLastLifeCount(GameMode mode) const
{
    return getProgress(mode).lastLifeCount;
}

void SaveGame::setLastLifeCount(GameMode mode, int32_t lives)
{
    setField(mode, &ModeProgress::lastLifeCount, lives);
}

float SaveGame::getLastSpeed(GameMode mode) const
{
    return getProgress(mode).lastSpeed;
}

void SaveGame::setLastSpeed(GameMode mode, float factor)
{
    setField(mode, &ModeProgress::lastSpeed, factor);
}

void SaveGame::setLastHero(GameMode mode, int32_t value)
{
    setField(mode, &ModeProgress::lastHero, value);
}

int32_t SaveGame::getMaxLevel(GameMode mode) const
{
    return getProgress(mode).maxLevel;
}

void SaveGame::raiseMaxLevel(GameMode mode, int32_t level)
{
    ModeProgress& record = progress(mode);
    // Only ever raises the value. The mode's level limit is not applied here but at the next load.
    record.maxLevel = std::max(record.maxLevel, level);
}

void SaveGame::setLastLetters(GameMode mode, const PlayerState& state)
{
    ModeProgress& record = progress(mode);
    // Cleared first so that no letter of an earlier state remains. Letters 0 and 2 then give 1 + 4
    // = 5.
    record.lastLetterState = 0;
    for (int32_t i = 0; i < PlayerState::kLetterCount; ++i)
        if (state.hasLetter(i))
            record.lastLetterState |= 1u << i;
}

bool SaveGame::hasLastLetter(GameMode mode, int32_t index) const
{
    // The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
    // amount, is undefined.
    return index >= 0 && index < 32 && (getProgress(mode).lastLetterState >> index & 1u) != 0;
}

Medal SaveGame::getLevelMedal(GameMode mode, int32_t index) const
{
    const std::vector<uint8_t>& medals = getProgress(mode).medals;
    return index >= 0 && static_cast<size_t>(index) < medals.size()
        ? static_cast<Medal>(medals[static_cast<size_t>(index)])
        : Medal::None;
}

void SaveGame::setLevelMedal(GameMode mode, int32_t index, Medal medal)
{
    if (index < 0)
        return;
    std::vector<uint8_t>& medals = progress(mode).medals;
    // Fills the gap with zeros: setting index 4 in a list of two makes five entries.
    if (medals.size() <= static_cast<size_t>(index))
        medals.resize(static_cast<size_t>(index) + 1, 0);
    // Replaces even a better medal in memory, but save brings the better one back if the store
    // holds it.
    medals[static_cast<size_t>(index)] = clampMedal(static_cast<int32_t>(medal));
}

int32_t SaveGame::countMedals(GameMode mode, Medal medal) const
{
    const std::vector<uint8_t>& medals = getProgress(mode).medals;
    // Counts list entries only, so levels past the end of the list are not included when asked for
    // Medal::None.
    return static_cast<int32_t>(std::count(medals.begin(), medals.end(), static_cast<int32_t>(medal)));
}

int32_t SaveGame::countMedalsInBothModes(Medal medal) const
{
    int32_t count = 0;
    for (const GameMode mode : kGameModes)
        count += countMedals(mode, medal);
    return count;
}

} // namespace game
