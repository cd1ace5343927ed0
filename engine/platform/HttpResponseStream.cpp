/*
 * Presents a shared curl transfer as an engine stream, keeping it alive meanwhile; a negative read
 * count becomes an IOException with the transfer's error code.
 */
#include "engine/platform/HttpResponseStream.h"

#include "engine/core/Exception.h"
#include "engine/os/CurlTransfer.h"

namespace engine {

HttpResponseStream::HttpResponseStream(std::shared_ptr<os::CurlTransfer> urlHandle)
    : m_urlHandle(std::move(urlHandle))
{
}

int32_t HttpResponseStream::read(void* buffer, int32_t count)
{
    const int32_t bytes = m_urlHandle->read(buffer, count);
    if (bytes < 0)
        throw IOException(m_urlHandle->errorCode());
    return bytes;
}

} // namespace engine
