#include "engine/os/DialogService.h"

#include <SDL.h>

#include <cstdio>

#include "engine/core/App.h"
#include "engine/os/CodePage.h"
#include "engine/os/Video.h"

namespace os {

namespace {

class SdlDialogService : public DialogService {
public:
    void showMessage(const std::string& title, const std::string& text, bool isError) override
    {
        if (engine::App* app = engine::getApp())
            app->logEngine("%s: %s\n", title.c_str(), text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        if (hasVisibleDisplay()) {
            const Uint32 flags = isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
            SDL_ShowSimpleMessageBox(
                flags, codePageToUtf8(title).c_str(), codePageToUtf8(text).c_str(), nullptr);
        }
    }
};

SdlDialogService g_defaultService;
DialogService* g_service = &g_defaultService;

} // namespace

DialogService& dialogService()
{
    return *g_service;
}

void setDialogService(DialogService* service)
{
    g_service = service ? service : &g_defaultService;
}

} // namespace os
