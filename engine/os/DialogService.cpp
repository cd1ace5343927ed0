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

    bool askOkCancel(const std::string& title, const std::string& text) override
    {
        if (!hasVisibleDisplay())
            return DialogService::askOkCancel(title, text);
        const SDL_MessageBoxButtonData buttons[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK" },
            { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel" },
        };
        const std::string utf8Title = codePageToUtf8(title);
        const std::string utf8Text = codePageToUtf8(text);
        const SDL_MessageBoxData box { SDL_MESSAGEBOX_WARNING, nullptr, utf8Title.c_str(), utf8Text.c_str(), 2,
            buttons, nullptr };
        int chosen = 0;
        if (SDL_ShowMessageBox(&box, &chosen) != 0)
            return DialogService::askOkCancel(title, text);
        return chosen == 1;
    }
};

SdlDialogService g_defaultService;
DialogService* g_service = &g_defaultService;

} // namespace

bool DialogService::askOkCancel(const std::string& title, const std::string& text)
{
    if (engine::App* app = engine::getApp())
        app->logEngine("%s: %s (no one to answer: Cancel)\n", title.c_str(), text.c_str());
    else
        std::fprintf(stderr, "%s: %s (no one to answer: Cancel)\n", title.c_str(), text.c_str());
    return false;
}

DialogService& dialogService()
{
    return *g_service;
}

void setDialogService(DialogService* service)
{
    g_service = service ? service : &g_defaultService;
}

} // namespace os
