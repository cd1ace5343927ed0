#pragma once
// A bounded table of ranked rows, ascending by rank: it knows the rank a new row would take, inserts at a
// rank, renumbers the rows behind and drops what falls off the end, and remembers one highlighted row. An
// online table is filled by its own download job (run, on a background thread): while the state is Loading
// only that job touches the rows; the lock guards the state and the pending request.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/Runnable.h"
#include "game/app/scores/RankedItem.h"

namespace game {

enum class ListState : int32_t { Created = 0, Loading = 1, Ready = 2, Error = 3 };

class RankedList : public engine::Object, public engine::Runnable {
public:
    using Entries = std::vector<engine::Ref<RankedItem>>;

    RankedList(std::string name, int32_t capacity);
    ~RankedList() override;

    virtual RankedItem* createEntry() = 0;
    // The position in the rows at which the item's sort value belongs.
    virtual int32_t findPosition(const RankedItem& item) const = 0;

    const std::string& getName() const { return m_name; }
    int32_t getCount() const { return static_cast<int32_t>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    RankedItem* getEntry(int32_t index) const;
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }

    // The rank the item would take; 0 when it would not enter.
    int32_t rankFor(const RankedItem& item) const;
    // Inserts the item at its own rank (which it keeps) and highlights it; false when it lands past the end
    // or carries no rank.
    bool insertByRank(RankedItem* item);
    // Ranks the item by its sort value and inserts it.
    bool addEntry(RankedItem* item);

    void setHighlightByRank(int32_t rank);
    int32_t getHighlight() const { return m_highlight; }
    void clearHighlight() { m_highlight = -1; }
    void clear() { m_entries.clear(); }

    ListState getState() const;
    // For the main thread while no download runs.
    void setState(ListState state) { m_state = state; }

    // Starts the download job on its own thread and answers the state it leaves: Loading, or Error when there
    // is no request or no thread could be started.
    ListState startDownload(engine::HttpRequest* request);
    // The download job: reads the reply into the rows, then sets Ready or Error.
    int32_t run() override;

protected:
    const Entries& entries() const { return m_entries; }

private:
    int32_t lowerBoundByRank(int32_t rank) const;
    int32_t findByRank(int32_t rank) const;
    ListState download(engine::HttpRequest* request);

    std::string m_name;
    Entries m_entries;
    int32_t m_capacity;
    int32_t m_highlight = -1;
    mutable std::mutex m_lock;
    ListState m_state = ListState::Created;
    engine::Ref<engine::HttpRequest> m_pendingRequest;
};

} // namespace game
