#pragma once
// What play code asks of the Game: the hero, the level number, strings, the saved medal, the base theme and
// whether play is under way. The Game implements it and installs itself; without one, callers skip what
// needs it.

#include <cstdint>
#include <string>

namespace game {

class Theme;

class GameServices {
public:
    virtual std::string getHeroName() = 0;
    virtual int32_t getLevelNumber() = 0;
    // "!!!MISSING STRING RESOURCE!!!" for a name the string table lacks.
    virtual std::string getString(const std::string& name) = 0;
    virtual int32_t getCurrentLevelMedal() = 0;
    virtual Theme* getBaseTheme() = 0;
    virtual bool isInGamePlay() = 0;

    // The installed Game, or none. Main thread only.
    static GameServices* instance();
    // The Game installs itself in its init and takes itself out (null) before it goes.
    static void setInstance(GameServices* services);

protected:
    virtual ~GameServices() = default;
};

} // namespace game
