#pragma once
// Reads the score service's reply document ("highscores" of "entry" rows with "name", "score", "level" and
// "rank" texts, and an optional "highlight" rank) into one ranked table. Runs on the download's thread.

#include <cstdint>
#include <string>

#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"

namespace game {

class RankedList;

class HighScoreReplyReader : public engine::XmlContentHandler {
public:
    explicit HighScoreReplyReader(RankedList* list) : m_list(list) {}

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override { }
    void endDocument() override { }
    void characters(const std::string& text) override;

private:
    RankedList* m_list;
    engine::AttributeSet m_values;
    std::string m_text;
    int32_t m_highlightRank = 0;
};

} // namespace game
