/*
 * Joins the flow states, screens and play to one set of data. Most interface methods are short
 * accessors over the members at the end of the class: counted references own the objects, and the
 * getters lend plain pointers that are null until the object is made and again once it is
 * released. Setters mostly store a single value, while the methods that must change several
 * members in step are implemented in the source files. The play-testing flag cuts across the
 * interfaces, hiding the saved progress and stopping scores and results from being kept.
 */
#pragma once
// The game's application object: what the application drives through the game interface. It owns the
// settings, the root scene with the screen manager, every screen, the themes, the menu strings, the music
// player, the game screen and the holder of the current flow state; it builds the start-up objects, hands
// every frame, screen action, key and mouse button to the current flow state and tears it all down.
// World and creature code reach it through GameServices; each flow state is made with the game's flow
// services and the hosts of its kind (menu, run, maps, editor, high scores), all of which it implements, with the
// resources they share implemented once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundGameBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenMgr.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/LevelEndBonusScreen.h"
#include "game/app/between/LevelEndNormalScreen.h"
#include "game/app/between/MapHost.h"
#include "game/app/between/MapScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/between/TrophyMapScreen.h"
#include "game/app/editor/EditorHost.h"
#include "game/app/editor/EditorLevelChooser.h"
#include "game/app/editor/EditorScreen.h"
#include "game/app/editor/LevelEditor.h"
#include "game/app/flows/GameFactory.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/flows/MenuHost.h"
#include "game/app/profile/GameSettings.h"
#include "game/app/profile/HeroChooserScreen.h"
#include "game/app/profile/HeroRules.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/app/profile/SaveGame.h"
#include "game/app/profile/UserListScreen.h"
#include "game/app/scores/HighScoreHost.h"
#include "game/app/scores/HighScoreScreen.h"
#include "game/app/state/FlowServices.h"
#include "game/app/state/GameState.h"
#include "game/app/story/StoryScreen.h"
#include "game/creatures/MonsterManifest.h"
#include "game/play/PlayController.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/GameTheme.h"
#include "game/world/Level.h"
#include "game/world/LevelManifest.h"
#include "game/world/StringTable.h"
#include "game/world/Theme.h"

