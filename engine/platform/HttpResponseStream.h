#pragma once
// The body of an HTTP reply as an input stream. It shares the open transfer with its request, so the
// transfer stays open while either is alive: a read never goes through a closed handle.

#include <memory>

#include "engine/core/Object.h"
#include "engine/io/InputStream.h"

namespace os {
class CurlTransfer;
}

namespace engine {

class HttpResponseStream : public Object, public InputStream {
public:
    explicit HttpResponseStream(std::shared_ptr<os::CurlTransfer> urlHandle);

    // Bytes read, 0 at the end of the reply; throws IOException with an errno value when the reply fails.
    int32_t read(void* buffer, int32_t count) override;
    bool close() override { return true; }

private:
    std::shared_ptr<os::CurlTransfer> m_urlHandle;
};

} // namespace engine
