#pragma once
// An HTTP GET request whose reply is read as a stream; App::createHttpRequest makes them. Open, the
// response stream and its reads run on the background thread of the job that uses the request.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class InputStream;

class HttpRequest : public Object {
public:
    HttpRequest() = default;

    virtual void setAllowCache(bool allowCache) { m_allowCache = allowCache; }
    virtual bool allowsCache() { return m_allowCache; }
    // The whole request, from open to the end of the reply, may take this long and bring this many bytes of
    // body; past either the reply's read fails. Set before open.
    static constexpr int32_t kDefaultTimeLimitMilliseconds = 20000;
    static constexpr int64_t kDefaultSizeLimitBytes = 1 << 20;
    void setLimits(int32_t timeLimitMilliseconds, int64_t sizeLimitBytes)
    {
        m_timeLimitMilliseconds = timeLimitMilliseconds;
        m_sizeLimitBytes = sizeLimitBytes;
    }
    int32_t getTimeLimit() const { return m_timeLimitMilliseconds; }
    int64_t getSizeLimit() const { return m_sizeLimitBytes; }
    // False when the URL cannot be opened (logged) or is open already.
    virtual bool open() = 0;
    // The reply's stream, the same one on every call; null when the URL cannot be opened.
    virtual InputStream* getResponseStream() = 0;

private:
    bool m_allowCache = true;
    int32_t m_timeLimitMilliseconds = kDefaultTimeLimitMilliseconds;
    int64_t m_sizeLimitBytes = kDefaultSizeLimitBytes;
};

} // namespace engine
