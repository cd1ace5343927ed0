#pragma once
// The object-parameter dialog: a copy of one grid object's parameter set, edited in place by a modal panel
// over the editor (a list of the parameter names, an edit box with the selected one's value, OK on Enter
// and Cancel on Escape). Frames keep running while it is open; whoever opened it hears how it closed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/io/AttributeSet.h"
#include "engine/ui/Container.h"
#include "engine/ui/TransitionScreen.h"

namespace engine {
class EditBox;
class ListBox;
} // namespace engine

namespace game {

class ParamDialog : public engine::AttributeSet, public engine::SignalReceiver {
public:
    static constexpr const char* kLayout = "res/screenLayouts/editorParamDialog.xml";
    static constexpr const char* kOkAction = "paramDialogOk";
    static constexpr const char* kCancelAction = "paramDialogCancel";
    // Values read back from the edit box keep at most this many bytes.
    static constexpr size_t kMaxText = 127;
    static constexpr const char* kNoValue = "no value";

    using CloseHandler = std::function<void(bool ok, ParamDialog& dialog)>;

    ParamDialog();
    ~ParamDialog() override;

    // Replaces every entry with a copy of the set's entries.
    void setParams(const engine::AttributeSet& params);
    // Opens the panel over the host (none: the model alone, driven by its operations) with the first name
    // selected. False, and nothing opens, while another dialog is open.
    bool run(engine::Container* host, CloseHandler onClose);
    bool isOpen() const { return m_open; }
    // The dialog that is open, or null.
    static ParamDialog* current();

    void fillNames();
    void showSelectedValue();
    void storeEditedValue();

    // What the panel's controls do: choose a name from the list, change the edit box's text, OK, Cancel.
    void selectName(int32_t index);
    void setEditText(const std::string& text);
    void ok() { close(true); }
    void cancel() { close(false); }

    const std::vector<std::string>& getNames() const { return m_names; }
    int32_t getSelectedIndex() const { return m_selected; }
    const std::string& getEditText() const { return m_editText; }
    engine::TransitionScreen* getPanel() const { return m_panel.get(); }

private:
    void buildPanel(engine::Container* host);
    void onPanelAction(const std::string& action);
    void onListSelection(int32_t row);
    void onBoxText(const std::string& text);
    void close(bool ok);

    std::vector<std::string> m_names;
    int32_t m_selected = -1;
    std::string m_editText;
    bool m_open = false;
    bool m_showing = false;
    CloseHandler m_onClose;
    engine::Ref<engine::TransitionScreen> m_panel;
    engine::EditBox* m_box = nullptr;
    engine::ListBox* m_list = nullptr;
};

} // namespace game
