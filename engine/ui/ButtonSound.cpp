#include "engine/ui/ButtonSound.h"

// Until the sound handles are part of the build, the application creates none, so there is nothing here
// to play or give back.
#if __has_include("engine/audio/SoundHandle.h")
#include "engine/audio/SoundHandle.h"
#define OTTUM_HAVE_SOUND_HANDLE 1
#endif

namespace engine {

void playButtonSound(SoundHandle* handle)
{
#ifdef OTTUM_HAVE_SOUND_HANDLE
    if (handle)
        handle->play();
#else
    (void)handle;
#endif
}

void releaseButtonSound(SoundHandle* handle)
{
#ifdef OTTUM_HAVE_SOUND_HANDLE
    if (handle)
        handle->release();
#else
    (void)handle;
#endif
}

} // namespace engine
