#pragma once
// A named screen or panel whose children come from a layout file: components by name, button clicks,
// radio-group selections and keys turned into named actions for one action listener. An active screen
// listens to the key-down signal itself: Enter fires the default action, Escape the cancel action.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/ui/Button.h"
#include "engine/ui/FadeContainer.h"

namespace engine {

class RadioGroup;
class XmlContentHandler;

class ActionListener {
public:
    virtual void onAction(const std::string& action) = 0;

protected:
    virtual ~ActionListener() = default;
};

class ScreenLayout : public FadeContainer, public ButtonListener {
public:
    // Makes the content handler that reads a layout file into the given screen.
    using LayoutReaderFactory = std::function<std::unique_ptr<XmlContentHandler>(ScreenLayout& target)>;
    static void setLayoutReaderFactory(LayoutReaderFactory factory);

    ScreenLayout();
    ~ScreenLayout() override;

    std::string getTypeName() override { return "ScreenLayout"; }
    void activate() override;
    void deactivate() override;
    void addChild(Component* child) override { Container::addChild(child); }

    // False when the file could not be read; the reason is logged and what was built before stays.
    virtual bool loadLayout(const std::string& file);
    virtual void registerComponent(Component* component, const std::string& name);
    virtual void bindButton(Button* button, const std::string& name, const std::string& action);
    virtual void bindSelection(RadioGroup* group);
    virtual void fireAction(const std::string& action);
    virtual void setDefaultAction(const std::string& action) { m_defaultAction = action; }
    virtual void setCancelAction(const std::string& action) { m_cancelAction = action; }
    virtual void handleKey(int32_t key);
    // False, and nothing changes, when the key is already bound.
    virtual bool addKeyAction(int32_t key, const std::string& action);
    virtual void clearKeyActions() { m_keyActions.clear(); }

    Component* getComponent(const std::string& name) const;
    // The registered component of the name as the wanted class; null when there is none or it is another.
    template <class T> T* find(const std::string& name) const
    {
        return dynamic_cast<T*>(getComponent(name));
    }
    // As find, for a component the screen cannot do without: a miss is logged with the name and the class.
    template <class T> T* require(const std::string& name) const
    {
        T* found = find<T>(name);
        if (!found)
            logMissing(name, typeid(T));
        return found;
    }
    void setActionListener(ActionListener* listener) { m_actionListener = listener; }
    ActionListener* getActionListener() const { return m_actionListener; }
    const std::string& getDefaultAction() const { return m_defaultAction; }
    const std::string& getCancelAction() const { return m_cancelAction; }

    void onButtonEnter(const std::string&) override { }
    void onButtonLeave(const std::string&) override { }
    void onButtonPress(const std::string&) override { }
    void onButtonRelease(const std::string&) override { }
    void onButtonClick(const std::string& action) override { fireAction(action); }

private:
    // Connected to the application's key-down signal; dispatches through the virtual handleKey.
    void onKeyDown(int32_t key) { handleKey(key); }
    void logMissing(const std::string& name, const std::type_info& type) const;

    std::map<std::string, Component*> m_components;
    ActionListener* m_actionListener = nullptr;
    std::map<int32_t, std::string> m_keyActions;
    std::string m_defaultAction;
    std::string m_cancelAction;
};

} // namespace engine
