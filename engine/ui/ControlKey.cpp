/*
 * Answers whether Control is down by asking the installed reader first, and the desktop only when
 * the reader is empty.
 */
#include "engine/ui/ControlKey.h"

#include <utility>

#include "engine/os/Desktop.h"

namespace engine {

namespace {

ControlKey::Reader& installedReader()
{
    // Built on first use, starting out empty.
    static ControlKey::Reader reader;
    return reader;
}

} // namespace

bool ControlKey::isHeld()
{
    const Reader& reader = installedReader();
    return reader ? reader() : os::isControlDown();
}

void ControlKey::setReader(Reader reader)
{
    installedReader() = std::move(reader);
}

} // namespace engine
