// layers/selection_save_load_internal.h: what the units of saving and loading
// the selection share. Private to layers/selection_save_load*.cpp.
#pragma once
#include <cstdint>

#include "layers/selection_save_load.h"

struct TileGrid;

namespace selection_save_load {

// Which way a combine runs: mask into plane, or plane into mask.
enum class CombineDirection : uint8_t { Load, Save };

// The tile-wise combine over `rect` (inside both grids; plane coordinates,
// which are the mask's): plane elements pair with mask bytes of the same
// column, four to a mask element. False when a tile cannot be had.
[[nodiscard]] bool combine_grids(TileGrid* plane, TileGrid* mask, OktRect rect, uint8_t view_masked,
                                 SelectionCombineOp op, CombineDirection direction);

} // namespace selection_save_load
