#pragma once
// The vector level the fast blitters run at, chosen once from the processor. Each level has its own table
// of routines per blend mode (BlitFast.cpp), and the dispatchers take the active level's.

#include <cstdint>

namespace engine {

// The levels in order. Sse2 is the base every build runs (its portable rows where there is no SSE2);
// Avx2 needs SSSE3 too.
enum class BlitLevel : uint8_t { Sse2, Ssse3, Avx2 };

// The best this processor (and build) runs.
BlitLevel supportedBlitLevel();
// The level the fast routines use: the processor's, or less where a limit is set.
BlitLevel activeBlitLevel();
// Tests limit the level to compare each level's rows with the reference.
void setBlitLevelLimit(BlitLevel limit);

} // namespace engine
