#pragma once
// Opening a web address in the desktop's browser, without a shell: only http and https addresses are
// passed on (SDL_OpenURL here). Tests install their own opener.

#include <string>

namespace os {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // The address is Windows-1252; false when it was refused or the desktop could not open it.
    virtual bool openUrl(const std::string& url) = 0;
};

// True for an address that starts with "http://" or "https://" (in that case).
bool isWebUrl(const std::string& url);

UrlOpener& urlOpener();
// Null puts the default opener back. The caller keeps ownership.
void setUrlOpener(UrlOpener* opener);

} // namespace os
