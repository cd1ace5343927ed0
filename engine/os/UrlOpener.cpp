/*
 * Passes web addresses to the desktop through one replaceable opener: callers fetch it with
 * urlOpener, and setUrlOpener swaps the pointer behind it.
 */
#include "engine/os/UrlOpener.h"

#include <SDL.h>

#include "engine/core/App.h"
#include "engine/core/CodePage.h"

namespace os {

namespace {

class SdlUrlOpener : public UrlOpener {
public:
    bool openUrl(const std::string& url) override
    {
        // The explicit length 3 keeps the leading NUL in the search set; without it the string
        // would end there and match nothing.
        if (!isWebUrl(url) || url.find_first_of(std::string("\0\r\n", 3)) != std::string::npos)
            return false;
        if (SDL_OpenURL(codePageToUtf8(url).c_str()) == 0)
            return true;
        if (engine::App* app = engine::getApp())
            app->logEngine("UrlOpener::openUrl - %s\n", SDL_GetError());
        return false;
    }
};

SdlUrlOpener g_defaultOpener;
UrlOpener* g_opener = &g_defaultOpener;

} // namespace

bool isWebUrl(const std::string& url)
{
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

UrlOpener& urlOpener()
{
    return *g_opener;
}

void setUrlOpener(UrlOpener* opener)
{
    g_opener = opener ? opener : &g_defaultOpener;
}

} // namespace os
