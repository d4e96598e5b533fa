// layers/shape_floater.h: making shape floaters.
//
// The program-wide default shape every new shape is copied from, the record
// and outline allocation, the numbered default names, the outlines of
// rectangles and ovals as Bézier points, the rectangle and oval shape tools
// (tools 11 and 12) that drag a new shape out with XOR feedback, the script
// command make_shape (token 176), the release of a shape tree and the queue
// through which the vector-art suite batches its shape changes.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct OktEventRecord;

// ShapeRecord.shape_kind
constexpr int16_t kShapeKindDefault = 100;
constexpr int16_t kShapeKindRectangle = 101;
constexpr int16_t kShapeKindOval = 102;
constexpr int16_t kShapeKindLine = 103;

// The bits every new shape takes from the template.
constexpr uint32_t kShapeTemplateBits = kFloaterFillOn | kFloaterStrokeOn | kShapeEvenOddFill;

// ShapePoint.flags of the outlines made here.
constexpr uint32_t kShapePointCorner = 0x110000; // rectangle corners: straight segments
constexpr uint32_t kShapePointSmooth = 0x10000;  // oval side midpoints

// The oval's control points lie this far (of 65536) from a side midpoint
// toward the box corner; the rest is the midpoint's share.
constexpr int32_t kOvalControlShare = 36162;
constexpr int32_t kOvalMidpointShare = 29374;

// The template's values (init_default_shape_attributes).
constexpr uint8_t kDefaultStrokeEnds = 0x11;
constexpr int32_t kDefaultStrokeWidth = 3 * kFixedOne;
constexpr int32_t kDefaultMiterLimit = 7 * kFixedOne;
constexpr int16_t kDefaultFlatness = 1;

// String list of the default shape names (a text, the counter appended), and
// its items by kind.
constexpr int16_t kShapeNamesList = 25;
constexpr int16_t kShapeNameOther = 11;
constexpr int16_t kShapeNameRectangle = 12;
constexpr int16_t kShapeNameOval = 13;
constexpr int16_t kShapeNameLine = 14;

// Undo label of a dragged or replayed shape, and the alert of a shape that
// cannot be made.
constexpr int16_t kLabelMakeShape = 176;
constexpr int16_t kAlertShapeOutOfMemory = 249;

// The tools.
constexpr int16_t kRectangleShapeTool = 11;
constexpr int16_t kOvalShapeTool = 12;

// Script token make_shape.
constexpr int16_t kTokenMakeShape = 176;
constexpr uint16_t kMakeShapeTokenFlags = 0x0002;
constexpr int32_t kMakeShapeTokenLength = 20;

// The default shape every new shape is copied from (init_default_shape_attributes).
extern ShapeRecord default_shape_template;
// Sets default_shape_template at start: all zero, then type 2, depth 1, not
// selected, fill on, kind 100, ends 0x11, stroke width 3.0, miter limit 7.0,
// flatness 1, both opacities full.
void init_default_shape_attributes();

// The shapes whose changes wait to be applied together.
struct ShapeChangeEntry {
    ShapeRecord* shape = nullptr;
    uint8_t bounds_mark = 0;
    uint8_t redraw_mark = 0;
};
constexpr int kShapeChangeQueueSize = 3;
struct ShapeChangeQueue {
    ShapeChangeEntry entries[kShapeChangeQueueSize];
    int16_t count = 0;
};
extern ShapeChangeQueue shape_change_queue;

// A zeroed shape record (type 2) with an empty child list, or null.
ShapeRecord* alloc_shape_record();
// Empties the lists and owned pointers of a record copied from another, so
// that the copy shares none of them.
void reset_shape_owned_fields(ShapeRecord* shape);
// Makes the shape's (n + 1) x 40-byte point handle and sets its point count
// to n: 0, or -1 with the point count 0 when the handle cannot be made.
int16_t alloc_shape_points(ShapeRecord* shape, int16_t n);
// The shape's points (point_count + 1 of them), or null without a handle.
ShapePoint* shape_points(ShapeRecord* shape);
const ShapePoint* shape_points(const ShapeRecord* shape);
// A layer name (a counted string of at most 31 characters, 32 bytes): item
// `item` of string list `list`, a space and the number.
void name_from_list(uint8_t* name, int16_t list, int16_t item, int32_t number);
// Raises the document's shape counter and names the shape by its kind's
// text of string list 25 followed by the counter.
void name_new_shape(DocumentRecord* document, ShapeRecord* shape, int16_t kind);
// A new shape copied from the template, named, of `kind`, with `point_count`
// points outlining `rect` (picture coordinates); `flags` replace the
// template's unless -1, and the template's fill, stroke and even-odd bits
// are always added. Null when memory is short.
ShapeRecord* new_shape_floater(DocumentRecord* document, const OktRect& rect, int16_t kind,
                               int16_t point_count, int16_t flags);
// As new_shape_floater; a null `rect` gives an outline at (0, 0).
ShapeRecord* new_shape_floater(DocumentRecord* document, const OktRect* rect, int16_t kind,
                               int16_t point_count, int16_t flags);
// Allocates n points and fills them with the outline of `kind` (101
// rectangle, 102 oval, others left zero) for `rect` (null: all zero); -1
// when the points cannot be made.
int16_t shape_outline_for_kind(ShapeRecord* shape, const OktRect* rect, int16_t n, int16_t kind);
// The four corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) with straight
// segments, the fifth point a copy of the first. `points` holds five.
void rectangle_points(ShapePoint* points, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The side midpoints bottom, right, top, left with their control points
// toward the box corners, the fifth point a copy of the first.
void oval_points(ShapePoint* points, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Frees the point handle, every child shape (recursively) and the record.
// The shape leaves shape_change_queue first.
void free_shape_floater(ShapeRecord* shape);

// Tools 11 (rectangle) and 12 (oval): drags a new shape out, tracking the
// pointer until the release (which it takes); true only when a drag goes on
// after it returns, which never happens: false.
bool shape_tool_mouse_down(OktEventRecord* event, int16_t tool);
// The XOR feedback of a shape drag for `rect` (picture coordinates): the
// one on screen is erased, then unless `erase_only` the new one is drawn.
void draw_shape_drag_feedback(const OktRect& rect, uint8_t erase_only, int16_t kind);
// Makes, records (token 176), notes for undo (label 176), adds on top and
// selects a shape of `kind` over `rect`; false (alert 249) when it cannot be
// made.
bool create_dragged_shape(const OktRect& rect, int16_t kind);

// Queues `shape` (null: none) with the marks given as set; flushes first
// when `flush` is set or the queue holds two entries already. A flush sets
// each shape's path-closed state, recomputes the bounds of marked shapes
// (and of their top-level groups) when `bounds_on_flush` is set, redraws
// the marked ones and marks the document changed.
void note_shape_changed(ShapeRecord* shape, uint8_t mark_bounds, uint8_t mark_redraw, uint8_t flush,
                        uint8_t bounds_on_flush);

// The union of the bounds of the front document's selected floaters into
// `out` (empty when none is selected); false when nothing is selected.
bool selected_floaters_bounds(OktRect* out);

// Token 176 "make_shape": register, parse, print, execute, describe.
uint8_t script_cmd_make_shape(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t flag);
// Records make_shape with the kind, rectangle and flags.
void record_make_shape(int16_t kind, const OktRect& rect, int16_t flags);
