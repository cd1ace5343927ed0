#pragma once
// HTTP GET on libcurl, read as a stream: the request goes out on open, which returns once the reply's
// headers are in; the body is then pulled in by the reads. Proxies come from the environment (http_proxy,
// https_proxy, no_proxy), redirects are followed, and a stalled connection times out. Every transfer can be
// aborted from another thread, which is how shut-down ends them. Each transfer has a time and size limit.

#include <cstdint>
#include <memory>
#include <string>

namespace os {

// What every transfer shares: libcurl's global initialisation and the user agent. Opened once per run.
class HttpSession {
public:
    // Null when libcurl cannot be initialised; error then says why.
    static HttpSession* open(const std::string& userAgent, std::string& error);

    const std::string& userAgent() const { return m_userAgent; }

private:
    explicit HttpSession(std::string userAgent) : m_userAgent(std::move(userAgent)) {}

    std::string m_userAgent;
};

// What one transfer may take: its whole time from the request to the end of the reply, and the size of the
// reply's body. Past either the transfer fails.
struct TransferLimits {
    int32_t totalMilliseconds = 20000;
    int64_t maxBodyBytes = 1 << 20;
};

class CurlTransfer {
public:
    CurlTransfer(const HttpSession& session, const std::string& url, bool allowCache,
                 const TransferLimits& limits = TransferLimits());
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Sends the request and waits for the reply's headers. A status outside 2xx is a failure. False with
    // the reason in errorText().
    bool open();
    // Up to count bytes of the body; 0 at its end; -1 on failure (errorCode() and errorText() say why).
    int32_t read(void* buffer, int32_t count);

    // An errno value.
    int32_t errorCode() const { return m_errorCode; }
    const std::string& errorText() const { return m_errorText; }

    struct State;

private:
    bool pump();
    void fail(int32_t code, std::string text);

    std::unique_ptr<State> m_state;
    int32_t m_errorCode = 0;
    std::string m_errorText;
};

// Aborts every transfer that is open now; their reads fail at once.
void abortAllTransfers();

} // namespace os
