#pragma once
// What the machine under the display grants: full screen, a renderer, a working present, and whether the
// renderer SDL offers draws on a graphics processor or on this one. SDL and the X server answer here;
// tests install their own conditions to refuse, ignore or fail, or to call a renderer a software one.

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace os {

class DisplayConditions {
public:
    virtual ~DisplayConditions() = default;

    // Asks the window system to show the window and returns at once, where the video driver lets that be
    // asked without waiting for the answer: an X map request, which a window manager answers in its own time
    // and one that is starting may drop. False where only SDL's own show can ask (it waits for the answer).
    virtual bool requestShow(SDL_Window* window);
    // Whether the window system shows the window now (an X window mapped); true where the driver cannot tell.
    virtual bool isShown(SDL_Window* window);
    // Gives the window system the time to answer.
    virtual void pause(uint32_t milliseconds);
    virtual bool grantsFullScreen() { return true; }
    // Whether a window manager runs that can make a window full screen. Without one (an X server on its own)
    // a request is taken and left: SDL and the check of the window's size would wait for an answer in vain.
    // True where the video driver cannot tell.
    virtual bool hasWindowManager(SDL_Window* window);
    // Whether a window in full screen really is as large as the desktop: an X server without a window
    // manager takes the request and leaves the window at its size.
    virtual bool coversDesktop(SDL_Window* window);
    virtual bool grantsRenderer() { return true; }
    // False where every present of the open path fails, as a broken driver's do.
    virtual bool presentsFrames() { return true; }
    // Whether the renderer SDL would offer for the window draws on the processor, where that is known before
    // one is made (a renderer that is made only to be asked costs the start a GL driver's loading): SDL's
    // software renderer, or a GL renderer on an X server that offers no direct rendering, where GL draws in
    // software. Nothing where only a made renderer can tell. The name says which renderer it is.
    virtual std::optional<bool> offerDrawsOnProcessor(SDL_Window* window, std::string& name);
    // Whether the renderer draws on the processor: SDL's software renderer, or a GL driver that renders
    // on the processor. The name says which renderer and driver it is.
    virtual bool drawsOnProcessor(SDL_Renderer* renderer, std::string& name);
};

DisplayConditions& displayConditions();
// Null puts SDL's own conditions back. The caller keeps ownership.
void setDisplayConditions(DisplayConditions* conditions);

} // namespace os
