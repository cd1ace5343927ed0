#pragma once
// The high-score screen: one of four tables at a time, the local or the online table of normal or retro
// mode. It owns the four lists for the whole run, fills empty local tables with default rows, enters a
// finished run's score into the local table and hands it to the score service. The player's name comes from
// the active user profile through the name source the Game gives it; without an active user a score enters
// the local table without a name and none goes online. Its titles are strings of the resources it is given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/TextItem.h"
#include "game/app/scores/HighScoreList.h"
#include "game/app/scores/ScorePanel.h"
#include "game/world/GameMode.h"

namespace game {

class GameResources;

class HighScoreScreen : public ScorePanel {
public:
    static constexpr int32_t kLocalCapacity = 25;
    static constexpr int32_t kOnlineCapacity = 201;
    static constexpr int32_t kDefaultRows = 20;

    // The active user's name, or none when no profile is active.
    using UserNameSource = std::function<std::optional<std::string>()>;

    explicit HighScoreScreen(const GameResources& strings);
    ~HighScoreScreen() override;

    virtual bool init(const std::string& layoutFile);

    void show(GameMode mode, bool global);
    using ScorePanel::show;
    void setMode(GameMode mode) { show(mode, m_global); }
    void setGlobal(bool global) { show(m_mode, global); }
    bool addLocalScore(GameMode mode, int32_t points, int32_t level);
    void submitOnlineScore(GameMode mode, int32_t points, int32_t level);
    void reset();
    void fillDefaults();

    void setUserNameSource(UserNameSource source) { m_userName = std::move(source); }

    HighScoreList* getLocalList(GameMode mode) const;
    HighScoreList* getOnlineList(GameMode mode) const;
    GameMode getMode() const { return m_mode; }
    bool isGlobal() const { return m_global; }

private:
    std::optional<std::string> activeUserName() const;
    void fillWithDefaults(HighScoreList& list, const std::string& name);

    engine::Ref<HighScoreList> m_normalLocal;
    engine::Ref<HighScoreList> m_retroLocal;
    engine::Ref<HighScoreList> m_normalOnline;
    engine::Ref<HighScoreList> m_retroOnline;
    bool m_global = false;
    GameMode m_mode = GameMode::Normal;
    engine::Ref<engine::TextItem> m_title;
    engine::Ref<engine::Component> m_caption;
    UserNameSource m_userName;
    const GameResources& m_strings;
};

} // namespace game
