// shapes/vector/selection_display.h: the selection rebuilt from the front
// document's paths.
//
// The mask is cleared over the old marquee bounds, the active paths are
// rendered into it and the marquee is traced again over the old and new
// bounds. The path outlines and the feather and mask-mode states are not
// refreshed here yet. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct PathRecord;

void update_selection_display();
// Renders the document's active paths into the selection mask: mode 0
// first makes the rectangle (null: the canvas) unselected; the other modes
// add the paths to what is selected.
void render_paths_into_selection(DocumentRecord* document, const OktRect* rect, int16_t mode);
// Frees every path of the document's path list.
void clear_paths(DocumentRecord* document);
// True when the path, or a path nested in it, is selected for editing.
bool path_tree_is_selected(const PathRecord* path);