namespace game {

class PlayController;

// The bases are public, so the game can pass itself to a state as each host that state needs. Most
// overrides are private, so code holding a Game pointer cannot call them and has to go through the
// interface.
class Game : public engine::SoundGameBase,
             public engine::SignalReceiver,
             public FlowServices,
             public MenuHost,
             public RunHost,
             public MapHost,
             public EditorHost,
             public HighScoreHost {
public:
    // The settings are created with this name, so changing it affects more than a displayed text;
    // the window's title comes from a resource string.
    static constexpr const char* kProductTitle = "OttumDash!";
    // The game does not start without this file, and the name is shown to the player in the error
    // message.
    static constexpr const char* kArchive = "OttumDash.tva";
    // This and the load bar image are read with disk files switched on, before the loading state
    // runs.
    static constexpr const char* kSplashLayout = "splash/splashScreen.xml";
    static constexpr const char* kLoadBarImage = "splash/loadBarFull.png";

    Game();
    ~Game() override;

    // The application interface.
    void getConfig(engine::AppConfig& config) override;
    void init(engine::App* app) override;
    // The application interface asks for the two screen saver calls; this game does nothing in
    // either.
    void startScreenSaver(engine::App*) override { }
    void configureScreenSaver(engine::InstanceHandle, uintptr_t) override { }
    void terminate() override;
    // In the editor, unsaved changes make closing the window ask first.
    bool confirmClose() override;

    // Null before init and after terminate.
    static Game* instance();

    // What the application's signals and the screens' actions call.
    virtual void update(const engine::FrameEvent& event);
    void onCommand(const std::string& text) override;
    virtual void onDisplayModeChanged();
    virtual void onActivate(bool active);
    virtual void onKeyDown(int32_t key);
    virtual void onKeyUp(int32_t key);
    virtual void onLeftButtonDown(const engine::Point& point);
    virtual void onLeftButtonUp(const engine::Point& point);
    virtual void onRightButtonDown(const engine::Point& point);

    // What a host program and a test of the whole game look at.
    GameState* getCurrentState() const;
    // In pixels of the load bar image, not a percentage; 0 while no image is loaded.
    int32_t getLoadBarFill() const { return m_loadBarFill; }
    // The loading state's table: what start-up did not build, in its order, with its progress values.
    std::vector<LoadingStep> loadingSteps();
    // The one place a play controller is made.
    virtual PlayController* makeController(GameMode mode);
    // Only swaps the reference: the previous controller is not retired, so its HUD is not taken
    // down and it is not parked until the next frame. Call retirePlayController first when one is
    // running.
    void setPlayController(PlayController* controller) { m_playController = controller; }
    // Reloads the monster types from the monster manifest; they are kept when the file does not load.
    MonsterManifest* reloadMonsterManifest();
    // Null until reloadMonsterManifest has run once. A later reload may replace the object, so the
    // pointer should not be kept across it.
    MonsterManifest* getMonsterManifest() const { return m_monsterManifest.get(); }
    OptionsMenuScreen* getOptionsMenu() const { return m_optionsMenu.get(); }
    engine::TransitionScreen* getLevelChooser() const { return m_levelChooser.get(); }
    // The qualifier picks the free function of the same name, which the member would otherwise
    // hide. The value follows the hero chosen at the time of the call.
    int32_t heroScoreTarget() override { return game::heroScoreTarget(m_heroName); }
    int32_t heroRetroBonus() { return game::heroRetroBonus(m_heroName); }

private:
    // The faces the states, screens and play are given: they reach the game through these, never through the
    // Game itself.

    // GameResources: what every face reads.
    std::string getString(const std::string& name) const override;
    // The theme getters lend pointers without passing on ownership. They return null until the
    // theme is set, so a caller that can run during loading has to check.
    Theme* getMenuTheme() const override { return m_menuTheme.get(); }
    Theme* getBaseTheme() const override { return m_baseTheme.get(); }
    Theme* getCreatureTheme() const override { return m_creatureTheme.get(); }
    // Set by loadHeroTheme, not by setHeroName, so it belongs to the hero last loaded.
    Theme* getHeroTheme() const override { return m_heroTheme.get(); }
    void playMenuSound(const std::string& name, float volume, float pitch) override;

    // GameServices: what the play floor and the HUD ask.
    std::string getHeroName() override { return m_heroName; }
    // A bonus level leaves this number at that of the level before it, so it does not identify the
    // entry being played; the sequence index does.
    int32_t getLevelNumber() override { return m_levelNumber; }
    Medal getCurrentLevelMedal() override
    {
        return game::getCurrentLevelMedal(m_saveGame.get(), m_mode, m_levelNumber);
    }
    bool isInGamePlay() override;
    GameMode getMode() const override { return m_mode; }
    // Nothing while a play-test runs.
    void recordLevelResult(PlayerState& state) override;
    int32_t getHeroRetroBonus() override { return heroRetroBonus(); }
    // Without settings, the mouse and the helper arrows count as switched on.
    bool isMouseEnabled() override { return !m_settings || m_settings->isMouseEnabled(); }
    bool isHelperArrowsEnabled() override { return !m_settings || m_settings->isHelperArrowsEnabled(); }

    // ProfileHost.
    bool isHeroLocked(const std::string& name) override { return game::isHeroLocked(m_saveGame.get(), name); }
    bool isRetroLocked() override { return game::isRetroLocked(m_saveGame.get()); }
    // The game is itself the sound base, so a screen given this pointer changes the game's own
    // sound and music switches.
    engine::SoundGameBase* getAudio() override { return this; }

    // FlowServices: what every flow state asks.
    engine::ScreenMgr* getScreenMgr() const override { return m_screenMgr.get(); }
    engine::ScreenMgr* getPopupScreenMgr() override;
    engine::Scene* getRootScene() const override { return m_rootScene.get(); }
    engine::Container* getMenuBackground() const override { return m_menuBackground.get(); }
    engine::MusicPlayer* getMusicPlayer() const override { return m_musicPlayer.get(); }
    void queueMenuMusic() override;
    // None while the editor's level is play-tested: that run keeps no progress.
    SaveGame* getSaveGame() const override { return m_playTesting ? nullptr : m_saveGame.get(); }
    GameSettings* getSettings() const override { return m_settings.get(); }
    OptionsMenuScreen* prepareOptionsMenu() override;
    void switchState(GameState* state) override;
    void enterMainMenu() override;
    GameState* makeMainMenu() override;
    void openPopup(engine::TransitionScreen* screen, GameState* returnState) override;
    void quit() override;

    // MenuHost.
    engine::TransitionScreen* getSplashScreen() const override { return m_splashScreen.get(); }
    void showLoadProgress(float progress) override;
    engine::TransitionScreen* getMainMenu() const override { return m_mainMenu.get(); }
    HeroChooserScreen* getHeroChooser() const override { return m_heroChooser.get(); }
    engine::TransitionScreen* getRestoreGamePrompt() const override { return m_restoreGamePrompt.get(); }
    engine::TransitionScreen* getRetroLockedNotice() const override { return m_retroLockedNotice.get(); }
    engine::TransitionScreen* getAppQuitConfirm() const override { return m_appQuitConfirm.get(); }
    UserListScreen* getUserSelect() const override { return m_userSelect.get(); }
    engine::TransitionScreen* getUserEntry() const override { return m_userEntry.get(); }
    engine::TransitionScreen* getUserDeleteConfirm() const override { return m_userDeleteConfirm.get(); }
    engine::TransitionScreen* getNoMoreUsersNotice() const override { return m_noMoreUsersNotice.get(); }
    TrophyMapScreen* getTrophyMapScreen() const override { return m_trophyMapScreen.get(); }
    float heroSpeedFactor(const std::string& name) override { return game::heroSpeedFactor(name); }
    // Fills the level chooser from the saved progress and queues it.
    void showLevelChooser() override;
    void openUrl() override;
    void checkMapConverterEntry(GameMode mode) override;

    // StoryHost.
    std::string getUserName() override;
    int32_t countMedals(GameMode mode, Medal medal) override;
    StoryScreen* getStoryScreen() const override { return m_storyScreen.get(); }
    // Reads the entry the sequence stands on, so it must be asked before advanceLevelSequence
    // moves the index.
    std::string getStoryEntryParam() override { return m_levelManifest.getEntryParam(m_sequenceIndex); }
    void advanceLevelSequence() override;

    // RunHost.
    void setMode(GameMode mode) override { m_mode = mode; }
    int32_t getStartLevel() const override { return m_startLevel; }
    void setStartLevel(int32_t level) override { m_startLevel = level; }
    float getSpeedFactor() const override { return m_speedFactor; }
    void setSpeedFactor(float factor) override { m_speedFactor = factor; }
    // Changes the name alone; the hero's theme needs its own call to loadHeroTheme.
    void setHeroName(const std::string& name) override { m_heroName = name; }
    void loadHeroTheme(const std::string& heroName) override;
    // Does not move the sequence index. A caller jumping to another level has to set both, as
    // restartPreviousLevel does.
    void setLevelNumber(int32_t number) override { m_levelNumber = number; }
    int32_t getSequenceIndex() const override { return m_sequenceIndex; }
    void setSequenceIndex(int32_t index) override { m_sequenceIndex = index; }
    // Lends the shared object itself, so a load through this reference changes the sequence for
    // all its users.
    LevelManifest& getLevelManifest() override { return m_levelManifest; }
    // An index of 0 answers false as well, not just the negative index of a missing entry. At
    // level 7 this looks for the entry of level 8.
    bool hasNextLevel() override { return m_levelManifest.findLevelEntry(m_levelNumber + 1) > 0; }
    PlayController* startController(GameMode mode) override;
    PlayController* getPlayController() const override { return m_playController.get(); }
    // The same object as the play controller, seen as the level it derives from; null between
    // runs.
    Level* getRunningLevel() const override { return m_playController.get(); }
    int32_t getChainBonusPerFollower() const override
    {
        // Without a controller there is no chain to reward, so the answer is 0.
        return m_playController ? m_playController->getChainBonusPerFollower() : 0;
    }
    void retirePlayController() override;
    Medal getLevelMedal(GameMode mode, int32_t levelIndex) override;
    int32_t getMaxLevel(GameMode mode) override;
    // The member holds a reference, so the theme lives until another is set or the members are
    // released.
    void setLevelTheme(GameTheme* theme) override { m_levelTheme = theme; }
    GameScreen* getGameScreen() const override { return m_gameScreen.get(); }
    MapScreen* getMapScreen() const override { return m_mapScreen.get(); }
    engine::TransitionScreen* getPauseMenu() const override { return m_pauseMenu.get(); }
    engine::TransitionScreen* getGameExitConfirm() const override { return m_gameExitConfirm.get(); }
    void connectScreen(engine::TransitionScreen* screen) override;
    engine::TransitionScreen* getLevelLoadScreen() const override { return m_levelLoadScreen.get(); }
    engine::TransitionScreen* getContinuePrompt() const override { return m_continuePrompt.get(); }
    engine::TransitionScreen* getHeroUnlockNotice() const override { return m_heroUnlockNotice.get(); }
    engine::TransitionScreen* getRetroUnlockNotice() const override { return m_retroUnlockNotice.get(); }
    // The screen is handed in from outside but kept alive here, until it is replaced or the
    // members are released.
    void setHelpScreen(engine::TransitionScreen* screen) override { m_helpScreen = screen; }
    LevelEndNormalScreen* getLevelEndNormalScreen() const override { return m_levelEndNormalScreen.get(); }
    LevelEndBonusScreen* getLevelEndBonusScreen() const override { return m_levelEndBonusScreen.get(); }
    engine::TransitionScreen* getRetroEndScreen() const override { return m_retroEndScreen.get(); }
    engine::TransitionScreen* getPostOnlinePrompt() const override { return m_postOnlinePrompt.get(); }
    void enterGamePlay() override;
    void enterLevelEnd() override;
    void enterStory() override;
    void restartPreviousLevel() override;

    // EditorHost.
    bool isEditorEnabled() const override { return m_editorEnabled; }
    void setEditorEnabled(bool enabled) override { m_editorEnabled = enabled; }
    void openEditor() override;
    void releaseEditor() override;
    // This getter and the two below return null until openEditor has run, and again after
    // releaseEditor.
    LevelEditor* getLevelEditor() const override { return m_levelEditor.get(); }
    EditorScreen* getEditorScreen() const override { return m_editorScreen.get(); }
    EditorLevelChooser* getEditorLevelChooser() const override { return m_editorLevelChooser.get(); }
    engine::TransitionScreen* getEditModeChooser() const override { return m_editModeChooser.get(); }
    engine::Ref<GameTheme> loadEditorWorldTheme(const std::string& path) override;
    MonsterManifest* reloadEditorMonsterManifest() override;
    bool isPlayTesting() const override { return m_playTesting; }
    // Must be set back to false when the test ends. While it is true, getSaveGame returns null,
    // level results are dropped and no score is submitted, and that would hold for an ordinary run
    // too.
    void setPlayTesting(bool testing) override { m_playTesting = testing; }
    void openMapConverter() override;

    // HighScoreHost.
    HighScoreRequest getHighScoreRequest() const override { return m_highScoreRequest; }
    // Kept until it is set again: the end of a run sets LocalTable only when its score was
    // accepted, and otherwise leaves the value as it was.
    void setHighScoreRequest(HighScoreRequest request) override { m_highScoreRequest = request; }
    HighScoreScreen* getHighScoreScreen() const override { return m_highScoreScreen.get(); }
    engine::TransitionScreen* getHighScoreResetConfirm() const override
    {
        return m_highScoreResetConfirm.get();
    }
    bool submitLocalScore(GameMode mode) override;
    void submitOnlineScore(GameMode mode) override;

    void connectToApp(engine::App* app);
    void loadSplash(engine::App* app);
    // The counted form of getCurrentState, for callers that run the state's code and may see it
    // replaced meanwhile.
    engine::Ref<GameState> currentState() const;
    // Does not reset every member. A new screen or theme that has to be gone when terminate
    // returns must be added there.
    void releaseMembers();

    // Members are destroyed in reverse order of declaration, so the scene outlives those declared
    // below it.
    engine::Ref<engine::Scene> m_rootScene;
    engine::Ref<engine::Container> m_menuBackground;
    engine::Ref<engine::ScreenMgr> m_screenMgr;
    // Made by getConfig, or by init if that did not run. Kept through terminate, which saves it
    // but does not reset it.
    engine::Ref<GameSettings> m_settings;
    engine::Ref<engine::TransitionScreen> m_splashScreen;
    // Null when the image could not be loaded; the start then goes on without a bar.
    engine::Ref<engine::Image> m_loadBar;
    int32_t m_loadBarWidth = 0;
    int32_t m_loadBarHeight = 0;
    // Between 0 and m_loadBarWidth as long as the reported progress is between 0 and 1.
    int32_t m_loadBarFill = 0;

    engine::Ref<engine::TransitionScreen> m_mainMenu;
    engine::Ref<OptionsMenuScreen> m_optionsMenu;
    engine::Ref<engine::TransitionScreen> m_appQuitConfirm;
    engine::Ref<engine::TransitionScreen> m_retroLockedNotice;
    engine::Ref<engine::TransitionScreen> m_gameExitConfirm;
    engine::Ref<engine::TransitionScreen> m_newUserEntry;
    engine::Ref<HeroChooserScreen> m_heroChooser;
    engine::Ref<engine::TransitionScreen> m_editModeChooser;
    engine::Ref<MapScreen> m_mapScreen;
    engine::Ref<TrophyMapScreen> m_trophyMapScreen;
    engine::Ref<engine::TransitionScreen> m_levelLoadScreen;
    engine::Ref<engine::TransitionScreen> m_helpScreen;
    engine::Ref<engine::TransitionScreen> m_continuePrompt;
    engine::Ref<engine::TransitionScreen> m_postOnlinePrompt;
    engine::Ref<UserListScreen> m_userSelect;
    engine::Ref<engine::TransitionScreen> m_userEntry;
    // While this is null, openMapConverter and checkMapConverterEntry do nothing.
    engine::Ref<engine::TransitionScreen> m_mapConverter;
    engine::Ref<engine::TransitionScreen> m_userDeleteConfirm;
    engine::Ref<engine::TransitionScreen> m_restoreGamePrompt;
    engine::Ref<engine::TransitionScreen> m_pauseMenu;
    engine::Ref<engine::TransitionScreen> m_levelChooser;
    engine::Ref<engine::TransitionScreen> m_heroUnlockNotice;
    engine::Ref<engine::TransitionScreen> m_retroUnlockNotice;
    engine::Ref<engine::TransitionScreen> m_noMoreUsersNotice;
    engine::Ref<StoryScreen> m_storyScreen;
    engine::Ref<LevelEndNormalScreen> m_levelEndNormalScreen;
    engine::Ref<LevelEndBonusScreen> m_levelEndBonusScreen;
    engine::Ref<engine::TransitionScreen> m_retroEndScreen;

    engine::Ref<Theme> m_menuTheme;
    // The parent of the editor's world themes, so it has to be loaded before one of those is made.
    engine::Ref<GameTheme> m_baseTheme;
    // The theme of the level being played, handed in through setLevelTheme.
    engine::Ref<GameTheme> m_levelTheme;
    engine::Ref<Theme> m_creatureTheme;
    engine::Ref<StringTable> m_menuStrings;
    engine::Ref<GameScreen> m_gameScreen;
    engine::Ref<engine::MusicPlayer> m_musicPlayer;
    // Held by value and loaded again in place. Runs, the level chooser and the map converter share
    // it, so an index into it is good only until the next load.
    LevelManifest m_levelManifest;
    // Counts entries from 0, and an entry may be a story scene or a bonus level as well as a
    // numbered level. It therefore runs ahead of the level number and cannot be worked out from
    // it.
    int32_t m_sequenceIndex = 0;
    // 0 before the first level of a run. Scores and medals are recorded under this number.
    int32_t m_levelNumber = 0;
    int32_t m_startLevel = 0;
    // Also forms part of the hero theme's file name, so a new hero needs a theme file to match.
    std::string m_heroName = kDefaultHero;
    engine::Ref<Theme> m_heroTheme;
    GameMode m_mode = GameMode::Normal;
    // Made in init after the profiles and high scores are open, and dropped in terminate before
    // they close. Code that must leave progress alone during a play-test should use getSaveGame.
    engine::Ref<SaveGame> m_saveGame;
    // 1 outside a run; enterMainMenu sets it back.
    float m_speedFactor = 1.0f;
    HighScoreRequest m_highScoreRequest = HighScoreRequest::Menu;
    engine::Ref<HighScoreScreen> m_highScoreScreen;
    engine::Ref<engine::TransitionScreen> m_highScoreResetConfirm;
    // Separate from m_screenMgr, so a popup does not take the place of the screen below it.
    // Created by getPopupScreenMgr on first use.
    engine::Ref<engine::ScreenMgr> m_popupScreenMgr;
    // Holds the state that receives the frames, commands and input. Change it through switchState,
    // since reading it back relies on it holding a GameState.
    FlowStateHolder m_states;
    engine::Ref<PlayController> m_playController;
    // A parking place for one controller, emptied at the start of each update and in terminate.
    // Retiring another before then lets go of the one parked here.
    engine::Ref<PlayController> m_retiredController;
    // Replaced only by a manifest that loaded, or by the first one tried. Play controllers are
    // given a plain pointer to it, so it is reloaded before a new controller is set up.
    engine::Ref<MonsterManifest> m_monsterManifest;

    engine::Ref<LevelEditor> m_levelEditor;
    engine::Ref<EditorScreen> m_editorScreen;
    engine::Ref<EditorLevelChooser> m_editorLevelChooser;
    // Includes each type whose class the object factory knows, whereas play's manifest is read
    // with its own class lookup. Kept here because the editor is handed a plain pointer.
    engine::Ref<MonsterManifest> m_editorManifest;
    bool m_editorEnabled = false;
    bool m_playTesting = false;
};

} // namespace game
