#pragma once
// A list box's rows from a fixed list of texts: the parameter dialog's names, a page of saved levels.

#include <string>
#include <vector>

#include "engine/ui/ListBox.h"

namespace game {

class TextListModel : public engine::ListModel {
public:
    explicit TextListModel(std::vector<std::string> texts);

    int32_t getCount() override;
    // Empty for a row past the list.
    std::string getText(int32_t index) override;

private:
    std::vector<std::string> m_texts;
};

} // namespace game
