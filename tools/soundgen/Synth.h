#pragma once
// Renders a sound description into interleaved float samples (-1..1): oscillators and noise with glides,
// vibrato, envelopes and one-pole filters; music as voices stepping through their patterns, with release
// tails wrapped round to the start so that the tune loops without a seam.

#include <vector>

#include "tools/soundgen/Description.h"

namespace soundgen {

std::vector<float> render(const SoundDescription& sound);

// Seconds of one step of a tune.
float stepSeconds(const SoundDescription& sound);

} // namespace soundgen
