// raster/undo/mask_undo_services.h: what the undo exchanges need from the
// masks code (user masks and layer masks), until that code exists.
#pragma once

struct TileGrid;

// The 8-bit plane of a user-mask or layer-mask record. No mask record can be
// made yet, so there is none to answer for: always null.
TileGrid* mask_record_plane(void* mask);
