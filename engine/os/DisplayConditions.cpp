#include "engine/os/DisplayConditions.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace os {

namespace {

// A window manager answers a full-screen request in its own time; SDL itself waits a tenth of that.
constexpr Uint32 kFullScreenWaitMs = 500;
constexpr Uint32 kFullScreenPollMs = 10;

constexpr unsigned int kGlRenderer = 0x1F01;

#if defined(SDL_VIDEO_DRIVER_X11)
// The X window under the SDL window and its connection; false where it is no X window.
bool xWindowOf(SDL_Window* window, Display*& display, Window& xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}
#endif

// The size the X server gives the window, which SDL does not report: it reports the size it asked for.
// False where the window is no X window.
bool realWindowSize(SDL_Window* window, int& width, int& height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xWindow = None;
    if (!xWindowOf(window, display, xWindow))
        return false;
    XSync(display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xWindow, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The window that a window manager names on the given window as its own (on the root window and on itself),
// or None. A window manager that has gone may leave its name behind on the root: asking that window is an
// error that is ignored here.
Window supportingWindow(Display* display, Window of, Atom check)
{
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreXError);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success && type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}
#endif

// What GL on the window draws with, as the X server tells without a GL driver loaded: a GL client draws on
// a graphics processor only through the server's direct-rendering extensions; without them it draws in
// software, or has the server draw for it, in software too.
enum class GlOnWindow { NotX, Direct, SoftwareOnly };

GlOnWindow glOnWindow(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xWindow = None;
    if (!xWindowOf(window, display, xWindow))
        return GlOnWindow::NotX;
    for (const char* extension : { "DRI3", "DRI2", "NV-GLX" }) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &error))
            return GlOnWindow::Direct;
    }
    return GlOnWindow::SoftwareOnly;
#else
    (void)window;
    return GlOnWindow::NotX;
#endif
}

bool flagsDrawOnProcessor(Uint32 flags)
{
    return (flags & SDL_RENDERER_SOFTWARE) != 0 || (flags & SDL_RENDERER_ACCELERATED) == 0;
}

// The GL drivers that rasterise on the processor name themselves so.
bool isProcessorGlDriver(const std::string& driver)
{
    for (const char* name : { "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader" }) {
        if (driver.find(name) != std::string::npos)
            return true;
    }
    return false;
}

DisplayConditions g_sdlConditions;
DisplayConditions* g_conditions = &g_sdlConditions;

} // namespace

bool DisplayConditions::requestShow(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xWindow = None;
    if (!xWindowOf(window, display, xWindow))
        return false;
    XMapRaised(display, xWindow);
    XFlush(display);
    return true;
#else
    (void)window;
    return false;
#endif
}

bool DisplayConditions::isShown(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xWindow = None;
    if (!xWindowOf(window, display, xWindow))
        return true;
    XSync(display, False);
    XWindowAttributes attributes;
    // As SDL asks before it maps: mapped, even in a frame not yet mapped itself.
    return XGetWindowAttributes(display, xWindow, &attributes) != 0 && attributes.map_state != IsUnmapped;
#else
    (void)window;
    return true;
#endif
}

void DisplayConditions::pause(uint32_t milliseconds)
{
    SDL_Delay(milliseconds);
}

bool DisplayConditions::hasWindowManager(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xWindow = None;
    if (!xWindowOf(window, display, xWindow))
        return true;
    // A window manager that follows the desktop's conventions names a window of its own on the root, and
    // that window names itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const Window manager = supportingWindow(display, DefaultRootWindow(display), check);
    return manager != None && supportingWindow(display, manager, check) == manager;
#else
    (void)window;
    return true;
#endif
}

bool DisplayConditions::coversDesktop(SDL_Window* window)
{
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop) != 0)
        return true;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        int width = 0, height = 0;
        if (!realWindowSize(window, width, height))
            return true;
        if (width >= desktop.w && height >= desktop.h)
            return true;
        if (SDL_GetTicks() - start >= kFullScreenWaitMs)
            return false;
        SDL_Delay(kFullScreenPollMs);
    }
}

std::optional<bool> DisplayConditions::offerDrawsOnProcessor(SDL_Window* window, std::string& name)
{
    // SDL offers the first renderer in its order that it can make. A renderer its hint names instead draws
    // where GL draws or is SDL's software one, on the processor too where this says so.
    const int count = SDL_GetNumRenderDrivers();
    SDL_RendererInfo info;
    for (int index = 0; index < count; ++index) {
        if (SDL_GetRenderDriverInfo(index, &info) != 0 || !info.name)
            continue;
        name = info.name;
        if (flagsDrawOnProcessor(info.flags))
            return true;
        if (name.rfind("opengl", 0) != 0)
            return std::nullopt;
        switch (glOnWindow(window)) {
        case GlOnWindow::SoftwareOnly:
            name += " (no direct rendering on this X server)";
            return true;
        case GlOnWindow::Direct:
            return std::nullopt;
        case GlOnWindow::NotX:
            break;
        }
        // A video driver without GL refuses to load it at once, and SDL goes on to its next renderer.
        if (SDL_GL_LoadLibrary(nullptr) == 0) {
            SDL_GL_UnloadLibrary();
            return std::nullopt;
        }
    }
    name = "no renderer";
    return std::nullopt;
}

bool DisplayConditions::drawsOnProcessor(SDL_Renderer* renderer, std::string& name)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        name = "unknown renderer";
        return false;
    }
    name = info.name ? info.name : "unnamed renderer";
    if (flagsDrawOnProcessor(info.flags))
        return true;
    // A GL renderer leaves its context current once made.
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* driver = getString ? getString(kGlRenderer) : nullptr;
    if (!driver)
        return false;
    const std::string driverName = reinterpret_cast<const char*>(driver);
    name += " on " + driverName;
    return isProcessorGlDriver(driverName);
}

DisplayConditions& displayConditions()
{
    return *g_conditions;
}

void setDisplayConditions(DisplayConditions* conditions)
{
    g_conditions = conditions ? conditions : &g_sdlConditions;
}

} // namespace os
