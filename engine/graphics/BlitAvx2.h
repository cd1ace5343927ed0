#pragma once
// AVX2 versions of the blend rows, the rows of the AVX2 level (BlitLevel.h). Each handles the
// longest multiple of eight pixels and returns how many it did; the caller finishes the row.

#include <cstdint>

#include "engine/graphics/BlitSsse3.h"

namespace engine {

// Copies h rows of w pixels, w at least eight, between blocks that do not overlap.
void copyRowsAvx2(uint32_t* d, intptr_t dPitch, const uint32_t* s, intptr_t sPitch, int32_t w, int32_t h);
int32_t alphaTestRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t threshold);
int32_t alphaBlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity);
// The tint is blue, green, red; the caller keeps the tint within the 16-bit lanes' range.
int32_t additiveRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, const int32_t* tint, int32_t alpha);
// Filtered samples of one output row: for pixel k the source columns first[k] and second[k] of the two
// rows with the column fraction fraction[k] and the row fraction fy. The rows hold width pixels;
// ascending says second[k] is first[k] + 1 and first never falls. groups holds the plan of the pixels'
// groups of four (planFilterGroups) or is null; opaque says both rows are.
int32_t filteredRowAvx2(uint32_t* out, const uint32_t* row0, const uint32_t* row1, const int32_t* first,
                        const int32_t* second, const int32_t* fraction, int32_t n, int32_t fy, int32_t width,
                        bool ascending, const FilterGroup* groups, bool opaque);
// The same for two target rows that read the same source rows, with row fractions fy and nextFy.
int32_t filteredRowPairAvx2(uint32_t* out, uint32_t* nextOut, const uint32_t* row0, const uint32_t* row1,
                            const int32_t* first, const int32_t* second, const int32_t* fraction, int32_t n, int32_t fy,
                            int32_t nextFy, int32_t width, bool ascending, const FilterGroup* groups, bool opaque);
int32_t multiplyRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, const int32_t* tint, int32_t alpha);

} // namespace engine
