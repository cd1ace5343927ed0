#pragma once
// The base of every level runner: what one loaded level consists of (maze, grid objects, decos, player
// spawner, name, type, time limit and the other level-file values) and the shared resources it is played
// with (world theme, creature theme, monster manifest). It loads a level file into itself; the play
// controllers and the editor derive from it and supply the deco operations and the per-frame update.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "game/world/Deco.h"
#include "game/world/GridObject.h"
#include "game/world/LevelType.h"
#include "game/world/Maze.h"
#include "game/world/MonsterCatalog.h"
#include "game/world/Theme.h"

namespace game {

class PlayEvents;
class PlayerState;

class Level : public virtual engine::Object, public engine::SignalReceiver {
public:
    // How a level file that does not load is shown to the player (text, caption); the game installs its
    // message box. Without one the failure is only logged.
    using LoadErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;

    Level();
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    virtual void setTheme(Theme* theme);
    virtual Theme* getTheme() const { return m_theme.get(); }
    virtual void setCreatureTheme(Theme* theme);
    virtual Theme* getCreatureTheme() const { return m_creatureTheme.get(); }
    // The monster manifest is held as an object: the spawners' readers know its type.
    virtual void setMonsterManifest(MonsterCatalog* manifest);
    virtual MonsterCatalog* getMonsterManifest() const { return m_monsterManifest.get(); }
    virtual Maze* getMaze() const { return m_maze.get(); }
    virtual void addObject(GridObject* object);
    virtual void removeObject(GridObject* object);
    virtual void clearObjects();
    // A subclass keeps the decos: addDeco appends with appendDeco, removeDeco erases with eraseDeco.
    virtual void addDeco(Deco* deco) = 0;
    virtual void removeDeco(Deco* deco) = 0;
    virtual void removeAllDecos();
    virtual bool loadFromFile(const std::string& path);
    virtual void setName(const std::string& name) { m_name = name; }
    virtual std::string getName() const { return m_name; }
    virtual void setType(LevelType type) { m_type = type; }
    virtual LevelType getType() const { return m_type; }
    virtual void setEditorTheme(const std::string& theme) { m_editorTheme = theme; }
    virtual std::string getEditorTheme() const { return m_editorTheme; }
    virtual void setTimeLimit(int32_t seconds) { m_timeLimit = seconds; }
    virtual int32_t getTimeLimit() const { return m_timeLimit; }
    virtual void setLetterInterval(float min, float max) { m_letterInterval = engine::FloatRange(min, max); }
    virtual void setMaxLetters(int32_t count) { m_maxLetters = count; }
    virtual void setMusicOverload(const std::string& music) { m_musicOverload = music; }
    virtual std::string getMusicOverload() const { return m_musicOverload; }
    virtual void update(engine::FrameEvent&) { }
    virtual void setPlayer(GridObject* spawner);
    // The play controller overrides these with its player state and its hero's dash charges; a level that
    // is not being played has neither.
    virtual PlayerState* getPlayerState() const { return nullptr; }
    virtual int32_t getHeroDashCharges() const { return 0; }

    // What the things in the maze may do to the play running this level; null when none runs it.
    PlayEvents* getPlayEvents() const { return m_playEvents; }
    GridObject* getPlayer() const { return m_player.get(); }
    const std::vector<engine::Ref<GridObject>>& getObjects() const { return m_objects; }
    const std::vector<engine::Ref<Deco>>& getDecos() const { return m_decos; }
    int32_t getMaxLetters() const { return m_maxLetters; }
    const engine::FloatRange& getLetterInterval() const { return m_letterInterval; }

    static void setLoadErrorReporter(LoadErrorReporter reporter);
    // Shows "Failed to load level" through the installed reporter: a file that does not parse, is missing
    // or is no level, or a level that cannot be played.
    static void reportLoadFailure();

protected:
    // Set once by the play that runs the level.
    void setPlayEvents(PlayEvents* events) { m_playEvents = events; }
    // Set once by the subclass that creates the maze.
    void setMaze(Maze* maze) { m_maze = maze; }
    void appendDeco(Deco* deco);
    // Removes every entry that is this deco.
    void eraseDeco(Deco* deco);

private:
    engine::Ref<Theme> m_theme;
    engine::Ref<Theme> m_creatureTheme;
    engine::Ref<Maze> m_maze;
    engine::Ref<MonsterCatalog> m_monsterManifest;
    std::vector<engine::Ref<GridObject>> m_objects;
    std::vector<engine::Ref<Deco>> m_decos;
    engine::Ref<GridObject> m_player;
    PlayEvents* m_playEvents = nullptr;
    std::string m_name;
    LevelType m_type = LevelType::Normal;
    std::string m_editorTheme;
    std::string m_musicOverload;
    int32_t m_timeLimit = 999;
    int32_t m_maxLetters = 1;
    engine::FloatRange m_letterInterval { 25.0f, 45.0f };
};

} // namespace game
