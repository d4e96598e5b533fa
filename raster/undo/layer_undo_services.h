// raster/undo/layer_undo_services.h: the layers code's group operation that
// the undo exchanges call, until that code exists.
#pragma once

struct FloaterRecord;

// Recomputes a group's bounds as the union of its children's (empty without
// children).
void compute_group_bounds(FloaterRecord* group);
