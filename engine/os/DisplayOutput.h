#pragma once
// What the display presents through on SDL2: a renderer with one ARGB8888 streaming texture (blending
// off, a logical size so that full screen letterboxes), desktop full screen, and the window surface as the
// fallback path. Also the few window calls the display makes (show, minimise, restore).
// Full screen is checked on the X server: a window that nobody (no window manager) made as large as the
// desktop is put back to its windowed size, as is a window that leaves full screen.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace os {

enum class PresentResult { Ok, Lost, Failed };

class DisplayOutput {
public:
    explicit DisplayOutput(SDL_Window* window);
    DisplayOutput(const DisplayOutput&) = delete;
    DisplayOutput& operator=(const DisplayOutput&) = delete;
    ~DisplayOutput();

    // A renderer and a width x height texture; false, with the reason, when SDL cannot make them.
    bool createRenderer(int32_t width, int32_t height, std::string& error);
    void destroyRenderer();
    // True once SDL reported that the renderer's device was reset; cleared by createRenderer.
    bool isLost() const { return m_lost; }

    // False, with the reason and the window back at its windowed size, when full screen was not had.
    bool setFullScreen(bool on, std::string& error);

    // Copies the pixels' RGB to the screen, whatever their alpha.
    PresentResult presentTexture(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                 std::string& error);
    // The same through the window surface (no renderer must exist).
    PresentResult presentWindowSurface(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                       std::string& error);

    // Whether the window has a surface to present through (asked with no renderer on the window).
    bool hasWindowSurface(std::string& error);

    bool isVisible() const;
    void show();
    bool isMinimized() const;
    void minimize();
    void restore();

    // Test seams: make every later request for full screen, or for a renderer, fail; or let SDL take the
    // full-screen request while the window keeps its size, as an X server without a window manager does; or
    // make every texture present fail as a broken driver does.
    static void setFullScreenRefused(bool refused);
    static void setRendererRefused(bool refused);
    static void setFullScreenIgnored(bool ignored);
    static void setTexturePresentFailing(bool failing);
    // What SDL's device-reset event does; tests call it to lose the device.
    void markLost() { m_lost = true; }

private:
    bool coversDesktop() const;
    void leaveFullScreen();

    SDL_Window* m_window;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_lost = false;
};

// For tests and tools: starts SDL video once and makes a hidden window of the given client size, or gives
// null with the reason.
SDL_Window* createPlainWindow(int32_t width, int32_t height, std::string& error);
void destroyPlainWindow(SDL_Window* window);
// What the window shows now, as 0x00RRGGBB, read back from the renderer or the window surface.
bool readWindowPixels(SDL_Window* window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

} // namespace os
