// layers/selection_commands.h: the commands that make, drop, restore, invert
// and convert the selection, the rectangular and oval selection tools, the
// marquee visibility command, and their script tokens.
//
// Every command works on the front document (the ones taking a document act
// on that one). The selection state and its queries are
// layers/selection_state.h; the marquee drawing is layers/selection_marquee.h.
// The rectangle and oval selections are made through the shape and path
// services: a temporary shape floater (kind 101 rectangle, 102 oval) is turned
// into the selection by a combination mode (0 replace; 1 and 2 the path
// code's other two). User-interface thread only.
#pragma once
#include <cstdint>

#include "layers/shape_floater.h"
#include "platform/okt_types.h"
#include "raster/tile_store.h"
#include "script/script_registry.h"
#include "toolkit/circular_list.h"

struct DocumentRecord;
struct OktEventRecord;

// ---- tokens --------------------------------------------------------------------

constexpr int16_t kTokenRectangleSelection = 25;
constexpr int16_t kTokenMarquee = 29; // aux 0 show, 1 hide
constexpr int16_t kTokenInvertSelection = 279;
constexpr int16_t kTokenTransformSelection = 285;
constexpr int16_t kTokenRemoveSelection = 327;
constexpr int16_t kTokenReselect = 328;

// Registration flags of the tokens.
constexpr int16_t kSelectionTokenFlags = 2;
constexpr int16_t kInvertSelectionTokenFlags = 10;

// Token 25's lengths: a current one with the mode, an old one without.
constexpr int32_t kRectangleSelectionLength = 18;
constexpr int32_t kRectangleSelectionOldLength = 16;

// ---- undo labels (string list 17) ---------------------------------------------

constexpr int16_t kLabelRectangleSelection = 25;
constexpr int16_t kLabelDeselect = 30;
constexpr int16_t kLabelOvalSelection = 239;
constexpr int16_t kLabelInvertSelection = 279;
constexpr int16_t kLabelTransformSelection = 285;

// The combination modes a selection tool passes: replace, and the path
// code's two others (Shift alone, Command or Option alone).
constexpr int16_t kSelectionModeReplace = 0;
constexpr int16_t kSelectionModeAdd = 1;
constexpr int16_t kSelectionModeSubtract = 2;

// The progress title of Invert (string list 1), and the marquee item's texts (string list
// 400 items 12 "Hide Marquee" and 13 "Show Marquee").
constexpr int16_t kInvertProgressTitle = 393;
constexpr int16_t kMarqueeMenuStrings = 400;
constexpr int16_t kMarqueeMenuHideItem = 12;
constexpr int16_t kMarqueeMenuShowItem = 13;

// The command index whose user-interface items follow the marquee state.
constexpr int16_t kMarqueeCommandIndex = 19;

// ---- the selection kept by Deselect for Reselect ---------------------------------

// One per document (`reselect_state`, owned by the document): the selection
// flags, the traced bounds, the mask bytes inside them clamped to the canvas
// (the grid's top bytes; `grid.valid` 0 when the bounds were empty or the
// grid could not be had) and copies of the paths.
struct SavedSelection {
    uint8_t selection_from_paths = 0;
    uint8_t marquee_traced = 0;
    uint8_t rect_selection = 0;
    OktRect bounds{};                   // `marquee_bounds` as it was
    OktRect grid_rect{};                // the canvas area the grid holds: the bounds clamped when filled
    TileGrid grid{};                    // grid_rect-sized, filled 0xFF000000
    CircularList paths{};               // path copies
    DocumentRecord* document = nullptr; // not owned: the document owns this record

    // Fills the record from the document's selection.
    explicit SavedSelection(DocumentRecord* document);
    ~SavedSelection();
    SavedSelection(const SavedSelection&) = delete;
    SavedSelection& operator=(const SavedSelection&) = delete;

    // Frees the grid and the path copies.
    void Free();
    // Writes the flags, the bounds and copies of the paths back into the
    // document, and the saved mask bytes into the canvas colour plane at the
    // bounds (colours kept): only the rows and columns that both the grid
    // and the bounds clamped to today's canvas hold.
    void Restore();
    // The saved path list is not empty or the saved mask was traced.
    bool HasSelection() const;
};

// Frees the document's `reselect_state` (null accepted); with the document.
void free_saved_selection(DocumentRecord* document);

// ---- commands ------------------------------------------------------------------

