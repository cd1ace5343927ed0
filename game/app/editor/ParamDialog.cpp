/*
 * Edits a copy of a parameter set one named value at a time, with or without a panel on screen.
 * run claims the single open-dialog slot, builds the panel if it got a host and lists the names.
 * From then on typed text goes into the set at once, while m_check judges it only when the field
 * is left or OK is pressed. setParams has to come before run, which lists the names the set holds
 * at that moment. m_selected ties the list row, the edit box and the entry together, and close
 * hands the set to the handler.
 */
#include "game/app/editor/ParamDialog.h"

#include "engine/core/App.h"
#include "engine/graphics/Font.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TextItem.h"
#include "game/app/editor/TextListModel.h"

namespace game {

namespace {

ParamDialog*& currentDialog()
{
    static ParamDialog* dialog = nullptr;
    return dialog;
}

// The words of the text in lines no wider than the width, joined by the text item's line break.
std::string wrapped(const std::string& text, const engine::Font* font, int32_t width)
{
    if (!font)
        return text;
    std::string lines, line;
    size_t at = 0;
    while (at < text.size()) {
        // The last word has no space after it, so npos is brought down to the text's end; at then
        // passes the size and the loop stops.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word that is too wide by itself still gets a line, because an empty line is never
        // broken.
        if (!line.empty() && font->getStringWidth(longer) > width) {
            lines += line + "\\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return lines + line;
}

} // namespace

ParamDialog::ParamDialog() = default;

ParamDialog::~ParamDialog()
{
    // Another dialog may hold the slot by now, so only the holder clears it. Destroying an open
    // dialog does not call its close handler.
    if (currentDialog() == this)
        currentDialog() = nullptr;
    if (m_panel && m_panel->getParent())
        m_panel->getParent()->removeChild(m_panel.get());
}

ParamDialog* ParamDialog::current()
{
    return currentDialog();
}

void ParamDialog::setParams(const engine::AttributeSet& params)
{
    // The base assignment is named outright so that only the entries are replaced; title, check
    // and selection stay.
    engine::AttributeSet::operator=(params);
    m_old = params;
}

bool ParamDialog::run(engine::Container* host, CloseHandler onClose)
{
    if (currentDialog())
        return false;
    currentDialog() = this;
    m_open = true;
    m_onClose = std::move(onClose);
    if (host)
        buildPanel(host);
    // Comes after buildPanel, since it fills the list and box found there. Without a host both are
    // null and only the model is set.
    fillNames();
    return true;
}

void ParamDialog::buildPanel(engine::Container* host)
{
    m_panel = new engine::TransitionScreen;
    m_panel->loadLayout(kLayout);
    m_panel->actionSignal.connect(this, &ParamDialog::onPanelAction);
    m_box = m_panel->find<engine::EditBox>("paramValueBox");
    m_list = m_panel->find<engine::ListBox>("paramNameList");
    if (!m_box || !m_list)
        engine::getApp()->log("ParamDialog: %s lacks \"paramNameList\" or \"paramValueBox\"\n", kLayout);
    if (m_box) {
        // The box's own limit sits above ours, so a longer text still reaches storeEditedValue to be cut.
        m_box->setMaxLength(static_cast<int32_t>(kMaxText) + 1);
        m_box->textSignal.connect(this, &ParamDialog::onBoxText);
    }
    if (m_list)
        m_list->selectionChanged.connect(this, &ParamDialog::onListSelection);
    if (auto* title = m_panel->find<engine::TextItem>("paramTitle"))
        title->setText(m_title);
    host->addChild(m_panel.get());
    m_panel->show();
    m_panel->activate();
    if (m_box)
        m_box->activate();
}

void ParamDialog::fillNames()
{
    m_names.clear();
    for (const Entry& entry : *this)
        m_names.push_back(entry.first);
    if (m_list)
        m_list->setModel(new TextListModel(m_names));
    // Set before the list is told, so a selection signal coming back through selectName finds its
    // own index and checks nothing.
    m_selected = m_names.empty() ? -1 : 0;
    if (m_list)
        m_list->setSelectedIndex(m_selected);
    showSelectedValue();
}

void ParamDialog::showSelectedValue()
{
    const std::string value = m_selected >= 0 ? getString(m_names[static_cast<size_t>(m_selected)], kNoValue)
                                              : std::string();
    // Setting the box raises its change, which stores the same value back, as the edit control does.
    m_showing = true;
    m_editText = value;
    if (m_box)
        m_box->setText(value);
    m_showing = false;
}

void ParamDialog::storeEditedValue()
{
    if (m_selected < 0)
        return;
    // A 130-byte text is cut to 127 here, in m_editText itself, which lets setEditText see that
    // the box differs and rewrite it.
    if (m_editText.size() > kMaxText)
        m_editText.resize(kMaxText);
    setString(m_names[static_cast<size_t>(m_selected)], m_editText);
}

void ParamDialog::selectName(int32_t index)
{
    if (!m_open || index < 0 || index >= static_cast<int32_t>(m_names.size()))
        return;
    // Leaving a field checks it first. After a refusal the list goes back to the old row, whose
    // index equals m_selected, so the signal cannot start a second check.
    if (index != m_selected && !acceptSelected()) {
        if (m_list)
            m_list->setSelectedIndex(m_selected);
        return;
    }
    m_selected = index;
    if (m_list && m_list->getSelectedIndex() != index)
        m_list->setSelectedIndex(index);
    showSelectedValue();
}

void ParamDialog::setEditText(const std::string& text)
{
    if (!m_open)
        return;
    m_editText = text;
    storeEditedValue();
    if (m_box && m_box->getText() != m_editText) {
        m_showing = true;
        m_box->setText(m_editText);
        m_showing = false;
    }
}

void ParamDialog::onBoxText(const std::string& text)
{
    // Text the dialog itself puts in the box raises the same signal as typing; m_showing keeps it
    // from being handled as an edit.
    if (m_showing)
        return;
    setEditText(text);
}

void ParamDialog::onListSelection(int32_t row)
{
    selectName(row);
}

bool ParamDialog::acceptSelected()
{
    if (m_selected < 0 || !m_check)
        return true;
    const std::string& name = m_names[static_cast<size_t>(m_selected)];
    // A copy, because the check may rewrite it, for example " +5" to "5"; the set gets it only
    // after acceptance.
    std::string value = getString(name, std::string());
    const std::string reason = m_check(name, value);
    if (reason.empty()) {
        setString(name, value);
        showMessage(std::string());
        return true;
    }
    // The old value goes into the set before the box is refreshed, as showSelectedValue reads from
    // the set.
    setString(name, m_old.getString(name, std::string()));
    showSelectedValue();
    showMessage(name + ": " + reason + " The old value is kept.");
    return false;
}

void ParamDialog::showMessage(const std::string& text)
{
    m_message = text;
    auto* line = m_panel ? m_panel->find<engine::TextItem>("paramMessage") : nullptr;
    if (line)
        line->setText(wrapped(text, line->getFont(), kMessageWidth));
}

void ParamDialog::ok()
{
    if (!m_open || !acceptSelected())
        return;
    // The selected field has passed already. acceptSelected works on m_selected, so each other
    // index is put there for its check and the shown one restored afterwards. On a refusal
    // m_selected stays on the refused field, whose old value is already in the box, and only the
    // list row has to follow.
    for (int32_t index = 0; index < static_cast<int32_t>(m_names.size()); ++index) {
        if (index == m_selected)
            continue;
        const int32_t shown = m_selected;
        m_selected = index;
        if (!acceptSelected()) {
            if (m_list)
                m_list->setSelectedIndex(index);
            return;
        }
        m_selected = shown;
    }
    close(true);
}

void ParamDialog::onPanelAction(const std::string& action)
{
    if (action == kOkAction)
        ok();
    else if (action == kCancelAction)
        cancel();
}

void ParamDialog::close(bool ok)
{
    if (!m_open)
        return;
    // Open flag and slot are released before the handler runs, so a second close does nothing and
    // the handler can open another dialog.
    m_open = false;
    if (currentDialog() == this)
        currentDialog() = nullptr;
    if (m_box)
        m_box->deactivate();
    if (m_panel) {
        m_panel->deactivate();
        if (m_panel->getParent())
            m_panel->getParent()->removeChild(m_panel.get());
    }
    m_box = nullptr;
    m_list = nullptr;
    // The handler may drop the last reference to this dialog.
    const engine::Ref<ParamDialog> keep = this;
    // Moved to a local first, so a handler that runs this dialog again can set a new m_onClose
    // without replacing the function being executed.
    CloseHandler handler = std::move(m_onClose);
    m_onClose = nullptr;
    if (handler)
        handler(ok, *this);
}

} // namespace game
