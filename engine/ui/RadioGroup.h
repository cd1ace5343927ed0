#pragma once
// A container of check boxes of which one is checked; each selection is published by the option's name.

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/Container.h"

namespace engine {

class RadioGroup : public Container, public ButtonListener {
public:
    RadioGroup() = default;
    ~RadioGroup() override;

    std::string getTypeName() override { return "RadioGroup"; }

    // The owner adds the check box as a child as well.
    virtual void addOption(Checkbox* option);
    virtual void setSelection(const std::string& name);
    // Throws engine::Exception when no option is checked.
    std::string getSelection();

    void onButtonEnter(const std::string&) override { }
    void onButtonLeave(const std::string&) override { }
    void onButtonPress(const std::string&) override { }
    void onButtonRelease(const std::string&) override { }
    void onButtonClick(const std::string& action) override;

    Signal<const std::string&> selectionSignal;

private:
    std::vector<Ref<Checkbox>> m_options;
};

} // namespace engine
