#pragma once
// An HTTP GET request whose reply is read as a stream; App::createHttpRequest makes them. Open, the
// response stream and its reads run on the background thread of the job that uses the request.

#include "engine/core/Object.h"

namespace engine {

class InputStream;

class HttpRequest : public Object {
public:
    HttpRequest() = default;

    virtual void setAllowCache(bool allowCache) { m_allowCache = allowCache; }
    virtual bool allowsCache() { return m_allowCache; }
    // False when the URL cannot be opened (logged) or is open already.
    virtual bool open() = 0;
    // The reply's stream, the same one on every call; null when the URL cannot be opened.
    virtual InputStream* getResponseStream() = 0;

private:
    bool m_allowCache = true;
};

} // namespace engine