// Makes `rect` (picture coordinates) the front document's selection by `mode`
// with an undo step (label 25) and records token 25; false when the shape
// cannot be made (nothing changed).
bool make_rect_selection(OktRect rect, int16_t mode);
// The whole canvas becomes the selection and the composite the current
// channel; no undo step, no token (playback before a token that needs a
// selection). Nothing when the shape cannot be made.
void set_rectangular_selection_to_canvas(DocumentRecord* document);
// Select All: with `drop_first` the floaters are dropped first; a selected
// text floater under the text tool has its text selected instead.
uint8_t select_all(uint8_t drop_first);
// With a shape-editing tool (9, 10, 14, 25) current selects every shape
// point, else every row of the layers list when there are floaters.
void select_all_floaters();
// Deselect keeping the selection for Reselect (`deselect_saving_for_reselect`):
// no undo step; records token 327. Nothing without a selection.
void remove_selection(DocumentRecord* document);
// Restores what the last remove_selection kept, and turns the mask mode on
// for a traced or path-driven selection; records token 328.
void reselect(DocumentRecord* document);
// Inverts every mask byte of the front document's canvas with an undo step
// (label 279), progress and cancel (a cancel undoes the step); records
// token 279. `refresh_menus` (1 from scripts) asks for the menus to be
// redrawn, which their update always does here.
void invert_selection(uint8_t refresh_menus);
// transform_selection: traces the mask into a selection path when there is
// a traced mask and no path (undo label 285, token 285).
void convert_selection_to_path();
// Turns the selection into shapes when there is one (paths or a traced mask).
void convert_selection_to_shape();
// Shows or hides the front document's marquee; the previous state (1 without
// a front document).
uint8_t set_marquee_visible(uint8_t show);
// set_marquee_visible and token 29 (aux 1 hide, 0 show).
void toggle_selection_marquee(uint8_t show);
// The marquee item's text into `buffer` (a counted string of 256 bytes):
// "Show" when the front document's marquee is hidden, else "Hide".
void marquee_menu_text(uint8_t* buffer);
// Whether Reselect can run on the document: no selection active, and a kept
// selection that answers HasSelection, or (without one) paths or a traced mask.
bool document_can_reselect(const DocumentRecord* document);
// Whether the document's marquee is shown (the marquee item's check).
bool document_shows_selection_marquee(const DocumentRecord* document);
// Binds the routines of the commands above under their command-table names;
// a start-up step.
void bind_selection_commands();

// ---- tools ---------------------------------------------------------------------

// The rectangular and oval selection tools' press in the front document's
// window, tracked until release; `mode` as above.
void rect_selection_tool_mouse_down(OktEventRecord* event, int16_t mode);
void oval_selection_tool_mouse_down(OktEventRecord* event, int16_t mode);
// The visible part of the front document's view becomes the selection (when
// it has no preview object); run when the rectangular tool is chosen.
void select_view_rect();

// ---- drag helpers --------------------------------------------------------------

// Wider or taller than max(4, the front document's zoom rounded to pixels)
// window pixels: a drag rather than a click.
bool drag_rect_is_large(const OktRect& window_rect);
// Clamps the picture point into [0, height - step] x [0, width - step].
void clamp_point_to_canvas(const DocumentRecord* document, OktPoint* point, int16_t step);
// The rectangle from `anchor` toward `point` with width / height = `aspect`,
// each extent first limited to what stays inside `canvas`, the smaller
// deciding; written to `out`.
void constrain_drag_rect(OktPoint anchor, OktPoint point, OktRect* out, const OktRect& canvas, int16_t step,
                         double aspect);
// XOR rubber band over the front window's image area: the band on screen is
// erased, then unless `erase_only` the band of `rect` (picture coordinates)
// is drawn and remembered.
void draw_rubber_band(const OktRect& rect, uint8_t erase_only);

// ---- script tokens ---------------------------------------------------------------

// Records token 25 for a rectangle made by `mode`.
void record_rectangle_selection(const OktRect& rect, int16_t mode);
// Records token 29 (aux 1 hide).
void record_marquee(uint8_t hide);

// "rectangle_selection" (25).
uint8_t script_cmd_rectangle_selection(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t flag);
// "show_marquee" / "hide_marquee" (29).
uint8_t script_cmd_marquee(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag);
// "deselect" / "sel_none" (30).
uint8_t script_cmd_deselect(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
// "invert_selection" (279), "transform_selection" (285), "remove_selection"
// (327), "reselect" (328): no payload.
uint8_t script_cmd_invert_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag);
uint8_t script_cmd_transform_selection(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t flag);
uint8_t script_cmd_remove_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag);
uint8_t script_cmd_reselect(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
