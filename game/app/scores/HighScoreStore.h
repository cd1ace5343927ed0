#pragma once
// The one way high scores leave the game: the local tables of both modes in the registry store, under
// <company>\<product>\scoreboards, one subkey per table, and the online tables of the score service, fetched
// and submitted on a background download. The Game opens the store in its init and closes it in its
// terminate; close ends every download still running, within a bound.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/RegistryKey.h"
#include "game/app/scores/ScoreToken.h"

namespace game {

class RankedItem;
class RankedList;

class HighScoreStore {
public:
    static constexpr const char* kDefaultServiceUrl = "http://127.0.0.1:8642/";
    // The most rows a stored table is read for, whatever its "count" says.
    static constexpr int32_t kMaxStoredEntries = 1000;
    static constexpr int32_t kCloseBoundMilliseconds = 2000;

    static HighScoreStore* instance();

    // Reads the settings "ScoreServiceURL" and "ScoreTokenKey" of <company>\<product> and opens the score
    // boards' key; false, holding no key, when the registry refuses.
    bool open(const std::string& company, const std::string& product);
    // Aborts the downloads still running and waits for them within the bound, then closes the key; false
    // when no key was held.
    bool close();

    void setGameId(const std::string& gameId) { m_gameId = gameId; }
    // The score service's base address; empty when the setting is not usable.
    const std::string& getServiceUrl() const { return m_serviceUrl; }

    // Replaces the list's rows by the stored table (at most kMaxStoredEntries read) and makes it Ready;
    // false, the list unchanged, when the table cannot be opened.
    bool loadTable(RankedList& list);
    // Stores the list's rows in one write of the store.
    bool saveTable(const RankedList& list);

    // Asks the service for the list's table; nothing while the list is Loading.
    bool fetchOnline(RankedList& list);
    // Sends the entry's score; the list then shows the service's answer. Nothing while the list is Loading.
    void submitOnline(RankedList& list, const RankedItem& entry);
    std::string makeScoreToken(const std::string& gameId, const std::string& name, int32_t level, int32_t points);

    // How long one request may take in all (20 s unless changed; tests shorten it).
    void setRequestTimeLimit(int32_t milliseconds) { m_requestTimeLimit = milliseconds; }

    std::string fetchUrl(const std::string& mode) const;
    std::string submitUrl(const std::string& mode, const std::string& name, const std::string& token,
                          int32_t points) const;

private:
    HighScoreStore() = default;

    bool startOnline(RankedList& list, const std::string& url);
    // The table's subkey, created when absent; null while the store is closed or the registry refuses.
    engine::Ref<engine::RegistryKey> openTable(const RankedList& list);
    void readEntry(engine::RegistryKey& table, int32_t index, RankedItem& entry);
    void writeEntry(engine::RegistryKey& table, int32_t index, const RankedItem& entry);

    engine::Ref<engine::RegistryKey> m_key;
    std::string m_gameId;
    std::string m_serviceUrl = kDefaultServiceUrl;
    std::string m_tokenKey = kDefaultScoreTokenKey;
    int32_t m_requestTimeLimit = engine::HttpRequest::kDefaultTimeLimitMilliseconds;
};

} // namespace game
