/*
 * Answers a list box from the texts moved in at construction; a negative row gives an empty text
 * too.
 */
#include "game/app/editor/TextListModel.h"

namespace game {

TextListModel::TextListModel(std::vector<std::string> texts)
    : m_texts(std::move(texts))
{
}

int32_t TextListModel::getCount()
{
    return static_cast<int32_t>(m_texts.size());
}

std::string TextListModel::getText(int32_t index)
{
    return index >= 0 && index < getCount() ? m_texts[static_cast<size_t>(index)] : std::string();
}

} // namespace game
