/*
 * Loads a screen through a replaceable layout reader, looks its components up by name and passes
 * actions to a single listener. Keys and the selections of bound radio groups meet in fireAction,
 * which drops the action when there is no listener. The key signal is connected by activate and
 * disconnected by deactivate, so an inactive screen does not react to keys.
 */
#include "engine/ui/ScreenLayout.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/ScreenLayoutLoader.h"

namespace engine {

namespace {

// Built at first use and returned by reference, so the setter can replace it at any time, even
// while other static objects are being set up.
ScreenLayout::LayoutReaderFactory& layoutReaderFactory()
{
    // Layouts are read by the layout loader unless a test puts another reader in its place.
    static ScreenLayout::LayoutReaderFactory factory = &ScreenLayoutLoader::makeReader;
    return factory;
}

} // namespace

void ScreenLayout::setLayoutReaderFactory(LayoutReaderFactory factory)
{
    // An empty factory is accepted; loadLayout then has no reader and fails.
    layoutReaderFactory() = std::move(factory);
}

ScreenLayout::ScreenLayout()
{
    setOwnFlags(Update);
}

ScreenLayout::~ScreenLayout()
{
    m_components.clear();
    m_defaultAction.clear();
    m_cancelAction.clear();
    if (App* app = getApp())
        disconnectFrom(app->keyDownSignal);
}

bool ScreenLayout::loadLayout(const std::string& file)
{
    App* app = getApp();
    std::unique_ptr<XmlContentHandler> reader;
    if (layoutReaderFactory())
        reader = layoutReaderFactory()(*this);
    // These two come before the checks, so a load that fails has still dropped the old key actions
    // and taken the new name.
    clearKeyActions();
    setName(file);
    if (!app)
        return false;
    if (!reader) {
        app->log("ScreenLayout::loadLayout: no layout reader for %s\n", file.c_str());
        return false;
    }
    // The archive's file system answers a missing file with a log line and no source, which would parse
    // nothing and pass for a loaded, empty layout.
    if (!app->fileExists(file)) {
        app->log("ScreenLayout::loadLayout: no layout file %s\n", file.c_str());
        return false;
    }
    // Whatever the reader did before throwing is not undone, so after a false result the layout
    // may be partly filled.
    try {
        app->parseXmlFile(file, reader.get());
    } catch (const std::exception& e) {
        app->log("ScreenLayout::loadLayout: unable to load %s: %s\n", file.c_str(), e.what());
        return false;
    } catch (...) {
        app->log("ScreenLayout::loadLayout: unable to load %s\n", file.c_str());
        return false;
    }
    return true;
}

void ScreenLayout::registerComponent(Component* component, const std::string& name)
{
    // A name registered twice keeps the later component.
    m_components[name] = component;
}

Component* ScreenLayout::getComponent(const std::string& name) const
{
    auto it = m_components.find(name);
    return it == m_components.end() ? nullptr : it->second;
}

void ScreenLayout::logMissing(const std::string& name, const std::type_info& type) const
{
    App* app = getApp();
    if (!app)
        return;
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with free, which accepts the
    // null of a failure; in that case the raw type name is logged.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    app->log("%s: the layout has no component \"%s\" of type %s\n", m_name.c_str(), name.c_str(),
        status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
}

void ScreenLayout::bindButton(Button* button, const std::string&, const std::string& action)
{
    if (button)
        button->addButtonListener(this, action);
}

void ScreenLayout::bindSelection(RadioGroup* group)
{
    // The option name that the group publishes becomes the action itself.
    if (group)
        group->selectionSignal.connect(this, &ScreenLayout::fireAction);
}

void ScreenLayout::fireAction(const std::string& action)
{
    if (m_actionListener)
        m_actionListener->onAction(action);
}

void ScreenLayout::handleKey(int32_t key)
{
    if (!m_actionListener)
        return;
    // The default and cancel actions go before the table: an entry for key 13 is reached only
    // while m_defaultAction is empty.
    if (key == 13 && !m_defaultAction.empty()) {
        // A copy is passed, because the listener may change or clear the member while the string
        // is still in use.
        fireAction(std::string(m_defaultAction));
        return;
    }
    if (key == 27 && !m_cancelAction.empty()) {
        fireAction(std::string(m_cancelAction));
        return;
    }
    auto it = m_keyActions.find(key);
    if (it != m_keyActions.end())
        fireAction(std::string(it->second));
}

bool ScreenLayout::addKeyAction(int32_t key, const std::string& action)
{
    // The first action for a key wins: a second call for the same key returns false and changes
    // nothing.
    return m_keyActions.emplace(key, action).second;
}

void ScreenLayout::activate()
{
    App* app = getApp();
    // Checked so that a repeated activate does not add a second connection.
    if (app && !isConnectedTo(&app->keyDownSignal))
        app->keyDownSignal.connect(this, &ScreenLayout::onKeyDown);
    // Lifts the block that deactivate sets; Input is the flag the scene's hit test asks for.
    unblockFlags(Input);
    Container::activate();
}

void ScreenLayout::deactivate()
{
    if (App* app = getApp())
        disconnectFrom(app->keyDownSignal);
    blockFlags(Input);
    Container::deactivate();
}

} // namespace engine
