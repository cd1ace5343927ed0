#pragma once
// The HTTP request of App::createHttpRequest; it runs on libcurl here (user agent, proxies, redirects and
// timeouts as the application's session sets them, and the request's own time and size limits). A status
// outside 2xx fails the open.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponseStream.h"

namespace os {
class CurlTransfer;
class HttpSession;
} // namespace os

namespace engine {

class WinInetHttpRequest : public HttpRequest {
public:
    // The session is the application's and outlives every request; null when it failed to open.
    WinInetHttpRequest(os::HttpSession* session, std::string url);
    ~WinInetHttpRequest() override;

    bool open() override;
    InputStream* getResponseStream() override;

private:
    void logOpenFailure(const char* reason);

    os::HttpSession* m_session;
    std::string m_url;
    std::shared_ptr<os::CurlTransfer> m_urlHandle;
    Ref<HttpResponseStream> m_responseStream;
};

// The application's HTTP session, opened on the first call and kept for the rest of the run; null when HTTP
// is not available (logged once).
os::HttpSession* httpSession();

} // namespace engine
