/*
 * Copies saved progress into menu components that are looked up by name. The welcome texts come
 * from the save alone, while the level chooser combines the save's limit with the levels the
 * manifest really has. Both functions only read the save and change nothing but the layout, so
 * they have to be called again after the progress changes.
 */
#include "game/app/profile/SaveGameScreens.h"

#include "engine/core/StringUtils.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/TextItem.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/SaveGame.h"
#include "game/world/GameMode.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr int32_t kLevelSetCount = 99;

void setText(engine::ScreenLayout& layout, const char* name, const std::string& text)
{
    if (auto* item = layout.find<engine::TextItem>(name))
        item->setText(text);
}

} // namespace

void fillWelcomeTexts(engine::ScreenLayout& menu, const SaveGame& save, const std::string& newUserText,
    const std::string& existingUserText)
{
    setText(menu, "welcomeMessageName", save.getUserName());
    const bool newUser = save.getMaxLevel(GameMode::Normal) <= 0;
    setText(menu, "welcomeMessage", newUser ? newUserText : existingUserText);
    // The order has to match kEarnedMedals, and each medal there needs a name here, as the loop
    // indexes both.
    const char* counts[] = { "bronzeCountText", "silverCountText", "goldCountText", "platinumCountText" };
    for (size_t i = 0; i < std::size(kEarnedMedals); ++i) {
        std::string text;
        const Medal medal = kEarnedMedals[i];
        // At least two digits: 3 shows as "x03" and 120 as "x120".
        engine::stringPrintf(text, "x%02d", save.countMedalsInBothModes(medal));
        setText(menu, counts[i], text);
    }
}

void fillLevelChooser(engine::ScreenLayout& chooser, const SaveGame& save, GameMode mode,
    const std::string& allLevelsUser, const LevelManifest& manifest, const Theme& menuTheme)
{
    const int32_t limit = levelChooserLimit(save, mode, allLevelsUser);
    for (int32_t set = 1; set <= kLevelSetCount; ++set) {
        const std::string name = "levelSet" + std::to_string(set);
        auto* button = chooser.find<engine::ImageButton>(name);
        if (!button)
            continue;
        // The set number doubles as the level number: with a limit of 12, set 13 is locked even if
        // the manifest has level 13.
        if (set <= limit && manifest.findLevelEntry(set) >= 1)
            button->setImages(menuTheme.getImage(name), menuTheme.getImage(name + "Hi"), nullptr);
        else
            button->setImages(menuTheme.getImage("levelSetLocked"), menuTheme.getImage("levelSetLocked"), nullptr);
    }
}

} // namespace game
