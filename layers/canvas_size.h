// layers/canvas_size.h: adding and removing rows and columns on the four
// sides of the canvas or of the current floater, and trimming a floater to
// its non-transparent pixels.
//
// Amounts are (top, left, bottom, right): positive adds, negative removes.
// Old row y lands on row y + top, old column x on column x + left; the new
// height is height + top + bottom, the new width width + left + right. Every
// plane and 8-bit user mask of the target is rebuilt at the new size, the
// replaced grids kept in the open undo step (kind 21), one 384-byte entry a
// plane set; for the canvas everything on it (floaters, paths, marquee,
// annotations, mosaic tiles, the view) moves so that nothing shifts on the
// page. A rebuild that cannot make every new grid (masks included) changes
// nothing. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct Session;
struct ScriptToken;
struct ScriptContext;
enum ScriptOp : int16_t;

// ---- commands, the step and the token
constexpr int16_t kCommandCanvasSize = 45;     // "Canvas Size"
constexpr int16_t kCommandExpandFloater = 127; // "Expand Floater"
constexpr int16_t kCanvasSizeUndoKind = 21;
constexpr int16_t kCanvasSizeLabelAdd = 135; // an amount is positive
constexpr int16_t kCanvasSizeLabelCut = 265; // every amount 0 or negative
constexpr int16_t kTrimFloaterLabel = 134;
constexpr int16_t kRemoveOutsideLabel = 49;    // floaters pushed off the canvas
constexpr int16_t kRemovePathsLabel = 251;     // paths pushed off the canvas
constexpr int32_t kCanvasSizeEntryBytes = 384; // one undo entry a rebuilt plane set

constexpr int16_t kCanvasSizeToken = 135;
constexpr uint16_t kCanvasSizeTokenFlags = 2;
constexpr int32_t kCanvasSizeTokenLength = 16; // header and four int16
constexpr int16_t kCropToken = 265;
constexpr int32_t kCropTokenLength = 16;
constexpr int16_t kCanvasSizeLabels[4] = {255, 256, 257, 258}; // describe labels, top..right
constexpr int32_t kCanvasSizeTextMax = 32767;                  // parsed amounts 0..32767
constexpr int32_t kCanvasSizeDescribeMin = -32767;

// ---- alerts (messages of string list 1)
constexpr int16_t kAlertCanvasPluginFixed = 574; // a plug-in floater that cannot be resized
constexpr int16_t kAlertCanvasNoPlanes = 249;    // the step or the new planes cannot be made
constexpr int16_t kAlertCanvasNoMemory = 11;     // row buffer, entries or the dialog

// ---- the dialog (163)
constexpr int16_t kDialogCanvasSize = 163;
constexpr int16_t kCanvasSizeTitleDocument = 370; // entries of string list 1
constexpr int16_t kCanvasSizeTitleFloater = 371;
constexpr int16_t kCanvasSizeItemWidth = 3;
constexpr int16_t kCanvasSizeItemHeight = 4;
constexpr int16_t kCanvasSizeItemTop = 5;         // 5..8: top, left, bottom, right
constexpr int16_t kCanvasSizeItemFirstLabel = 13; // 13/14, 15/16, 17/18, 19/20 select 5..8
constexpr int16_t kCanvasSizeItemGroupA = 21;     // user items drawn as group boxes
constexpr int16_t kCanvasSizeItemHiddenA = 22;
constexpr int16_t kCanvasSizeItemGroupB = 23;
constexpr int16_t kCanvasSizeItemHiddenB = 24;
constexpr int32_t kCanvasSizeFieldMin = -10000; // accepted field values on OK
constexpr int32_t kCanvasSizeFieldMax = 32767;

// Largest side of a rebuilt canvas or floater; a change past it is refused.
constexpr int32_t kCanvasSizeLargestSide = 16382;

// The four amounts, in this order everywhere.
struct CanvasAmounts {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    friend constexpr bool operator==(const CanvasAmounts&, const CanvasAmounts&) = default;
};

// ---- the operation

// Binds "change_canvas_size" (command 45, asking with the dialog).
void bind_canvas_size_commands();

// Adds or removes rows and columns of the front document's current floater,
// or of the canvas without one. `given` false asks with the dialog. True
// when the target changed (and the token was recorded).
bool change_canvas_size(bool given, int16_t top, int16_t left, int16_t bottom, int16_t right);

// Dialog 163 for `target` (the front document or its current floater):
// true with the four amounts on OK, false (amounts unchanged) on Cancel or
// when the dialog cannot be opened (alert 11).
bool canvas_size_dialog(FloaterRecord* target, int16_t* top, int16_t* left, int16_t* bottom, int16_t* right);

// OK's limit for a plug-in floater or a target that is neither the document
// nor a group: when the rows removed by top and bottom would reach the
// height, the larger removal is reduced so that one row remains; the same
// for left and right against the width.
CanvasAmounts canvas_size_limit_removals(CanvasAmounts amounts, int32_t height, int32_t width);

// The new side (side + a + b in 32 bits) when it lies in 1..16382, else 0.
int32_t canvas_size_new_side(int32_t side, int32_t a, int32_t b);

// The plane rebuilds. Each needs an open undo step on the floater's
// document (g_front_document for a floater) and answers false, with the
// target exactly as it was and the alert shown, when a grid, an entry or the
// row buffer cannot be had or the new size lies outside 1..16382.
bool resize_image_layer_planes(FloaterRecord* floater, int16_t top, int16_t left, int16_t bottom,
                               int16_t right);
bool resize_group_members(FloaterRecord* group, int16_t top, int16_t left, int16_t bottom, int16_t right);
bool resize_document_canvas(DocumentRecord* document, int16_t top, int16_t left, int16_t bottom,
                            int16_t right);

// Moves what lies on `record` after its planes were rebuilt with (left, top)
// added at its top-left, so that nothing shifts on the page; undo calls it
// with the amounts negated to move things back. `is_document` 1 for the
// canvas.
void extend_floater_planes(FloaterRecord* record, int16_t left, int16_t top, uint8_t is_document);

// Removes into the open step every top-level floater that no longer meets
// the canvas; then the current floater is set again.
void remove_floaters_outside(DocumentRecord* document);
// Unlinks and frees every path that no longer meets the canvas, in one
// selection undo step (label 251) opened at the first.
void remove_paths_outside(DocumentRecord* document);

// Trims a floater (a group: each member, recursively, then its bounds) to
// its non-transparent pixels inside the caller's open step. False when
// nothing was trimmed.
bool trim_floater_tree(FloaterRecord* floater);
// Only an image floater whose planes are not made to cover the document;
// a floater that is transparent everywhere is left as it is.
bool trim_floater_to_content(FloaterRecord* floater);

// Whole transparent rows and columns on each side of a plane of
// height x width (transparency byte 255 everywhere in them); false when
// every row is transparent.
bool count_transparent_margins(FloaterRecord* floater, CanvasAmounts* margins);

// ---- recording
void record_canvas_size(int16_t top, int16_t left, int16_t bottom, int16_t right);
// Token 265 with the cuts (positive numbers of rows and columns removed).
void record_crop(int16_t top, int16_t left, int16_t bottom, int16_t right);

// The token handler of "canvas_size" (135).
uint8_t script_canvas_size(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
