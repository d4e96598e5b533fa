// shapes/paths/path_services.h: what the widening commands ask of the path
// tools and the selection display, until those are built.
//
// invalidate_path_area asks for the path's bounds to be drawn again;
// smooth_selected_paths tells the user that smoothing is not available;
// clear_selection_mask_rect deselects the rectangle; the frisket recorder
// records nothing (a recorded widen does not replay yet); the path outlines
// are not drawn, so showing and hiding them changes nothing on the screen.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct PathRecord;

// Invalidates the path's bounds in the front window.
void invalidate_path_area(PathRecord* path);
// "not available".
void smooth_selected_paths();
// Sets the top byte of every pixel of the rectangle to 255 (nothing selected).
void clear_selection_mask_rect(DocumentRecord* document, const OktRect& rect);
// Records the frisket selection of the front document: nothing yet.
void record_frisket_selection(bool create_undo);
// The path outlines and an empty selection's outline: nothing is drawn yet.
void show_path_outlines();
void hide_empty_selection_outline();
