/*
 * Guards both sound calls with a null test, so either sound may be absent.
 */
#include "engine/ui/ButtonSound.h"

#include "engine/audio/SoundHandle.h"

namespace engine {

void playButtonSound(SoundHandle* handle)
{
    if (handle)
        handle->play();
}

void releaseButtonSound(SoundHandle* handle)
{
    if (handle)
        handle->release();
}

} // namespace engine
