/*
 * Builds table rows while the XML is parsed: text is collected per element, stored under the
 * entry's value name when the element ends, and turned into a row at the end of "entry".
 */
#include "game/app/scores/HighScoreReplyReader.h"

#include "engine/core/Ref.h"
#include "engine/core/StringUtils.h"
#include "game/app/scores/RankedList.h"
#include "game/app/scores/ScoreToken.h"

namespace game {

namespace {

// A value longer than this is no value of ours; the name limit is far below it.
constexpr size_t kTextLimit = 256;

} // namespace

void HighScoreReplyReader::startElement(const std::string& name, const engine::AttributeSet&)
{
    if (name == "highscores")
        m_highlightRank = 0;
    else if (name == "entry")
        m_values.clear();
    m_text.clear();
}

void HighScoreReplyReader::characters(const std::string& text)
{
    // The parser may deliver one text in several pieces. With 250 characters held and 10 arriving,
    // only 6 are added.
    if (m_text.size() < kTextLimit)
        m_text.append(text, 0, kTextLimit - m_text.size());
}

void HighScoreReplyReader::endElement(const std::string& name)
{
    if (name == "name") {
        m_values.setString("player", cleanScoreName(m_text));
    } else if (name == "score") {
        m_values.setString("points", m_text);
    } else if (name == "level") {
        m_values.setString("level", m_text);
    } else if (name == "rank") {
        m_values.setString("rank", m_text);
    } else if (name == "highlight") {
        m_highlightRank = engine::stringToInt(m_text);
    } else if (name == "entry") {
        engine::Ref<RankedItem> item(m_list->createEntry());
        item->readFrom(m_values);
        if (item->hasRank())
            m_list->insertByRank(item.get());
        else
            m_list->addEntry(item.get());
    } else if (name == "highscores") {
        // Applied at the end, when the rows are in the list, wherever "highlight" stood in the
        // reply.
        m_list->setHighlightByRank(m_highlightRank);
    }
}

} // namespace game
