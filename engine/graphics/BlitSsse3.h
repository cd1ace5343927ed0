#pragma once
// SSSE3 versions of the filtered rows, chosen at run time on processors that have SSSE3 but not AVX2.

#include <cstdint>

namespace engine {

// Asked once; false on processors (and builds) without SSSE3, or after setSsse3Enabled(false).
bool hasSsse3();
// Tests switch the SSSE3 rows off to compare the SSE2 rows with the reference.
void setSsse3Enabled(bool enabled);
// As filteredRowAvx2, four pixels at a time: handles the longest multiple of four and returns how many
// it did.
int32_t filteredRowSsse3(uint32_t* out, const uint32_t* row0, const uint32_t* row1, const int32_t* first,
                         const int32_t* second, const int32_t* fraction, int32_t n, int32_t fy, int32_t width,
                         bool ascending);

} // namespace engine
