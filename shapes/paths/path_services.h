// shapes/paths/path_services.h: what the widening commands ask of the path
// tools and the selection display, until those are built.
//
// invalidate_path_area asks for the path's bounds to be drawn again;
// smooth_selected_paths tells the user that smoothing is not available;
// clear_selection_mask_rect deselects the rectangle; the frisket recorder
// records nothing (a recorded widen does not replay yet); the outline of an
// empty selection is not hidden. Showing the path outlines shows the marquee
// and paints inside the selection. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;
struct PathRecord;

// Invalidates the path's bounds in the front window.
void invalidate_path_area(PathRecord* path);
// "not available".
void smooth_selected_paths();
// Sets the top byte of every pixel of the rectangle to 255 (nothing
// selected) in a document's or a layer's first plane.
void clear_selection_mask_rect(FloaterRecord* target, const OktRect& rect);
// Records the frisket selection of the front document: nothing yet.
void record_frisket_selection(bool create_undo);
// With a front document: its marquee shown, its selection active and the
// mask mode 2 (painting inside the selection), recorded; the menus updated.
void show_path_outlines();
// An empty selection's outline: not hidden yet.
void hide_empty_selection_outline();
