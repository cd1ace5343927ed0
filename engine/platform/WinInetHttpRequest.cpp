/*
 * Opens one HTTP transfer and offers its response as a stream. getResponseStream opens the request
 * itself when needed, so calling open first is optional. m_urlHandle is set only after the
 * transfer has opened, which means a failed attempt can be repeated.
 */
#include "engine/platform/WinInetHttpRequest.h"

#include <cstdio>

#include "engine/core/App.h"
#include "engine/os/CurlTransfer.h"

namespace engine {

WinInetHttpRequest::WinInetHttpRequest(os::HttpSession* session, std::string url)
    : m_session(session), m_url(std::move(url))
{
}

WinInetHttpRequest::~WinInetHttpRequest() = default;

bool WinInetHttpRequest::open()
{
    if (m_urlHandle)
        return false;
    if (!m_session) {
        logOpenFailure("HTTP is not available");
        return false;
    }
    os::TransferLimits limits;
    limits.totalMilliseconds = getTimeLimit();
    limits.maxBodyBytes = getSizeLimit();
    auto transfer = std::make_shared<os::CurlTransfer>(*m_session, m_url, allowsCache(), limits);
    if (!transfer->open()) {
        logOpenFailure(transfer->errorText().c_str());
        return false;
    }
    m_urlHandle = std::move(transfer);
    return true;
}

InputStream* WinInetHttpRequest::getResponseStream()
{
    open();
    // The result of open is ignored because it is also false for a request already open; the
    // handle tells the two apart. Later calls get the same stream, and a failed open gives null.
    if (!m_urlHandle || m_responseStream)
        return m_responseStream.get();
    m_responseStream = new HttpResponseStream(m_urlHandle);
    return m_responseStream.get();
}

// Runs on the job's thread, so the line is formatted here rather than in the main thread's shared buffer.
void WinInetHttpRequest::logOpenFailure(const char* reason)
{
    // snprintf cuts a line too long for the buffer and still terminates it.
    char line[getTextBufferSize()];
    std::snprintf(line, sizeof line, "Failed to open URL [%s] : %s\n", m_url.c_str(), reason);
    if (App* app = getApp())
        app->logText(line);
}

} // namespace engine
