#pragma once
// The object-parameter dialog: a copy of one grid object's parameter set, edited in place by a modal panel
// over the editor (a list of the parameter names, an edit box with the selected one's value, OK on Enter
// and Cancel on Escape). Frames keep running while it is open; whoever opened it hears how it closed.
// A value its field cannot take is refused when the field is left or OK is pressed: the field gets its
// old value back and the panel says why.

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

    static constexpr const char* kTitle = "Parameters";
    // The width of the panel's line that tells why a value was refused.
    static constexpr int32_t kMessageWidth = 168;

    using CloseHandler = std::function<void(bool ok, ParamDialog& dialog)>;
    // Empty when the field takes the value (which it may rewrite in its own form), else why not.
    using Check = std::function<std::string(const std::string& name, std::string& value)>;

    ParamDialog();
    ~ParamDialog() override;

    // Replaces every entry with a copy of the set's entries; these are the old values a refused one
    // returns to.
    void setParams(const engine::AttributeSet& params);
    void setCheck(Check check) { m_check = std::move(check); }
    void setTitle(const std::string& title) { m_title = title; }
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
    // Closes with OK when every field takes its value; otherwise stays open on the first refused one.
    void ok();
    void cancel() { close(false); }

    const std::vector<std::string>& getNames() const { return m_names; }
    int32_t getSelectedIndex() const { return m_selected; }
    const std::string& getEditText() const { return m_editText; }
    // Why the last value was refused; empty when none was.
    const std::string& getMessage() const { return m_message; }
    engine::TransitionScreen* getPanel() const { return m_panel.get(); }

private:
    void buildPanel(engine::Container* host);
    void onPanelAction(const std::string& action);
    void onListSelection(int32_t row);
    void onBoxText(const std::string& text);
    void close(bool ok);
    // Checks the selected field's value; a refused one returns to its old value and the reason shows.
    bool acceptSelected();
    void showMessage(const std::string& text);

    std::vector<std::string> m_names;
    int32_t m_selected = -1;
    std::string m_editText;
    std::string m_message;
    std::string m_title = kTitle;
    engine::AttributeSet m_old;
    Check m_check;
    bool m_open = false;
    bool m_showing = false;
    CloseHandler m_onClose;
    engine::Ref<engine::TransitionScreen> m_panel;
    engine::EditBox* m_box = nullptr;
    engine::ListBox* m_list = nullptr;
};

} // namespace game
