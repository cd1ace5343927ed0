/*
 * Performs an HTTP GET on libcurl and hands the body out piece by piece. open() attaches the easy
 * handle to the transfer's own multi handle and pumps until the final headers are in; read() then
 * pumps only while no body bytes are waiting. During a pump libcurl calls onHeader and onBody,
 * which fill the shared State. A global set of States, guarded by a mutex, lets
 * abortAllTransfers() reach transfers from another thread. open() must come before read(), since
 * only it attaches the handle.
 */
#include "engine/os/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

namespace os {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// A reply that delivers less than a byte a second for this long has stalled.
constexpr long kLowSpeedTimeSeconds = 30;
constexpr int kPollMilliseconds = 100;
// The body waits in memory between reads; past this much, libcurl is paused until the reader catches up.
constexpr size_t kBufferHigh = 256 * 1024;
constexpr size_t kBufferLow = 64 * 1024;

std::mutex g_transfersMutex;
std::set<CurlTransfer::State*> g_transfers;

// Used only when libcurl has no system errno to give. Codes not listed become EIO, such as the one
// for an eleventh redirect when ten are allowed.
int32_t errnoFor(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return ECONNREFUSED;
    case CURLE_OPERATION_TIMEDOUT:
        return ETIMEDOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return EHOSTUNREACH;
    case CURLE_OUT_OF_MEMORY:
        return ENOMEM;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return EINVAL;
    default:
        return EIO;
    }
}

} // namespace

// Stays at one heap address until the destructor, because libcurl and g_transfers hold raw
// pointers to it and to its errorBuffer. The abort flag is atomic since another thread sets it.
struct CurlTransfer::State {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::atomic<bool> aborted{false};

    std::string body;
    size_t bodyOffset = 0;
    int64_t received = 0;
    int64_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool paused = false;
    bool locationSeen = false;
    bool headersFinal = false;
    bool added = false;
    bool done = false;
    CURLcode result = CURLE_OK;

    // Bytes received but not yet read. bodyOffset must never pass body.size(), or the unsigned
    // subtraction would wrap.
    size_t available() const { return body.size() - bodyOffset; }
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<CurlTransfer::State*>(user);
    const size_t bytes = size * count;
    // Comes before any counting: libcurl keeps a chunk refused with a pause and delivers it again
    // later, so counting it here would count it twice. The mark is tested before the chunk is
    // added, so the buffer can exceed 256 KiB by part of one chunk.
    if (state->available() >= kBufferHigh) {
        state->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Drops the part already read, but only once it reaches 64 KiB, so that small reads do not
    // each shift the whole buffer. The offset goes back to 0 with it.
    if (state->bodyOffset >= kBufferLow) {
        state->body.erase(0, state->bodyOffset);
        state->bodyOffset = 0;
    }
    state->received += int64_t(bytes);
    if (state->received > state->maxBodyBytes) {
        // Returning 0 for a chunk with bytes in it makes libcurl end the transfer with a write
        // error; the flag lets read() tell this from other failures. With a limit of 1048576,
        // exactly that many bytes pass and one more fails.
        state->tooLarge = true;
        return 0;
    }
    state->body.append(data, bytes);
    state->headersFinal = true;
    return bytes;
}

// Lowers only text, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i])
            return false;
    }
    return true;
}

// Every header block ends with a blank line; the final one is the first that is neither informational
// (1xx) nor a redirect that is about to be followed.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<CurlTransfer::State*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (startsWithNoCase(line, "http/")) {
        // A status line starts a new header block, so a Location from the previous reply must not
        // count for this one.
        state->locationSeen = false;
    } else if (startsWithNoCase(line, "location:")) {
        state->locationSeen = true;
    } else if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
        // A 3xx without a Location is not followed, so its headers are final: a 304 ends the wait
        // in open(), which then fails on the status. A 302 with a Location keeps open() waiting
        // for the next reply.
        const bool redirect = status >= 300 && status < 400 && state->locationSeen;
        if (status >= 200 && !redirect)
            state->headersFinal = true;
    }
    return bytes;
}

} // namespace

HttpSession* HttpSession::open(const std::string& userAgent, std::string& error)
{
    static std::once_flag once;
    static CURLcode initResult = CURLE_OK;
    // Runs once per process; the stored result makes later calls report the same failure without
    // another attempt.
    std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK) {
        error = curl_easy_strerror(initResult);
        return nullptr;
    }
    return new HttpSession(userAgent);
}

