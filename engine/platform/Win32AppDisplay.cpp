// The application's display: created by the game through createDisplay, drawn and presented in each
// frame, restored on paint, shut down with the game. Until a display is built into this file the
// application runs without one: frames update but draw nothing, and the window stays hidden.

#include "engine/platform/Win32App.h"
#include "engine/platform/os/NativeWindow.h"

namespace engine {

bool Win32App::createDisplay(bool)
{
    if (!m_closeHandlerConnected) {
        closeCommandSignal.connect(this, &Win32App::onCloseCommand);
        m_closeHandlerConnected = true;
    }
    if (m_outputWindow)
        m_outputWindow->setClientSize(m_config.width, m_config.height);
    logEngine("Win32App::createDisplay - no display is available in this build.\n");
    return false;
}

void Win32App::setFullScreen(bool)
{
}

bool Win32App::isFullScreen()
{
    return false;
}

int64_t Win32App::getBlitRate()
{
    return 0;
}

void Win32App::presentFrame()
{
}

void Win32App::restoreDisplay()
{
}

void Win32App::shutdownDisplay()
{
}

void Win32App::releaseDisplay()
{
    m_display = nullptr;
}

} // namespace engine
