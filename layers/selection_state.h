// layers/selection_state.h: the questions every feature asks of a document's
// selection, and the primitives that change the selection state as a whole.
//
// A document has at most one selection. Its per-pixel mask is the top byte of
// every canvas colour element: 0 fully selected, 255 not selected; where a
// yes/no answer is needed a pixel is selected when its mask byte is below 128.
// Floaters do not carry the document's selection: their top byte is their
// transparency. The record bytes are raster/picture.h's selection group: on a
// document `has_selection` is the selection being active, `draw_limit_on` the
// mask mode being on and `draw_limit_outside` the mask mode's painting-inside
// byte. A selection takes one of three forms, each with `has_selection` set:
// rectangular (`rect_selection`, the shape is `selection_rect`), a traced mask
// (`marquee_traced`, the shape is the mask bytes, bounded by `marquee_bounds`)
// or path-driven (a path of the document carries flag 0x2000).
//
// The queries take any record: a null record or a floater answers false or 0
// and changes nothing; none of them changes the tree or opens an undo step.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// Token and auxiliary values the state changes record.
constexpr int16_t kDeselectToken = 30;
constexpr uint16_t kDeselectAuxFloater = 0;   // "deselect": the canvas made current
constexpr uint16_t kDeselectAuxSelection = 1; // "sel_none": the selection dropped

// The tool made current when a selection tool is needed, and the range of
// selection tool ids that may stay current.
constexpr int16_t kRectSelectionTool = 3;
constexpr int16_t kFirstSelectionTool = 2;
constexpr int16_t kLastSelectionTool = 5;

// A pixel is inside the selection when its mask byte is below this.
constexpr uint32_t kSelectedBelow = 0x80;

// ---- queries -------------------------------------------------------------------

// True for a document record (type 0 with `is_document` set) whose current floater is not null.
bool doc_has_current_floater(const FloaterRecord* record);
// Whether the document has a selection: the one definition used throughout
// the system. `is_rect` (may be null) is cleared first and set for a
// rectangular selection.
bool doc_has_selection(const FloaterRecord* record, uint8_t* is_rect);
// Whether the document has a selection marked rectangular.
bool selection_is_rectangular(const FloaterRecord* record);
// Some path of the document, or one nested in them, takes part in the
// selection (flag 0x2000).
bool doc_has_active_selection_path(const FloaterRecord* record);
// Some path of the document, or one nested in them, is selected for editing (flag 2).
bool doc_has_selected_path(const FloaterRecord* record);
// The front document's selection kind: 1 rectangular; 2 path-driven with the
// selection active; else 0 (a traced mask without selection paths too).
int16_t get_selection_kind();
// True when the window point lies in the selection. With the mask mode on and
// a rectangular selection the answer comes from `selection_rect` alone (then
// `is_rect` = 1); otherwise a traced or path-driven selection answers from
// the canvas mask byte under the point (`is_rect` = 0). `is_rect` may be null.
bool point_in_selection(DocumentRecord* document, OktPoint window_point, uint8_t* is_rect);
// Image (0), water-colour (4) and liquid-ink (5) floaters: the ones that carry
// their own operation rectangle.
bool floater_is_image_like(const FloaterRecord* floater);

// The pixel step of a selection or layer tool's drag at the document's zoom:
// 1 at 100% and above, else the rounded reciprocal of the zoom.
int16_t view_scale_divisor(const DocumentRecord* document);
// The zoom rounded to whole pixels above 100%, else 1.
int16_t view_zoom_in_step(const DocumentRecord* document);

// ---- state changes -------------------------------------------------------------

// Passes the front document's selection rectangle to the info display: a
// rectangular selection's `selection_rect`, a path-driven one's
// `marquee_bounds`, else an empty pair. `redraw` is passed through.
void publish_selection_rectangle(uint8_t redraw);
// Asks the plug-in floaters from `floater` onward (every one when `floater` is
// the document itself) to recompute over the floater's bounds (the whole
// canvas for the document), invalidating the changed area.
void update_dynamic_floaters_above(DocumentRecord* document, FloaterRecord* floater);
// Drops the document's selection: clears `has_selection`, hides the marquee
// and the path outlines, turns the mask mode off, recomputes the menus,
// republishes the rectangle and records "sel_none". The mask bytes, the
// traced and rectangular flags and the paths stay. Does nothing without a
// selection (and records nothing).
void deselect(DocumentRecord* document);
// Makes the canvas current instead of the document's current floater,
// refreshing the layers list, the channels and the palettes; with `record`
// set it records "deselect". Does nothing without a current floater.
void deselect_current_floater(DocumentRecord* document, uint8_t record);
// Makes the rectangular selection tool current unless a selection tool (2 to 5) is.
void ensure_selection_tool();

// ---- the selection's raster-side state ----------------------------------------

// The document's selection is held as mask bytes (a traced outline).
bool document_has_pixel_selection(const DocumentRecord* document);
// The document's selection rectangle (null for a null document), which a
// canvas-size step exchanges with the one it keeps.
OktRect* document_selection_rect(DocumentRecord* document);
