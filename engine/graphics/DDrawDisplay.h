#pragma once
// The display: the 32-bit back surface every frame is drawn into, presented once per frame to the window
// or the full screen. Runs on SDL2 here: a persistent CPU back buffer shown through an SDL renderer
// (ARGB8888 streaming texture, blending off, desktop full screen letterboxed to the display size) where
// that renderer draws on a graphics processor, through the window surface where it draws on this one,
// and through the window surface as the fallback path once a renderer fails.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/graphics/Surface.h"

struct SDL_Window;

namespace os {
class DisplayOutput;
}

namespace engine {

class App;

class DDSurface : public Surface {
public:
    virtual void present() = 0;
};

class DDrawDisplay : public DDSurface, public SignalReceiver {
public:
    // Connects the minimise, maximise and restore handlers to the application's system-command signals.
    DDrawDisplay(App* app, SDL_Window* window);
    ~DDrawDisplay() override;

    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }

    // A lock releases any lock still held. The rectangle is cut to the surface.
    LockInfo lockRect(const Rect& rect) override;
    LockInfo lock() override;
    void unlock() override;
    void present() override;
    std::string errorText() const;

    // Stores the size and sets the current mode up; throws engine::Exception when not even a window works.
    void setSize(int32_t width, int32_t height);
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return m_fullScreen; }
    // True while the last request for full screen was not granted and the display went on in the window;
    // a request for the window ends it.
    bool isFullScreenRefused() const { return m_fullScreenRefused; }
    bool isReady() const;
    bool isGdiMode() const { return m_gdiMode; }
    // Repaint: sets the mode up again when the renderer was lost.
    void restore();
    void minimise();
    void onMaximise();
    void onRestore();
    void shutdown();

    os::DisplayOutput& output() { return *m_output; }

private:
    bool setupWindow();
    bool setupFullScreen();
    void setMode(bool fullScreen);
    void setModeFromHandler(bool fullScreen, const char* handler);
    // Tears the presenting set-up down (Object::release is the reference count).
    void releaseSurfaces();
    bool createRenderer();

    App* m_app;
    std::unique_ptr<os::DisplayOutput> m_output;
    bool m_setUp = false;
    bool m_fullScreen = false;
    bool m_fullScreenRefused = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_gdiMode = false;
    bool m_pathLogged = false;
    std::string m_errorText;
    std::vector<uint32_t> m_backBuffer;
};

} // namespace engine
