#pragma once
// A stand-in for the Game as the play floor reaches it (GameServices): it installs itself while it lives,
// keeps the commands and reported events it is sent, and answers the hero's name, the level and the options
// from its fields.

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/GameServices.h"
#include "support/NullResources.h"

namespace test {

class RecordingGame : public game::GameServices, public NullResources {
public:
    RecordingGame() { setInstance(this); }
    ~RecordingGame() override { setInstance(nullptr); }

    std::string getHeroName() override { return heroName; }
    int32_t getLevelNumber() override { return levelNumber; }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    bool isInGamePlay() override { return true; }
    void onCommand(const std::string& action) override { commands.push_back(action); }
    void recordLevelResult(game::PlayerState&) override { ++results; }
    void reportEvent(int32_t, int32_t, const std::string& reason, int32_t, const std::string&) override
    {
        events.push_back(reason);
    }
    bool isMouseEnabled() override { return mouseEnabled; }
    bool isHelperArrowsEnabled() override { return helperArrows; }

    int count(const std::string& action) const;

    std::string heroName = "Derad";
    int32_t levelNumber = 3;
    bool mouseEnabled = true;
    bool helperArrows = true;
    std::vector<std::string> commands;
    std::vector<std::string> events;
    int results = 0;
};

} // namespace test
