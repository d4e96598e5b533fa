// shell/guides.h: a document's guides: dragged out of the rulers, moved,
// locked, coloured and deleted, drawn over the picture and marked on the
// rulers, snapping targets for the tools, and the 'GUID' payload.
//
// A guide lives in one of the two sorted lists of its document's
// GuideSettings (raster/picture.h); the document owns the nodes. Everything
// here works on the front document unless a document is passed, and does
// nothing when that is null. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct Guide;
struct GuideSettings;

// A guide snaps a point this many window pixels (a rectangle: picture pixels) away.
constexpr int32_t kGuideSnapDistance = 6;
// 'GUID' record size.
constexpr size_t kGuideRecordSize = 10;

// The colour the guide dialog edits and its apply-to-all choice, kept from one dialog to the next.
extern uint32_t guide_dialog_color;
extern uint8_t apply_color_to_all_guides;

// ---- the lists
// Inserts `guide` into the list before the first guide of greater position.
void insert_guide(GuideSettings* settings, Guide* guide, bool vertical);
// A new black, unlocked guide at a 16.16 position, inserted in order; null
// when the document or its guide settings are missing or memory is short.
Guide* add_guide(DocumentRecord* document, int32_t position, bool vertical);
// Unlinks and frees the guide.
void delete_guide(Guide* guide);
// Empties both lists of the front document (or of `document`).
void delete_all_guides();
void delete_document_guides(DocumentRecord* document);
// Puts the guide back in order after its position changed.
void resort_guide(Guide* guide, bool vertical);
void set_all_guide_colors(uint32_t color);
// The guide's position from window coordinate c (snapped to the ruler ticks
// when ruler snapping is on); nothing unless rulers and guides are shown.
void set_guide_from_window(Guide* guide, bool vertical, int16_t c);
// A position a guide may keep: 0 to extent x 65536, both ends included.
bool guide_position_kept(int32_t position, int32_t extent);

// ---- the mouse
// Drags a new guide out of a ruler from window coordinate c; the guide
// (inserted, the document marked changed) or null. Its position may lie off
// the picture: the caller deletes it then.
Guide* drag_new_guide(int16_t c, bool vertical, const OktRect& strip);
// Follows the mouse until the button is released, moving the guide (drawn
// in exclusive-or) at each change of its coordinate from `start`; with a
// cursor id (not -1) that cursor is set again after each move.
void track_guide_drag(Guide* guide, bool vertical, const OktRect& strip, int16_t start, int16_t cursor_id);
// The first guide in ascending order whose ruler marker box holds `point`, or null.
Guide* guide_marker_hit(DocumentRecord* document, bool vertical, const OktRect& strip, OktPoint point);

// ---- the dialog (142)
void guide_options_dialog(Guide* guide, bool vertical);

// ---- drawing
// Every guide line over the picture, clipped to the view's content.
void draw_guides(DocumentRecord* document);
void draw_guide_line(DocumentRecord* document, const Guide* guide, bool vertical);
// The guide's small triangle on its ruler.
void draw_guide_marker(DocumentRecord* document, const Guide* guide, bool vertical, const OktRect& strip);
// The markers of every guide of `list` (ascending), painted a run of guides
// of one colour at a time.
void draw_guide_markers(DocumentRecord* document, const CircularList& list, bool vertical,
                        const OktRect& strip);
// Line and marker in exclusive-or on the front window; flips guide_xor_shown.
void draw_guide_xor(const Guide* guide, bool vertical, const OktRect& strip);

// ---- snapping (callers call these only while the guides are shown and snap)
// The window point mapped to the picture, its x and y taken from the first
// guide of each direction within 6 window pixels, and mapped back.
OktPoint snap_point_to_guides(OktPoint window_point);
// A dragged rectangle (corners a and b, the pointer dx, dy from its top-left)
// snapped by its left or top edge, the pointer, or its right or bottom edge.
void snap_rect_to_guides(DocumentRecord* document, OktPoint* window_point, OktPoint a, OktPoint b, int16_t dx,
                         int16_t dy);

// ---- the 'GUID' payload (10 bytes a guide, in machine order: see shell/rulers.h)
// On disk a record is: 1 for a vertical guide (0 horizontal), position
// (16.16), colour, locked. Vertical guides come first, then horizontal ones,
// each from the largest position to the smallest. Null when memory is short
// (then no chunk is written); an empty document gives an empty handle.
OktHandle guides_to_handle(const DocumentRecord* document);
// Adds the payload's whole records to the lists (the reader empties them
// first); stops at the first guide that cannot be allocated.
void guides_from_handle(DocumentRecord* document, OktHandle handle);
