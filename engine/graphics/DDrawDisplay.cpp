/*
 * Keeps a back buffer in main memory that drawing code locks and writes, and passes it to the
 * output layer when a frame is presented. The buffer exists only after a size is set, which also
 * sets up the window or full screen. Tearing the set-up down keeps both the pixels and the wanted
 * mode, so minimising, restoring or losing the renderer can be followed by the same mode again.
 * Full screen falls back to the window, and the renderer to the window surface; that second change
 * lasts for the life of the object.
 */
#include "engine/graphics/DDrawDisplay.h"

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/os/DisplayOutput.h"

namespace engine {

DDrawDisplay::DDrawDisplay(App* app, SDL_Window* window) : m_app(app), m_output(new os::DisplayOutput(window))
{
    m_app->minimizeCommandSignal.connect(this, &DDrawDisplay::minimise);
    m_app->maximizeCommandSignal.connect(this, &DDrawDisplay::onMaximise);
    m_app->restoreCommandSignal.connect(this, &DDrawDisplay::onRestore);
}

DDrawDisplay::~DDrawDisplay()
{
    if (m_setUp)
        releaseSurfaces();
}

std::string DDrawDisplay::errorText() const
{
    return m_errorText.empty() ? "DirectX error (text not available)" : m_errorText;
}

// Returns a view into the back buffer whose row step is the full surface width. On a 640-wide
// surface, a rectangle at left 10, top 2 starts at pixel 2 * 640 + 10 = 1290. A view must not be
// used after a change of size, which reassigns the buffer.
LockInfo DDrawDisplay::lockRect(const Rect& rect)
{
    unlock();
    Rect r;
    r.setIntersection(rect, Rect(0, 0, m_width, m_height));
    if (m_backBuffer.empty() || r.isEmpty()) {
        // Only a missing buffer is logged; a rectangle wholly outside the surface simply yields an
        // empty lock.
        if (m_backBuffer.empty())
            m_app->log("DDSurface::Lock - lock failed %s.\n", "no back surface");
        return m_lock = LockInfo();
    }
    m_lock = LockInfo{r.width(), r.height(), m_width, m_backBuffer.data() + size_t(r.top) * m_width + r.left};
    return m_lock;
}

LockInfo DDrawDisplay::lock()
{
    return lockRect(Rect(0, 0, m_width, m_height));
}

void DDrawDisplay::unlock()
{
    m_lock = LockInfo();
}

bool DDrawDisplay::isReady() const
{
    return m_setUp && !m_output->isLost();
}

bool DDrawDisplay::createRenderer()
{
    std::string error;
    if (!m_output->createRenderer(m_width, m_height, error)) {
        m_errorText = error;
        return false;
    }
    // The renderer is created again after each loss or mode change, so the path is logged just the
    // first time.
    if (!m_pathLogged) {
        m_app->log("DDrawDisplay - %s offered; presenting through %s.\n", m_output->offeredRenderer().c_str(),
            os::presentPathName(m_output->path()));
        m_pathLogged = true;
    }
    return true;
}

void DDrawDisplay::setSize(int32_t width, int32_t height)
{
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    if (width != m_width || height != m_height) {
        // The old set-up must go before the size changes, or setMode below would find it in place
        // and return early.
        if (m_setUp)
            releaseSurfaces();
        m_width = width;
        m_height = height;
        // Every pixel starts as opaque black.
        m_backBuffer.assign(size_t(width) * size_t(height), 0xFF000000u);
    }
    setMode(m_fullScreen);
}

void DDrawDisplay::setFullScreen(bool fullScreen)
{
    if (!fullScreen)
        m_fullScreenRefused = false;
    // Without a set-up, before the first size or while minimised, the wish is only stored; setSize
    // or onRestore carries it out.
    if (m_setUp)
        setMode(fullScreen);
    else
        m_fullScreen = fullScreen;
}

// Brings the display to the wanted mode, or just makes sure the window is shown if that mode is
// already set up. It throws only when the window fails as well.
void DDrawDisplay::setMode(bool fullScreen)
{
    // Must run while m_fullScreen still holds the old mode, since releaseSurfaces uses it to
    // decide whether to leave full screen.
    if (m_setUp && fullScreen != m_fullScreen)
        releaseSurfaces();
    std::string error;
    if (!m_output->isVisible() && !m_output->show(error))
        m_app->log("DDrawDisplay::setMode - the window is not shown: %s.\n", error.c_str());
    if (m_setUp)
        return;
    if (fullScreen) {
        m_fullScreenRefused = !setupFullScreen();
        if (!m_fullScreenRefused)
            return;
    }
    if (setupWindow())
        return;
    throw Exception(m_errorText);
}

bool DDrawDisplay::setupFullScreen()
{
    std::string error;
    if (m_gdiMode) {
        m_errorText = "setupFullScreen : the window surface is shown in a window only";
        return false;
    }
    if (!m_output->setFullScreen(true, error)) {
        m_errorText = "setupFullScreen : " + error;
        m_app->log("DDrawDisplay::setupFullScreen - %s\n", error.c_str());
        return false;
    }
    if (!createRenderer()) {
        // Full screen is left again here, so the window attempt that follows starts from a plain
        // window.
        m_output->setFullScreen(false, error);
        m_errorText = "setupFullScreen : " + m_errorText;
        return false;
    }
    m_fullScreen = true;
    m_setUp = true;
    return true;
}

bool DDrawDisplay::setupWindow()
{
    std::string error;
    m_output->setFullScreen(false, error);
    // A renderer that fails in the window switches to the window surface, and the check below then
    // runs in the same call.
    if (!m_gdiMode && !createRenderer()) {
        m_app->log("Incompatible primary surface.  Forcing GDI blt.\n");
        m_gdiMode = true;
    }
    if (m_gdiMode && !m_output->hasWindowSurface(error)) {
        m_errorText = "setupWindow : " + error;
        return false;
    }
    m_fullScreen = false;
    m_setUp = true;
    return true;
}

// Leaves m_fullScreen as it was, because the callers that set up again read the mode from it.
void DDrawDisplay::releaseSurfaces()
{
    m_output->destroyRenderer();
    if (m_fullScreen) {
        std::string error;
        m_output->setFullScreen(false, error);
    }
    m_setUp = false;
}

void DDrawDisplay::present()
{
    unlock();
    if (!m_setUp || m_backBuffer.empty())
        return;
    std::string error;
    if (m_gdiMode) {
        if (m_output->presentWindowSurface(m_backBuffer.data(), m_width, m_width, m_height, error) !=
            os::PresentResult::Ok)
            m_app->log("DDrawDisplay::present - BltFast failed %s.\n", error.c_str());
        return;
    }
    switch (m_output->present(m_backBuffer.data(), m_width, m_width, m_height, error)) {
    case os::PresentResult::Ok:
        return;
    // A lost renderer is rebuilt at once. This frame is not shown, but the next one can be; if
    // rebuilding fails, the fallback below takes over.
    case os::PresentResult::Lost:
        m_app->log("DDrawDisplay::present - BltFast failed %s.\n", error.c_str());
        if (createRenderer())
            return;
        break;
    case os::PresentResult::Failed:
        break;
    }
    // SDL does not allow a renderer and the window surface on the same window, so the renderer
    // goes first. The next call presents through the window surface.
    m_output->destroyRenderer();
    m_gdiMode = true;
    m_app->log("DDraw blt failed.  Forcing GDI blt.\n( %s )\n", error.c_str());
}

// The window-message handlers report a failed set-up in the log: nothing unwinds into the message loop.
void DDrawDisplay::setModeFromHandler(bool fullScreen, const char* handler)
{
    try {
        setMode(fullScreen);
    } catch (const Exception& e) {
        m_app->log("DDrawDisplay::%s - %s\n", handler, e.what());
    }
}

void DDrawDisplay::restore()
{
    if (!m_setUp)
        return;
    if (!m_output->isLost())
        return;
    releaseSurfaces();
    setModeFromHandler(m_fullScreen, "restore");
}

// With the set-up released, present does nothing until a handler sets the mode up again.
void DDrawDisplay::minimise()
{
    if (m_setUp)
        releaseSurfaces();
    // The window manager may already have minimised the window.
    if (!m_output->isMinimized())
        m_output->minimize();
}

void DDrawDisplay::onMaximise()
{
    if (m_output->isMinimized())
        m_output->restore();
    // Maximising is a request for full screen, not for a larger window.
    setModeFromHandler(true, "onMaximise");
}

void DDrawDisplay::onRestore()
{
    if (m_output->isMinimized())
        m_output->restore();
    setModeFromHandler(m_fullScreen, "onRestore");
}

// A second call, or the destructor afterwards, finds nothing set up and does nothing.
void DDrawDisplay::shutdown()
{
    if (m_setUp)
        releaseSurfaces();
}

} // namespace engine
