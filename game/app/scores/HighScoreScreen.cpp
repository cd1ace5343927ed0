/*
 * Chooses one of the four lists by mode and scope and shows it, while the store does the loading,
 * saving and requests. Local tables are read in the constructor, so the store has to be open
 * before the screen is created; init then finds the layout's items and fills empty tables. Scores
 * can enter a list that is not on display, because they go by the mode passed in and not by the
 * mode shown.
 */
#include "game/app/scores/HighScoreScreen.h"

#include "engine/ui/TextItem.h"
#include "game/app/scores/HighScoreStore.h"
#include "game/world/GameResources.h"

namespace game {

namespace {

constexpr int32_t kDefaultPointsStep = 500;
constexpr int32_t kDefaultLevel = 5;

} // namespace

// Only a reference to the strings is kept, so they must outlive the screen.
HighScoreScreen::HighScoreScreen(const GameResources& strings)
    : m_normalLocal(new HighScoreList("storyModeScores", kLocalCapacity))
    , m_retroLocal(new HighScoreList("retroModeScores", kLocalCapacity))
    , m_normalOnline(new HighScoreList("S", kOnlineCapacity))
    , m_retroOnline(new HighScoreList("R", kOnlineCapacity))
    , m_strings(strings)
{
    // A table the store cannot read starts empty, and is shown with its defaults all the same.
    for (HighScoreList* local : {m_normalLocal.get(), m_retroLocal.get()})
        if (!HighScoreStore::instance()->loadTable(*local))
            local->setState(ListState::Ready);
}

HighScoreScreen::~HighScoreScreen() = default;

bool HighScoreScreen::init(const std::string& layoutFile)
{
    const bool loaded = loadLayout(layoutFile);
    m_title = find<engine::TextItem>("highScoreTitle");
    m_caption = getComponent("onlineScoreCaption");
    fillDefaults();
    return loaded;
}

// Every mode other than Retro uses the normal table.
HighScoreList* HighScoreScreen::getLocalList(GameMode mode) const
{
    return mode == GameMode::Retro ? m_retroLocal.get() : m_normalLocal.get();
}

HighScoreList* HighScoreScreen::getOnlineList(GameMode mode) const
{
    return mode == GameMode::Retro ? m_retroOnline.get() : m_normalOnline.get();
}

void HighScoreScreen::show(GameMode mode, bool global)
{
    // Both choices are remembered so that setMode and setGlobal can change one and keep the other.
    m_mode = mode;
    m_global = global;
    HighScoreList* list = global ? getOnlineList(mode) : getLocalList(mode);
    const char* titleKey = mode == GameMode::Retro
        ? (global ? "highScoreTitleRetroGlobal" : "highScoreTitleRetro")
        : (global ? "highScoreTitleNormalGlobal" : "highScoreTitleNormal");
    // Only an empty online table is asked for: one that failed part-way keeps the rows it read. One that
    // loads is not asked again (the store's rule).
    if (global && list->isEmpty())
        HighScoreStore::instance()->fetchOnline(*list);
    if (m_caption)
        m_caption->setVisible(global);
    if (m_title)
        m_title->setText(m_strings.getString(titleKey));
    setList(list);
}

void HighScoreScreen::fillWithDefaults(HighScoreList& list, const std::string& name)
{
    // Creates 20 rows at level 5 with 500, 1000 and so on up to 10000 points. That is fewer than
    // the 25 a local table can hold, so a low score can still enter.
    for (int32_t i = 1; i <= kDefaultRows; ++i)
        list.addEntry(new HighScoreEntry(name, i * kDefaultPointsStep, kDefaultLevel));
}

void HighScoreScreen::fillDefaults()
{
    if (m_normalLocal->isEmpty())
        fillWithDefaults(*m_normalLocal, "DOCTOR OTTUM");
    HighScoreStore::instance()->saveTable(*m_normalLocal);
    if (m_retroLocal->isEmpty())
        fillWithDefaults(*m_retroLocal, "DERAD OTTUM");
}

std::optional<std::string> HighScoreScreen::activeUserName() const
{
    // Having no name source counts the same as having no active user.
    return m_userName ? m_userName() : std::nullopt;
}

bool HighScoreScreen::addLocalScore(GameMode mode, int32_t points, int32_t level)
{
    if (points <= 0)
        return false;
    HighScoreList& list = *getLocalList(mode);
    engine::Ref<HighScoreEntry> entry(new HighScoreEntry(activeUserName().value_or(""), points, level));
    // The rank is worked out before the entry is in the list; zero or less means the score does
    // not make the table, and nothing is changed or saved.
    const int32_t rank = list.rankFor(*entry);
    if (rank <= 0)
        return false;
    // insertByRank goes by the entry's own rank, so it must be set first.
    entry->setRank(rank);
    list.insertByRank(entry.get());
    HighScoreStore::instance()->saveTable(list);
    return true;
}

void HighScoreScreen::submitOnlineScore(GameMode mode, int32_t points, int32_t level)
{
    if (points <= 0)
        return;
    // Unlike a local score, an online one needs a name, so nothing is sent without an active user.
    const std::optional<std::string> name = activeUserName();
    if (!name)
        return;
    engine::Ref<HighScoreEntry> entry(new HighScoreEntry(*name, points, level));
    // The online list is passed along because the reply to the submission refills it.
    HighScoreStore::instance()->submitOnline(*getOnlineList(mode), *entry);
}

void HighScoreScreen::reset()
{
    for (HighScoreList* local : {m_normalLocal.get(), m_retroLocal.get()}) {
        // Each table is emptied and saved before the defaults go in, since fillDefaults fills only
        // empty tables.
        local->clear();
        HighScoreStore::instance()->saveTable(*local);
    }
    fillDefaults();
}

} // namespace game
