/*
 * Keeps rows in rank order under a fixed capacity and fills them from a score reply on a
 * background thread. A new row gets its rank from rankFor, and insertByRank places it, shifts the
 * ranks behind it and trims the end. For a download, startDownload stores the request and sets
 * Loading, run takes the request over and parses it through a HighScoreReplyReader, and the final
 * state is set last. The lock covers the state and the request but not the rows, so other threads
 * must leave the rows alone while the state is Loading.
 */
#include "game/app/scores/RankedList.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/InputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/platform/Thread.h"
#include "game/app/scores/HighScoreReplyReader.h"

namespace game {

namespace {

// Why the reply could not be read: the cut by the size or time limit, or the system's text of the error.
std::string failureReason(const engine::IOException& error, const engine::HttpRequest& request)
{
    // The exception's own text comes first; the error code is turned into words only when that
    // text is empty.
    if (*error.what())
        return error.what();
    switch (error.errorCode()) {
    case EFBIG:
        return "the reply is larger than " + std::to_string(request.getSizeLimit()) + " bytes";
    case ETIMEDOUT:
        return "no whole reply within " + std::to_string(request.getTimeLimit()) + " ms";
    default:
    {
        engine::App* app = engine::getApp();
        // Without an app or a system text, code 5 gives "system error (error 5)".
        const std::string text = app ? app->getSystemErrorText(error.errorCode()) : std::string();
        return (text.empty() ? std::string("system error") : text) + " (error " + std::to_string(error.errorCode())
            + ")";
    }
    }
}

void logReadFailure(const std::string& table, const std::string& reason)
{
    // Formatted here: this runs on the job's thread, away from the shared text buffer.
    if (engine::App* app = engine::getApp()) {
        const std::string line = "Score table " + table + " could not be read: " + reason + "\n";
        app->logText(line.c_str());
    }
}

} // namespace

RankedList::RankedList(std::string name, int32_t capacity) : m_name(std::move(name)), m_capacity(capacity)
{
}

RankedList::~RankedList() = default;

RankedItem* RankedList::getEntry(int32_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

int32_t RankedList::rankFor(const RankedItem& item) const
{
    // The item takes over the rank of the row now at its position. Past the last row it gets count
    // + 1, or 0 when the table is full: with 3 rows and capacity 10 the answer is 4.
    const int32_t position = findPosition(item);
    if (position >= 0 && position < getCount())
        return m_entries[static_cast<size_t>(position)]->getRank();
    if (getCount() >= m_capacity)
        return 0;
    return getCount() + 1;
}

int32_t RankedList::lowerBoundByRank(int32_t rank) const
{
    // The binary search needs the rows ascending by rank. It finds the first row whose rank is not
    // lower, so a new row goes in front of a row with the same rank.
    const auto at = std::partition_point(m_entries.begin(), m_entries.end(),
                                         [rank](const engine::Ref<RankedItem>& e) { return e->getRank() < rank; });
    return static_cast<int32_t>(at - m_entries.begin());
}

int32_t RankedList::findByRank(int32_t rank) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->getRank() == rank)
            return static_cast<int32_t>(i);
    return -1;
}

bool RankedList::insertByRank(RankedItem* item)
{
    if (!item || !item->hasRank())
        return false;
    const int32_t index = lowerBoundByRank(item->getRank());
    if (index >= m_capacity)
        return false;
    // Set only once the item is sure to enter, so a refused item leaves the old highlight in
    // place.
    m_highlight = index;
    m_entries.insert(m_entries.begin() + index, engine::Ref<RankedItem>(item));
    int32_t rank = item->getRank();
    // Ranks behind the item are rewritten as consecutive numbers, which also closes gaps. With
    // ranks 1, 2, 3 and capacity 3, a new rank 2 lands at index 1, the old rows become 3 and 4,
    // and the last one is dropped below.
    for (size_t i = static_cast<size_t>(index) + 1; i < m_entries.size(); ++i)
        m_entries[i]->setRank(++rank);
    while (getCount() > m_capacity)
        m_entries.pop_back();
    return true;
}

bool RankedList::addEntry(RankedItem* item)
{
    // Holds the item for the whole call, whether or not it finds a place in the table.
    engine::Ref<RankedItem> hold(item);
    const int32_t rank = rankFor(*item);
    if (rank < 1)
        return false;
    item->setRank(rank);
    return insertByRank(item);
}

void RankedList::setHighlightByRank(int32_t rank)
{
    // No row of that rank gives -1, which clears the highlight.
    m_highlight = findByRank(rank);
}

ListState RankedList::getState() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

ListState RankedList::startDownload(engine::HttpRequest* request)
{
    engine::Ref<engine::HttpRequest> held(request);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!held) {
            m_state = ListState::Error;
            return m_state;
        }
        // Loading before the job starts, so that a job that ends at once finds its result kept.
        m_pendingRequest = held;
        m_state = ListState::Loading;
    }
    engine::App* app = engine::getApp();
    engine::Ref<engine::Thread> thread(app ? app->createThread(this) : nullptr);
    // The lock is free here because run takes it on the new thread. Loading is answered even if
    // the job has already ended; getState tells the present state.
    if (thread && thread->start())
        return ListState::Loading;
    // No job will run to end the Loading state, so it is ended here and the request released.
    std::lock_guard<std::mutex> lock(m_lock);
    m_pendingRequest.reset();
    m_state = ListState::Error;
    return m_state;
}

ListState RankedList::download(engine::HttpRequest* request)
{
    if (!request || !request->open())
        return ListState::Error;
    try {
        engine::InputStream* stream = request->getResponseStream();
        if (!stream)
            return ListState::Error;
        engine::Ref<engine::XmlInputSource> source(new engine::StreamXmlInputSource(stream));
        HighScoreReplyReader reader(this);
        // The reader fills this list's rows directly and without the lock, relying on the Loading
        // state to keep others away.
        engine::XmlParser::parse(&reader, source.get());
        return ListState::Ready;
    } catch (const engine::IOException& e) {
        // Caught ahead of the general case because failureReason needs the error code.
        logReadFailure(m_name, failureReason(e, *request));
    } catch (const std::exception& e) {
        logReadFailure(m_name, *e.what() ? e.what() : "unreadable reply");
    }
    return ListState::Error;
}

int32_t RankedList::run()
{
    engine::Ref<engine::HttpRequest> request;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied under the lock, then used without it, so getState never waits for the network.
        request = m_pendingRequest;
    }
    const ListState result = download(request.get());
    std::lock_guard<std::mutex> lock(m_lock);
    m_pendingRequest.reset();
    // The state changes only after the rows are complete, and under the lock, so a thread that
    // sees Ready through getState also sees the finished rows.
    m_state = result;
    return 0;
}

} // namespace game
