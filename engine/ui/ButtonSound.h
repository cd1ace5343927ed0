#pragma once
// How a button plays and gives back the sound handles it owns; a null handle stays silent.

namespace engine {

class SoundHandle;

void playButtonSound(SoundHandle* handle);
void releaseButtonSound(SoundHandle* handle);

} // namespace engine
