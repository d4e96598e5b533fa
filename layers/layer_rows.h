// layers/layer_rows.h: the rows of the Layers palette as a model: one row
// per floater the list shows (members of collapsed groups have none) and a
// last row for the canvas, the walks that number them, the queries on rows
// and the selected floaters, and the bulk selection operations.
//
// Row order is front to back: a container's child list is visited from its
// last item (the frontmost) to its first. A document with n shown floaters
// has n + 1 rows; row n is the canvas.
//
// Each walk keeps its state in the LayerRowWalk it is given, so a visit may
// start another walk without disturbing the one that called it.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;

// ---- walks ------------------------------------------------------------------

// A visit: the container whose child is visited, the child, its row counter
// and depth. Returning 0 stops the whole walk.
using LayerRowVisitFn = int16_t (*)(FloaterRecord* container, FloaterRecord* floater, int16_t row,
                                    int16_t depth, void* context);

// The state of one walk: the row counter and where it stopped.
struct LayerRowWalk {
    int16_t count = 0;                       // floaters visited and not stopped at
    uint8_t stopped = 0;                     // a visit returned 0
    FloaterRecord* stop_container = nullptr; // the container of the floater the walk stopped at
    FloaterRecord* stop_item = nullptr;      // the top-level item through which it stopped
};

// Back to the start: counter 0, not stopped, no stop container or item.
void layer_rows_reset(LayerRowWalk& walk);
// The counter after a walk.
int16_t layer_rows_count(const LayerRowWalk& walk);

// Visits the container's children in row order at `depth` (1 for a
// document's own children), writing each child's depth. Descends into
// groups whose expanded byte is set and into image floaters with children.
// `visit` may be null (the walk only counts).
void walk_layer_rows_expanded(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit,
                              void* context, int16_t depth);
// The same descending into every group.
void walk_layer_rows_all(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit, void* context,
                         int16_t depth);
// The full walk under its own name: its state is the walk it is given.
void walk_floaters_all(LayerRowWalk& walk, FloaterRecord* container, LayerRowVisitFn visit, void* context,
                       int16_t depth);
void walk_floaters_all_reset(LayerRowWalk& walk);
int16_t walk_floaters_all_count(const LayerRowWalk& walk);

// ---- rows ---------------------------------------------------------------------

// The number of floater rows of the document (the canvas row not counted); 0 for null.
int16_t count_layer_rows(DocumentRecord* document);
// The floater on the front document's row; the document itself for the canvas
// row and any row beyond; null without a front document.
FloaterRecord* floater_at_row(int16_t row);
// The row of the floater in the front document; the number of floater rows
// when it is not shown (in a collapsed group, or not in the document).
int16_t row_of_floater(FloaterRecord* floater);
// The container the front document shows the floater in; null when not shown.
FloaterRecord* container_of_floater(FloaterRecord* floater);
// The top-level group (or image container) through which the front document's
// list reaches the floater; null for a top-level floater or one not shown.
FloaterRecord* find_top_level_group_of(FloaterRecord* floater);
// The first shown water-colour (type 4) or liquid-ink (type 5) floater of the
// document in row order; null when none, for a null document, or for any other type.
FloaterRecord* find_first_wet_layer(DocumentRecord* document, int16_t type);

// ---- scrolling ------------------------------------------------------------------

// The height of the layers list in pixels, set by the list control when it
// is laid out.
extern int16_t g_layer_list_height;
// Rows the layers list shows: its height over the row height (thumbnail size + 6).
int16_t layer_list_visible_rows();
// The first visible row that brings `row` into a window of `visible` rows
// over `total` rows (the canvas row counted) whose first row is `first`:
// `first` itself when the row is already shown. Never below 0.
int16_t layer_list_first_row_for(int16_t row, int16_t first, int16_t visible, int16_t total);
// Scrolls the front document's layers list so that its current floater's row
// shows; false when it already did (nothing changed).
bool scroll_layers_list_to_current();

// ---- selected floaters ------------------------------------------------------------

// The shown rows' selected floaters: their count, the first in row order and
// the union of their visual bounds. False, with only the count (0) written,
// when none is selected.
bool get_selected_floaters(OktRect* bounds, int16_t* count, FloaterRecord** first);
// Makes the first selected floater current (the list's rows laid out again),
// or the canvas when none is selected.
void make_first_selected_floater_current(DocumentRecord* document);

// What is selected among every floater of the front document (the full walk).
struct FloaterSelectionSummary {
    int32_t groups = 0;
    int32_t shapes = 0;
    int32_t images = 0;          // image, water-colour and liquid-ink floaters
    int32_t compound_shapes = 0; // shapes with child shapes
    bool all_shapes = true;      // every selected item is a shape, or a group holding only shapes
    bool all_images = true;      // every selected item is image-like, or a group of image floaters
    bool any_shape = false;
    bool any_image = false;
    bool any_plugin = false;
    bool all_plugins = true;
    bool none_locked = true;   // no selected floater, nor one in a selected group, is locked
    bool any_expanded = false; // a selected group is expanded
    OktRect bounds{};          // union of the selected items' visual bounds
};
// Fills `summary` over the selected floaters of the front document; false
// when none is selected (the summary keeps its initial values).
bool summarize_selected_floaters(FloaterSelectionSummary* summary);
// False when some floater of the front document (selected or not, shown or
// not) is locked or some group holds a locked floater; true without a document.
bool check_selected_floaters_rule();
// The floater a drag acts on: `floater` itself when exactly one image-like
// floater and nothing else is selected, otherwise the selected floater
// lowest in the list (highest row of the full walk); null when none.
FloaterRecord* drag_target_floater(DocumentRecord* document, FloaterRecord* floater);

// ---- bulk operations ----------------------------------------------------------------

// Selects every shown floater row (a collapsed group as one row) and makes
// the first selected floater current; the canvas when there is none.
void select_all_rows();
// Deselects every floater of the document (the document is front for the
// duration); the number of floaters of the full walk.
int16_t deselect_all_floaters_of(DocumentRecord* document);
// Moves every selected shown floater, front-most first, into the group right
// after its list head so that they keep their stacking order, each with an
// order entry on the newest undo record; deselects them. `bounds` gets the
// union of their visual bounds. Returns the list node that followed the first
// selected floater before the move (where the group belongs).
CircularList* move_selected_floaters_into_group(FloaterRecord* group, OktRect* bounds);
