/*
 * Shows messages and two-button questions in SDL boxes, and falls back to the log when no box can
 * be shown. Callers reach the current service through dialogService(); the default one passes both
 * kinds of question to askTwo(), whose fallback is the base class's logged refusal. Text is
 * converted to UTF-8 for SDL alone and logged as it came.
 */
#include "engine/os/DialogService.h"

#include <SDL.h>

#include <cstdio>

#include "engine/core/App.h"
#include "engine/core/CodePage.h"
#include "engine/os/Video.h"

namespace os {

namespace {

class SdlDialogService : public DialogService {
public:
    void showMessage(const std::string& title, const std::string& text, bool isError) override
    {
        // There may be no App to log through; the message then goes to standard error.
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
        // The qualified name calls the base version directly; a plain askOkCancel() would be
        // dispatched back to this override and recurse.
        return askTwo(title, text, "OK", "Cancel", [&] { return DialogService::askOkCancel(title, text); });
    }

    bool askYesNo(const std::string& title, const std::string& text) override
    {
        return askTwo(title, text, "Yes", "No", [&] { return DialogService::askYesNo(title, text); });
    }

private:
    // The first button answers true (Enter), the second false (Escape); without a box to show, the
    // fallback answers.
    template <typename Fallback>
    static bool askTwo(const std::string& title, const std::string& text, const char* yes, const char* no,
        Fallback fallback)
    {
        if (!hasVisibleDisplay())
            return fallback();
        const SDL_MessageBoxButtonData buttons[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes },
            { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no },
        };
        // The box holds bare pointers into these strings, so they need names that live until
        // SDL_ShowMessageBox() returns.
        const std::string utf8Title = codePageToUtf8(title);
        const std::string utf8Text = codePageToUtf8(text);
        const SDL_MessageBoxData box { SDL_MESSAGEBOX_WARNING, nullptr, utf8Title.c_str(), utf8Text.c_str(), 2,
            buttons, nullptr };
        int chosen = 0;
        // A box that SDL fails to show is treated like a missing display: the question is logged
        // and answered with false.
        if (SDL_ShowMessageBox(&box, &chosen) != 0)
            return fallback();
        // Only the first button's id counts as consent, so any other value, such as one for a box
        // closed without a button, means no.
        return chosen == 1;
    }
};

SdlDialogService g_defaultService;
DialogService* g_service = &g_defaultService;

void logUnanswered(const std::string& title, const std::string& text, const char* answer)
{
    if (engine::App* app = engine::getApp())
        app->logEngine("%s: %s (no one to answer: %s)\n", title.c_str(), text.c_str(), answer);
    else
        std::fprintf(stderr, "%s: %s (no one to answer: %s)\n", title.c_str(), text.c_str(), answer);
}

} // namespace

// The default for services that override only showMessage(): it refuses, so nothing goes ahead
// without a person's consent.
bool DialogService::askOkCancel(const std::string& title, const std::string& text)
{
    logUnanswered(title, text, "Cancel");
    return false;
}

bool DialogService::askYesNo(const std::string& title, const std::string& text)
{
    logUnanswered(title, text, "No");
    return false;
}

DialogService& dialogService()
{
    return *g_service;
}

// Only the pointer is kept, so a service must outlive its time here; put the default back before
// destroying it.
void setDialogService(DialogService* service)
{
    g_service = service ? service : &g_defaultService;
}

} // namespace os
