#pragma once
// SSSE3 versions of the filtered and blend rows, the rows of the SSSE3 level (BlitLevel.h).

#include <cstdint>

namespace engine {

// Where four target pixels of an upscale read their source columns: one load of four from base (negative
// where the four read more than four columns), and the byte shuffles that pick each pixel's left and right
// neighbours from it, for the first two pixels and the last two, then the alphas of the four pixels' left and
// right neighbours as 16-bit lanes.
struct FilterGroup {
    alignas(16) uint8_t pick[3][16];
    int32_t base;
};

// Plans the groups of count target pixels whose source columns first[k] (never falling; first[k] + 1 the
// second column) lie in rows of width pixels: count / 4 groups.
void planFilterGroups(FilterGroup* groups, const int32_t* first, int32_t count, int32_t width);
// Filtered samples for the planned groups from the first on, with the column fractions of their pixels and
// the row fraction fy; opaque says both rows are: handles groups until one with a negative base or the end
// of the n pixels, and returns how many pixels it did (a multiple of four).
int32_t filteredRowSsse3(uint32_t* out, const uint32_t* row0, const uint32_t* row1, const FilterGroup* groups,
                         const int32_t* fraction, int32_t n, int32_t fy, bool opaque);
// The same for two target rows that read the same source rows, with row fractions fy and nextFy.
int32_t filteredRowPairSsse3(uint32_t* out, uint32_t* nextOut, const uint32_t* row0, const uint32_t* row1,
                             const FilterGroup* groups, const int32_t* fraction, int32_t n, int32_t fy, int32_t nextFy,
                             bool opaque);
// The blend rows as the AVX2 ones (BlitAvx2.h), four pixels a step.
int32_t alphaBlendRowSsse3(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity);
// count rows of n target and source pixels, each row's pixels pitch pixels on from the last row's: a sprite
// drawn whole, its constants set up once, or one row.
struct BlendRows {
    uint32_t* d;
    const uint32_t* s;
    int32_t n;
    int32_t count = 1;
    intptr_t dPitch = 0, sPitch = 0;
};
// Additive without a tint at full strength, over each row: returns how many pixels of a row it did.
int32_t untintedAdditiveRowSsse3(const BlendRows& rows);
// The tint is blue, green, red, each a byte or each the negative of one; other tints are left (returns 0).
int32_t tintedAdditiveRowSsse3(const BlendRows& rows, const int32_t* tint, int32_t alpha);
int32_t multiplyRowSsse3(const BlendRows& rows, const int32_t* tint, int32_t alpha);

} // namespace engine
