// The application's display: created by the game through createDisplay on the application's window,
// drawn and presented in each frame, restored on paint, shut down with the game.

#include "engine/core/Exception.h"
#include "engine/graphics/Blitters.h"
#include "engine/graphics/DDrawDisplay.h"
#include "engine/graphics/RenderContext.h"
#include "engine/platform/Win32App.h"
#include "engine/os/NativeWindow.h"

namespace engine {

// Builds a display on the output window and keeps it in m_display with one reference, which
// releaseDisplay gives back. presentFrame, restoreDisplay and shutdownDisplay do their display
// work only while m_display is set, so a failed creation leaves an application that runs without a
// picture.
bool Win32App::createDisplay(bool fullScreen)
{
    if (!m_closeHandlerConnected) {
        closeCommandSignal.connect(this, &Win32App::onCloseCommand);
        m_closeHandlerConnected = true;
    }
    if (!m_outputWindow) {
        logEngine("Win32App::createDisplay - there is no window to show the display in.\n");
        return false;
    }
    if (fullScreen && m_embedded) {
        logEngine("Win32App::createDisplay - a display in a host's window is never full screen.\n");
        fullScreen = false;
    }
    m_outputWindow->setClientSize(m_config.width, m_config.height);
    // The old display gives up its reference before its successor is built on the same window, so
    // a failure below leaves no display at all.
    releaseDisplay();
    m_display = new DDrawDisplay(this, m_outputWindow->sdlWindow());
    m_display->addRef();
    // Either call may throw; the catch releases the half-prepared display so that m_display never
    // keeps one whose set-up failed.
    try {
        m_display->setFullScreen(fullScreen);
        m_display->setSize(m_config.width, m_config.height);
    } catch (const Exception& e) {
        logEngine("Win32App::createDisplay - %s\n", e.what());
        releaseDisplay();
        return false;
    }
    return true;
}

void Win32App::setFullScreen(bool fullScreen)
{
    if (!m_display)
        return;
    if (fullScreen && m_embedded) {
        logEngine("Win32App::setFullScreen - a display in a host's window is never full screen.\n");
        return;
    }
    // A refused switch is only logged and the display is kept; callers learn the outcome from
    // isFullScreen.
    try {
        m_display->setFullScreen(fullScreen);
    } catch (const Exception& e) {
        logEngine("Win32App::setFullScreen - %s\n", e.what());
    }
}

bool Win32App::isFullScreen()
{
    return m_display && m_display->isFullScreen();
}

bool Win32App::isFullScreenRefused()
{
    return m_display && m_display->isFullScreenRefused();
}

int64_t Win32App::getBlitRate()
{
    return pixelsPerSecond();
}

void Win32App::presentFrame()
{
    resetFrameBlitStats();
    if (!m_display)
        return;
    if (m_display->isReady()) {
        Ref<RenderContext> graphics(createGraphics(m_display));
        if (graphics)
            renderSignal.fire(*graphics);
    }
    // Presenting happens even when the display was not ready and nothing was drawn.
    m_display->present();
}

void Win32App::restoreDisplay()
{
    if (m_display)
        m_display->restore();
}

void Win32App::shutdownDisplay()
{
    if (m_display)
        m_display->shutdown();
}

void Win32App::releaseDisplay()
{
    // The member is cleared before the release, so a second call finds null and does nothing.
    if (DDrawDisplay* display = std::exchange(m_display, nullptr))
        display->release();
}

} // namespace engine
