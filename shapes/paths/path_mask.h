// shapes/paths/path_mask.h: the active paths rendered, anti-aliased on a 4 x 4
// grid of sub-samples, into the selection mask (the top byte of the first
// plane: 0 fully selected, 255 not selected) of a document or a layer.
// Inverted paths cut themselves out; feathered paths are softened in a
// scratch plane before they are merged. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;
struct PathRecord;
struct TileGrid;

// Renders every active path of the list (groups through their members;
// curve-form and transient paths skipped) into the target's mask and
// answers the changed pixel rectangle in `out` (empty when nothing changed).
void make_selection_from_paths(FloaterRecord* target, CircularList* paths, OktRect* out);
// Gives a layer of the document a mask made from its own paths: when it has
// paths and its mask holds neither them nor painted pixels yet, the paths
// are rendered into it and it is marked as holding them.
void paths_to_floater_mask(DocumentRecord* document, FloaterRecord* floater);
// Renders one path with its children into the target's first plane, or into
// `scratch` when it is given; `out` gets the changed rectangle. Nothing is
// written (and `out` is empty) when memory runs out.
void rasterize_path(FloaterRecord* target, PathRecord* path, TileGrid* scratch, OktRect* out);
// Merges the softened scratch mask of one path into the mask over `rect`.
void merge_feathered_mask(TileGrid* scratch, TileGrid* mask, const OktRect& rect, const PathRecord* path);
