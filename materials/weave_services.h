// materials/weave_services.h: the rows of the current weave, by their final
// names, until weaves exist.
//
// No weave can be made current yet, so none is ever ready: begin_weave_rows
// answers false and a fill from the weave fails before a pixel changes.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Prepares the current weave's rows over `area`; false when no weave is
// ready (always, for now).
bool begin_weave_rows(const OktRect& area);
// `count` pixels of row `row` of the weave from column `x` into `buffer`;
// only after begin_weave_rows answered true (never yet: writes nothing).
void get_weave_row(int16_t row, int16_t x, int16_t count, uint32_t* buffer);
void end_weave_rows();
// False while no weave can be made current: a fill from the weave is then
// not available rather than short of memory.
bool weave_rows_available();
