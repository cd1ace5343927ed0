/*
 * Keeps local tables as numbered values below the registry key "scoreboards" and fills online
 * tables from the replies of the score service. open comes first: it sets the registry key, the
 * service address and the token key that the other methods use. Rows pass through attribute sets,
 * so the entry class decides which values are stored. An empty service address means that online
 * tables are off.
 */
#include "game/app/scores/HighScoreStore.h"

#include <cstdio>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/io/AttributeSet.h"
#include "engine/platform/HttpQuery.h"
#include "engine/platform/Thread.h"
#include "game/app/scores/RankedList.h"

namespace game {

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && engine::compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool usableServiceUrl(const std::string& url)
{
    const bool web = startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
    // Page names and queries are appended to the address, so a "?" or "#" in it would swallow
    // them. The cast keeps bytes above 127 from counting as negative and being refused as control
    // characters.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == 127)
            return false;
    // An empty address never reaches back(), because web is already false.
    return web && url.back() == '/';
}

// Row 7 with key "points" becomes "007points". Three digits are a minimum, so larger indexes just
// make the name longer.
std::string valueName(int32_t index, const std::string& key)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d", index);
    return prefix + key;
}

} // namespace

HighScoreStore* HighScoreStore::instance()
{
    // The object is never deleted, so it can still be used while other statics are destroyed at
    // exit.
    static HighScoreStore* store = new HighScoreStore;
    return store;
}

bool HighScoreStore::open(const std::string& company, const std::string& product)
{
    // Dropped first, so that a failed open leaves no earlier key in use.
    m_key.reset();
    engine::App* app = engine::getApp();
    if (!app)
        return false;
    const std::string base = company + "\\" + product;
    engine::Ref<engine::RegistryKey> settings(app->openRegistryKey(engine::RegistryRoot::CurrentUser, base));
    std::string url = kDefaultServiceUrl;
    m_tokenKey = kDefaultScoreTokenKey;
    if (settings) {
        url = settings->getString("ScoreServiceURL", kDefaultServiceUrl);
        m_tokenKey = settings->getString("ScoreTokenKey", kDefaultScoreTokenKey);
    }
    // An unusable address turns off only the online tables; the result of open depends on the
    // "scoreboards" key alone.
    if (usableServiceUrl(url)) {
        m_serviceUrl = url;
    } else {
        m_serviceUrl.clear();
        app->logText(("The score service address \"" + url +
                      "\" is not an http or https address ending in \"/\"; online tables are off.\n").c_str());
    }
    m_key = app->openRegistryKey(engine::RegistryRoot::CurrentUser, base + "\\scoreboards");
    return bool(m_key);
}

bool HighScoreStore::close()
{
    // Background work is stopped before the key is closed, and also when no key is open. The wait
    // is bounded, so a slow request cannot hold up closing for long.
    engine::stopBackgroundWork(kCloseBoundMilliseconds);
    if (!m_key)
        return false;
    const bool closed = m_key->close();
    m_key.reset();
    return closed;
}

void HighScoreStore::readEntry(engine::RegistryKey& table, int32_t index, RankedItem& entry)
{
    engine::AttributeSet values;
    // The defaults supply both the names to look up and the fallback for each. A value that
    // writeTo stores but writeDefaults omits would therefore not be read back.
    entry.writeDefaults(values);
    engine::AttributeSet stored;
    for (const auto& [key, fallback] : values)
        stored.setString(key, table.getString(valueName(index, key), fallback));
    entry.readFrom(stored);
}

void HighScoreStore::writeEntry(engine::RegistryKey& table, int32_t index, const RankedItem& entry)
{
    engine::AttributeSet values;
    entry.writeTo(values);
    for (const auto& [key, value] : values)
        table.setString(valueName(index, key), value);
}

engine::Ref<engine::RegistryKey> HighScoreStore::openTable(const RankedList& list)
{
    engine::App* app = engine::getApp();
    if (!m_key || !app)
        return nullptr;
    return engine::Ref<engine::RegistryKey>(app->openRegistrySubkey(m_key.get(), list.getName()));
}

