#pragma once
// The editor's Open chooser: the levels saved in the user's folder, a page of them at a time in the list
// box "levelList" (which does not scroll), "levelPrev" and "levelNext" to turn the pages and "openLevel"
// to open the chosen one. The editor state handles its actions.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TransitionScreen.h"

namespace game {

class EditorLevelChooser : public engine::TransitionScreen {
public:
    static constexpr const char* kLayout = "res/screenLayouts/editorLevelChooser.xml";
    static constexpr const char* kPickText = "Pick a saved level.";
    static constexpr const char* kNoneText = "No level is saved yet.";

    EditorLevelChooser();
    ~EditorLevelChooser() override;

    std::string getTypeName() override { return "EditorLevelChooser"; }
    void activate() override;
    // After the layout is loaded: finds the list and the buttons.
    void init();
    // Reads the folder again and shows the page that holds the name, chosen (the first level of the first
    // page when it is not saved).
    void refill(const std::string& current);
    void turnPage(int32_t pages);
    // The chosen level's name; empty when none is chosen.
    std::string getChosenName() const;

    const std::vector<std::string>& getNames() const { return m_names; }
    int32_t getPage() const { return m_page; }
    int32_t getPageCount() const;
    engine::ListBox* getList() const { return m_list.get(); }

private:
    int32_t rowsPerPage() const;
    void showPage(int32_t row);
    void updateControls();
    void setShown(const char* name, bool shown);

    std::vector<std::string> m_names;
    int32_t m_page = 0;
    engine::Ref<engine::ListBox> m_list;
};

} // namespace game
