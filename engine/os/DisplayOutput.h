#pragma once
// What the display presents through on SDL2. Where the renderer SDL offers draws on a graphics processor:
// that renderer with one ARGB8888 streaming texture (blending off, a logical size so that full screen
// letterboxes). Where it draws on this processor (SDL's software renderer, or a GL driver that rasterises
// on the processor): the window surface, scaled and letterboxed here with the mouse mapped back, which
// costs one copy where a texture costs an upload, a draw and a copy. The window surface is also the
// fallback path. Also the few window calls the display makes (show, minimise, restore).
// Full screen is checked on the X server: a window that nobody (no window manager) made as large as the
// desktop is put back to its windowed size, as is a window that leaves full screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace os {

enum class PresentResult { Ok, Lost, Failed };

// The ways a frame reaches the window: a renderer's texture (SDL's choice of renderer, or its software
// one), or the window surface.
enum class PresentPath { Renderer, SoftwareRenderer, WindowSurface };

const char* presentPathName(PresentPath path);

// Where a picture of width x height shows in a window of the given size: scaled to fit, centred.
struct Letterbox {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float scale = 1.0f;
};
Letterbox letterbox(int32_t width, int32_t height, int32_t windowWidth, int32_t windowHeight);

class DisplayOutput {
public:
    explicit DisplayOutput(SDL_Window* window);
    DisplayOutput(const DisplayOutput&) = delete;
    DisplayOutput& operator=(const DisplayOutput&) = delete;
    ~DisplayOutput();

    // The present path for frames of width x height: SDL's renderer where it draws on a graphics processor,
    // the window surface where it draws on this one (asked once, the first time: before any renderer is
    // made where the display conditions can tell, else of the renderer SDL makes, which is dropped only
    // where it draws on this processor). False, with the reason, when SDL cannot make a renderer at all.
    bool createRenderer(int32_t width, int32_t height, std::string& error);
    // Opens that path whatever the renderer draws on (benchmarks compare them).
    bool openPath(PresentPath path, int32_t width, int32_t height, std::string& error);
    void destroyRenderer();
    PresentPath path() const { return m_path; }
    // The renderer SDL offered, with what it draws on where that is known; empty until createRenderer asked.
    const std::string& offeredRenderer() const { return m_offeredRenderer; }
    // True once SDL reported that the renderer's device was reset; cleared by createRenderer.
    bool isLost() const { return m_lost; }

    // False, with the reason and the window back at its windowed size, when full screen was not had.
    bool setFullScreen(bool on, std::string& error);

    // Copies the pixels' RGB to the screen through the open path, whatever their alpha.
    PresentResult present(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                          std::string& error);
    // The same through the window surface (no renderer must exist).
    PresentResult presentWindowSurface(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                       std::string& error);

    // Whether the window has a surface to present through (asked with no renderer on the window).
    bool hasWindowSurface(std::string& error);

    bool isVisible() const;
    // Shows the window, waiting a few seconds at most for the window system's answer, and less where an end
    // is asked for meanwhile (SIGTERM, SIGINT). False, with the reason, while the window is not shown: SDL
    // marks it shown when the answer comes.
    bool show(std::string& error);
    bool isMinimized() const;
    void minimize();
    void restore();

    // What SDL's device-reset event does; tests call it to lose the device.
    void markLost() { m_lost = true; }
    // Mouse events in window pixels become points of the picture where the window surface shows it scaled.
    void mapMouse(SDL_Event& event) const;

private:
    PresentResult presentRendered(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                  std::string& error);
    bool openTexture(int32_t width, int32_t height, std::string& error);
    void leaveFullScreen();

    SDL_Window* m_window;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    PresentPath m_path = PresentPath::Renderer;
    bool m_pathOpen = false;
    std::optional<bool> m_offeredDrawsOnProcessor;
    std::string m_offeredRenderer;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    bool m_lost = false;
};

// For tests and tools: starts SDL video once and makes a hidden window of the given client size, or gives
// null with the reason.
SDL_Window* createPlainWindow(int32_t width, int32_t height, std::string& error);
void destroyPlainWindow(SDL_Window* window);
// What the window shows now, as 0x00RRGGBB, read back from the renderer or the window surface.
bool readWindowPixels(SDL_Window* window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

} // namespace os