bool HighScoreStore::loadTable(RankedList& list)
{
    engine::Ref<engine::RegistryKey> table = openTable(list);
    // Checked before the list is cleared, so a table that cannot be opened leaves the list as it
    // was.
    if (!table)
        return false;
    int32_t count = table->getInt("count", 0);
    // The stored number may be damaged, and the cap keeps it from driving a huge loop. Zero or a
    // negative number reads no rows.
    if (count > kMaxStoredEntries) {
        engine::getApp()->logText(("The score table " + list.getName() + " says it holds " + std::to_string(count) +
                      " entries; only the first " + std::to_string(kMaxStoredEntries) + " are read.\n")
                         .c_str());
        count = kMaxStoredEntries;
    }
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        engine::Ref<RankedItem> entry(list.createEntry());
        readEntry(*table, i, *entry);
        list.addEntry(entry.get());
    }
    list.clearHighlight();
    list.setState(ListState::Ready);
    return true;
}

bool HighScoreStore::saveTable(const RankedList& list)
{
    engine::Ref<engine::RegistryKey> table = openTable(list);
    if (!table)
        return false;
    // The count and all rows are committed as one batch. loadTable reads only as many rows as the
    // count says, so leftover values of a longer table are ignored.
    table->beginBatch();
    table->setInt("count", list.getCount());
    int32_t index = 0;
    for (const engine::Ref<RankedItem>& entry : list)
        writeEntry(*table, index++, *entry);
    return table->commitBatch();
}

std::string HighScoreStore::fetchUrl(const std::string& mode) const
{
    // The game and mode names are encoded so that characters such as "&" cannot split the query.
    return m_serviceUrl + "globalhs.jsp?game=" + engine::percentEncode(m_gameId) +
           "&mode=" + engine::percentEncode(mode);
}

std::string HighScoreStore::submitUrl(const std::string& mode, const std::string& name, const std::string& token,
                                      int32_t points) const
{
    // "score" carries the token and "s" the plain points, which are a number and need no encoding.
    return m_serviceUrl + "addglobalhs.jsp?game=" + engine::percentEncode(m_gameId) +
           "&mode=" + engine::percentEncode(mode) + "&name=" + engine::percentEncode(name) +
           "&score=" + engine::percentEncode(token) + "&s=" + std::to_string(points);
}

bool HighScoreStore::startOnline(RankedList& list, const std::string& url)
{
    // The old rows go even when no request can be made; the list then shows the error state.
    list.clear();
    engine::App* app = engine::getApp();
    if (m_serviceUrl.empty() || !app) {
        list.setState(ListState::Error);
        return true;
    }
    engine::Ref<engine::HttpRequest> request(app->createHttpRequest(url));
    if (request)
        request->setLimits(m_requestTimeLimit, engine::HttpRequest::kDefaultSizeLimitBytes);
    list.startDownload(request.get());
    return true;
}

bool HighScoreStore::fetchOnline(RankedList& list)
{
    // A running download is left alone, because starting again would clear the list it is filling.
    if (list.getState() == ListState::Loading)
        return true;
    return startOnline(list, fetchUrl(list.getName()));
}

void HighScoreStore::submitOnline(RankedList& list, const RankedItem& entry)
{
    if (list.getState() == ListState::Loading)
        return;
    engine::AttributeSet values;
    // The entry is read through its named values, so any RankedItem that writes "player", "level"
    // and "points" can be submitted.
    entry.writeTo(values);
    // The cleaned name goes into both the token and the address, so the two agree.
    const std::string name = cleanScoreName(values.getString("player", ""));
    const int32_t level = values.getInt("level", 0);
    const int32_t points = values.getInt("points", 0);
    const std::string token = makeScoreToken(m_gameId, name, level, points);
    startOnline(list, submitUrl(list.getName(), name, token, points));
}

std::string HighScoreStore::makeScoreToken(const std::string& gameId, const std::string& name, int32_t level,
                                           int32_t points)
{
    // The qualifier is needed because this member hides the free function of the same name. A new
    // random number goes into each token.
    return game::makeScoreToken(m_tokenKey, engine::randomInt(0, kScoreTokenRandomMax), gameId, name, level,
                                points);
}

} // namespace game
