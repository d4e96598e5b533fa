// raster/undo_rows.h: the row members that work with the open undo step.
//
// Same conventions and results as raster/tile_rows.h: (plane or document, y,
// x, count, buffer); a run must lie inside the grids; true when the whole run
// was moved. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct TileGrid;

// Reads a row of the layer of the document's newest undo record as it was
// before that step: tiles the step saved come from its colour snapshot, the
// others from the layer's live plane (a water-colour layer's second plane).
// False when the document has no undo record or the run is outside either grid.
bool undo_get_saved_row(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination);

// Writes a row after saving each tile it touches into the second-plane
// snapshot of the front document's newest undo record (unless the document's
// undo is off). Stops, false, at the first tile that cannot be saved (the undo
// failure counter is above zero): that tile and the rest stay unwritten.
bool tile_grid_put_row_saving_undo(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                   const uint32_t* source);
