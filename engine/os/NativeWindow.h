#pragma once
// One desktop window: an SDL2 window, either made here (hidden until the display shows it) or lent by a
// host program, which keeps it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace os {

class NativeWindow {
public:
    // A hidden window whose client area is width x height; the title is Windows-1252 text. Null, with the
    // reason in error, when SDL cannot make one.
    static std::unique_ptr<NativeWindow> create(
        const std::string& title, int32_t width, int32_t height, std::string& error);
    // Wraps a host's SDL window; the host keeps it and destroys it.
    static std::unique_ptr<NativeWindow> adopt(SDL_Window* window);

    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow();

    void show();
    bool isVisible() const;
    bool isMinimized() const;
    // Pixels as 0xAARRGGBB, size x size.
    void setIcon(const std::vector<uint32_t>& pixels, int32_t size);
    // Resizes the client area, keeping the top-left corner where it is.
    void setClientSize(int32_t width, int32_t height);
    int32_t clientWidth() const;
    int32_t clientHeight() const;
    void setMouseCapture(bool capture);
    // What was last asked of the capture: drivers without it refuse the grab but the wish is kept.
    bool isMouseCaptureWanted() const { return m_captureWanted; }

    SDL_Window* sdlWindow() const { return m_window; }
    uint32_t id() const;

private:
    NativeWindow(SDL_Window* window, bool owned) : m_window(window), m_owned(owned) {}

    SDL_Window* m_window;
    bool m_owned;
    bool m_captureWanted = false;
};

} // namespace os
