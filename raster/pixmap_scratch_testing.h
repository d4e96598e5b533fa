// raster/pixmap_scratch_testing.h: lets tests start the shared scratch map
// afresh (no block, the first capacity, not lent). Not for use outside tests.
#pragma once
#include <cstdint>

void pixmap_scratch_reset_for_testing();
// The capacity in bytes the scratch map has now.
int32_t pixmap_scratch_capacity_for_testing();
