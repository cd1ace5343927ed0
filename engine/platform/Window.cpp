/*
 * Creates the application's native window and gives it its icon. registerWindowClass only stores
 * its values in globals, so it has to run before Window::create for the icon to be used; the class
 * name appears only in the failure message.
 */
#include "engine/platform/Window.h"

#include "engine/platform/AppIcon.h"
#include "engine/os/NativeWindow.h"

namespace engine {

namespace {

std::string g_className;
int32_t g_iconId = 0;

} // namespace

bool registerWindowClass(InstanceHandle, const std::string& className, int32_t iconId)
{
    g_className = className;
    g_iconId = iconId;
    return true;
}

Window::Window() = default;

Window::~Window() = default;

bool Window::create(InstanceHandle, const std::string& title, int32_t width, int32_t height)
{
    std::string error;
    m_window = os::NativeWindow::create(title, width, height, error);
    if (!m_window) {
        getApp()->logEngine(
            "Window::create - unable to create the %s window: %s\n", g_className.c_str(), error.c_str());
        return false;
    }
    // These are the requested sizes, recorded only once the window exists.
    m_clientWidth = width;
    m_clientHeight = height;
    int32_t size = 0;
    const std::vector<uint32_t> icon = loadIcon(g_iconId, size);
    // An icon that cannot be loaded does not fail the creation.
    if (!icon.empty())
        m_window->setIcon(icon, size);
    return true;
}

} // namespace engine
