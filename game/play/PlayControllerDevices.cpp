// The play controller's side of the devices and pickups: the bonus letters it places, what collected
// letters and jewels pay, the chain counter's splats and bonus, and the sorter's and colour pop's play states.

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "game/play/DevicePlayStates.h"
#include "game/play/PlayController.h"
#include "game/world/AutoSort.h"
#include "game/world/LetterPickup.h"

namespace game {

namespace {

// Turns what devices and pickups do into points, lives, splats and new play states. Bonus letters
// are also placed here: a countdown puts one on a free cell, collecting it marks it in the player
// state, and later drops ask that state so as to offer only letters still lacking. The sorter and
// the colour pop each hand the play flow a state of their own.
constexpr const char kBonusWord[] = "OTTUM";

} // namespace

void PlayController::spawnBonusLetters(engine::FrameEvent& event)
{
    if (isBonusLevel() || m_lettersSpawned >= getMaxLetters())
        return;
    m_letterTimer -= event.elapsed;
    if (m_letterTimer >= 0.0f)
        return;
    // The drop is counted and the timer restarted before a letter is placed, so a drop that finds
    // every letter held or no free cell is used up, not retried on the next frame.
    ++m_lettersSpawned;
    m_letterTimer = getLetterInterval().random();
    // A position in the word is also the letter's index in the player state. With O and U held (0
    // and 3) this becomes "TTM", so two of the three entries to draw from are a T.
    std::string missing;
    for (int32_t i = 0; i < 5; ++i)
        if (!m_playerState->hasLetter(i))
            missing += kBonusWord[i];
    Maze* maze = getMaze();
    if (missing.empty() || !maze)
        return;
    const engine::Point cell = maze->getRandomFreeCell();
    if (cell == Maze::kNoCell) {
        engine::getApp()->log("PlayController: no free cell for a bonus letter\n");
        return;
    }
    const engine::Ref<LetterPickup> letter = new LetterPickup(this);
    letter->setLetter(
        missing[static_cast<size_t>(engine::randomInt(0, static_cast<int32_t>(missing.size()) - 1))]);
    addObject(letter.get());
    letter->setLevel(this);
    letter->spawnAt(cell);
    letter->setPosition(maze->cellToPixel(cell));
}

void PlayController::startAutoSort(GridObject* sorter)
{
    m_flow.setStateOncePerFrame(new AutoSortState(*this, dynamic_cast<AutoSort*>(sorter)));
}

void PlayController::onBubblePop(FollowerColor color)
{
    m_flow.setStateOncePerFrame(new BubblePopState(*this, color));
}

void PlayController::onLetterPickup(GridObject* pickup)
{
    auto* letter = dynamic_cast<LetterPickup*>(pickup);
    if (!letter)
        return;
    m_playerState->addLetter(letter->getLetter());
    // The full set is emptied at once so that collecting can start again. The extra life plays
    // "wimbitFreed3" itself, hence the else.
    if (m_playerState->hasAllLetters()) {
        m_playerState->clearLetters();
        grantExtraLife();
    } else if (Theme* creatures = getCreatureTheme()) {
        creatures->playSound("wimbitFreed3", 1.0f, 1.0f);
    }
}

void PlayController::onJewelPickup(int32_t points, const engine::Vec2& point)
{
    if (Theme* creatures = getCreatureTheme())
        creatures->playSound("jewelPickup", 1.0f, 1.0f);
    showScoreSplat(points, point, FollowerColor::None);
}

void PlayController::awardChainBonus(const engine::Vec2& point)
{
    showBadge("CHAIN BONUS!\\n500", point, FollowerColor::Yellow);
    // The badge pays nothing, so the player state and the HUD are both credited here.
    m_playerState->addScore(500, true);
    if (m_hud)
        m_hud->addToScore(500);
}

void PlayController::awardChainBonusAtCell(const engine::Point& cell)
{
    if (const Maze* maze = getMaze())
        awardChainBonus(maze->cellToPixel(cell));
}

void PlayController::showCounterSplat(int32_t done, int32_t needed, const engine::Vec2& point)
{
    if (!m_splats)
        return;
    if (engine::Splat* splat = m_splats->createSplat("counterSplat", point.x, point.y, nullptr, nullptr))
        splat->setText(engine::formatChecked("%d/%d", { done, needed }));
}

} // namespace game
