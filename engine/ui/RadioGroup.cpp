/*
 * Keeps check boxes in step by name: a click or a setSelection call checks the options whose name
 * matches, unchecks the others and fires selectionSignal. Clicks arrive here because addOption
 * makes the group a listener of each option, with the option's name as the action.
 */
#include "engine/ui/RadioGroup.h"

#include "engine/core/App.h"
#include "engine/core/Exception.h"

namespace engine {

RadioGroup::~RadioGroup() = default;

void RadioGroup::addOption(Checkbox* option)
{
    if (!option)
        return;
    m_options.emplace_back(option);
    // The action is the name as it is now, so an option must be named before it is added.
    option->addButtonListener(this, option->getName());
}

void RadioGroup::setSelection(const std::string& name)
{
    if (m_options.empty())
        return;
    // Both are copied, so that a signal listener that adds options or changes the caller's string
    // cannot disturb the loop.
    const std::string selection = name;
    const std::vector<Ref<Checkbox>> options = m_options;
    bool found = false;
    for (const Ref<Checkbox>& option : options) {
        if (option->getName() == selection) {
            found = true;
            option->setChecked(true);
            selectionSignal.fire(selection);
        } else {
            option->setChecked(false);
        }
    }
    // An unknown name falls back to the first option without firing selectionSignal.
    if (!found) {
        if (App* app = getApp())
            app->log("WARNING: unable to find selection '%s' for radio box\n", selection.c_str());
        options.front()->setChecked(true);
    }
}

void RadioGroup::onButtonClick(const std::string& action)
{
    const std::string selection = action;
    const std::vector<Ref<Checkbox>> options = m_options;
    for (const Ref<Checkbox>& option : options) {
        if (option->getName() == selection) {
            option->setChecked(true);
            selectionSignal.fire(selection);
        } else {
            option->setChecked(false);
        }
    }
}

std::string RadioGroup::getSelection()
{
    for (const Ref<Checkbox>& option : m_options) {
        if (option->isChecked())
            return option->getName();
    }
    throw Exception("RadioGroup: attempt to getSelection when no selection is made\n");
}

} // namespace engine
