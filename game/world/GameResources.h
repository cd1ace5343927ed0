#pragma once
// What every screen, state and piece of play reads from the game: its strings, its themes, a picture of the
// data and a sound of a theme, in groups that a user which reads only some of them is given alone. The Game
// implements them once for all its faces; tests fake them.

#include <string>

namespace engine {
class Bitmap;
}

namespace game {

class Theme;

class StringSource {
public:
    // "!!!MISSING STRING RESOURCE!!!" for a name the string table lacks.
    virtual std::string getString(const std::string& name) const = 0;

protected:
    ~StringSource() = default;
};

// The themes the menus and the maps draw with.
class MenuThemes {
public:
    virtual Theme* getMenuTheme() const = 0;
    virtual Theme* getBaseTheme() const = 0;

protected:
    ~MenuThemes() = default;
};

class PictureSource {
public:
    // A picture loaded by path through the application's cache; a missing or broken file is logged and
    // answers null, so a screen goes on without it.
    virtual engine::Bitmap* loadPicture(const std::string& path);

protected:
    ~PictureSource() = default;
};

class GameResources : public virtual StringSource, public virtual MenuThemes, public virtual PictureSource {
public:
    virtual Theme* getCreatureTheme() const = 0;
    // The current hero's theme (portraits), or none.
    virtual Theme* getHeroTheme() const = 0;
    // At volume 1 and pitch 1; a null theme plays nothing.
    virtual void playSound(Theme* theme, const std::string& name);
    // A sound of the menu theme; nothing without one.
    virtual void playMenuSound(const std::string& name, float volume, float pitch) = 0;

protected:
    ~GameResources() = default;
};

} // namespace game