CurlTransfer::CurlTransfer(const HttpSession& session, const std::string& url, bool allowCache,
                           const TransferLimits& limits)
    : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.maxBodyBytes = limits.maxBodyBytes;
    state.easy = curl_easy_init();
    state.multi = curl_multi_init();
    // A failed allocation leaves the State unregistered; open() reports it as ENOMEM, and the
    // destructor copes with the null handles.
    if (!state.easy || !state.multi)
        return;
    curl_easy_setopt(state.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(state.easy, CURLOPT_USERAGENT, session.userAgent().c_str());
    curl_easy_setopt(state.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(state.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(state.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(state.easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(state.easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(state.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(state.easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    curl_easy_setopt(state.easy, CURLOPT_TIMEOUT_MS, long(limits.totalMilliseconds));
    curl_easy_setopt(state.easy, CURLOPT_NOSIGNAL, 1L);
    // Keeps a proxy's reply to CONNECT away from onHeader, where its 200 would be taken for the
    // final headers before the server had answered.
    curl_easy_setopt(state.easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(state.easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    curl_easy_setopt(state.easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(state.easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(state.easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(state.easy, CURLOPT_HEADERDATA, &state);
    if (!allowCache) {
        state.headers = curl_slist_append(state.headers, "Cache-Control: no-cache");
        state.headers = curl_slist_append(state.headers, "Pragma: no-cache");
        curl_easy_setopt(state.easy, CURLOPT_HTTPHEADER, state.headers);
    }
    // Registered last, so another thread finds only a fully configured transfer.
    std::lock_guard<std::mutex> lock(g_transfersMutex);
    g_transfers.insert(&state);
}

CurlTransfer::~CurlTransfer()
{
    State& state = *m_state;
    {
        // Must come before the handles are freed: abortAllTransfers() uses the multi handle under
        // this same lock, so after the erase it can no longer reach it.
        std::lock_guard<std::mutex> lock(g_transfersMutex);
        g_transfers.erase(&state);
    }
    // libcurl wants the easy handle detached before either handle is cleaned up. The header list
    // goes last because the easy handle refers to it without a copy.
    if (state.added)
        curl_multi_remove_handle(state.multi, state.easy);
    if (state.multi)
        curl_multi_cleanup(state.multi);
    if (state.easy)
        curl_easy_cleanup(state.easy);
    curl_slist_free_all(state.headers);
}

void CurlTransfer::fail(int32_t code, std::string text)
{
    m_errorCode = code;
    m_errorText = std::move(text);
}

// One round of the transfer; waits a little when nothing new came in. False once it cannot go on.
bool CurlTransfer::pump()
{
    State& state = *m_state;
    if (state.aborted.load()) {
        fail(ECANCELED, "Transfer aborted");
        return false;
    }
    const size_t before = state.available();
    const bool headersBefore = state.headersFinal;
    int running = 0;
    const CURLMcode performed = curl_multi_perform(state.multi, &running);
    if (performed != CURLM_OK) {
        fail(EIO, curl_multi_strerror(performed));
        return false;
    }
    int queued = 0;
    // The multi handle carries a single easy handle, so a DONE message can only be about this
    // transfer.
    while (CURLMsg* message = curl_multi_info_read(state.multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            state.done = true;
            state.result = message->data.result;
        }
    }
    // Sleeps only if this round brought no body bytes, no final headers and no end; otherwise the
    // caller gets the news at once. The poll lasts 100 ms at most, and curl_multi_wakeup() cuts it
    // short.
    if (!state.done && state.available() == before && state.headersFinal == headersBefore)
        curl_multi_poll(state.multi, nullptr, 0, kPollMilliseconds, nullptr);
    return true;
}

bool CurlTransfer::open()
{
    State& state = *m_state;
    if (!state.easy || !state.multi) {
        fail(ENOMEM, "Could not create a transfer");
        return false;
    }
    if (curl_multi_add_handle(state.multi, state.easy) != CURLM_OK) {
        fail(EIO, "Could not start the transfer");
        return false;
    }
    state.added = true;
    // libcurl's connect and low-speed timeouts, and abort(), end this wait.
    while (!state.headersFinal && !state.done) {
        if (!pump())
            return false;
    }
    // An error after the final headers is not reported here: with a 2xx status open() succeeds,
    // and read() gives the error once the buffered bytes are used up.
    if (state.done && state.result != CURLE_OK && !state.headersFinal) {
        long osErrno = 0;
        curl_easy_getinfo(state.easy, CURLINFO_OS_ERRNO, &osErrno);
        fail(osErrno != 0 ? int32_t(osErrno) : errnoFor(state.result),
             state.errorBuffer[0] ? state.errorBuffer : curl_easy_strerror(state.result));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        fail(EPROTO, "HTTP status " + std::to_string(status));
        return false;
    }
    return true;
}

int32_t CurlTransfer::read(void* buffer, int32_t count)
{
    State& state = *m_state;
    if (count <= 0)
        return 0;
    // Resumes below 64 KiB rather than at the 256 KiB mark, so the transfer does not stop and
    // start with every read. The flag is cleared first because curl_easy_pause() may call onBody
    // at once, which may set it again.
    if (state.paused && state.available() < kBufferLow) {
        state.paused = false;
        curl_easy_pause(state.easy, CURLPAUSE_CONT);
    }
    while (state.available() == 0 && !state.done) {
        if (!pump())
            return -1;
    }
    // Waiting bytes go out before any error is looked at, and a read may return fewer than count
    // rather than wait for more.
    if (state.available() > 0) {
        const size_t bytes = std::min(state.available(), size_t(count));
        std::memcpy(buffer, state.body.data() + state.bodyOffset, bytes);
        state.bodyOffset += bytes;
        return int32_t(bytes);
    }
    // Tested before the result, which for a refused chunk is only a general write error.
    if (state.tooLarge) {
        fail(EFBIG, "Reply larger than " + std::to_string(state.maxBodyBytes) + " bytes");
        return -1;
    }
    if (state.result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(state.easy, CURLINFO_OS_ERRNO, &osErrno);
        fail(osErrno != 0 ? int32_t(osErrno) : errnoFor(state.result),
             state.errorBuffer[0] ? state.errorBuffer : curl_easy_strerror(state.result));
        return -1;
    }
    return 0;
}

void abortAllTransfers()
{
    std::lock_guard<std::mutex> lock(g_transfersMutex);
    for (CurlTransfer::State* state : g_transfers) {
        // The flag is set before the wake-up, so a pump roused from its poll finds it on its next
        // round. It is never cleared, and transfers created later are not affected.
        state->aborted.store(true);
        if (state->multi)
            curl_multi_wakeup(state->multi);
    }
}

} // namespace os
