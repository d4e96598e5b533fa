// shapes/vector/freehand_curve.h: the freehand tools and quick curves.
//
// Two tools draw by hand: Quick Curve (tool 10) makes a shape layer of the
// line, or extends the selected end of an open shape, and the Lasso (tool 5)
// turns the line into a selection path. The pointer is sampled while the
// button stays down, smoothed into a feedback line of at most 1250 points,
// thinned and fitted with cubic Bézier segments. A quick curve records itself
// as "quick_curve_data" carrying the finished shape's entry (not the
// samples), so a replay makes the same points; "quick_curve_close" closes
// the selected open shapes.
//
//     quick_curve_data size 312
//       hex_data  006C0002...
//
// Token 187: the header {187, 0, 12 + size}, the u32 size, then the shape
// list blob of the new shape (shape_chunk.h). Token 188: the bare header.
// The sample ring, the feedback line and the freehand mode are single
// instances: user-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct OktEventRecord;

constexpr int16_t kLassoTool = 5;
constexpr int16_t kQuickCurveTool = 10;

constexpr int16_t kTokenQuickCurveData = 187;
constexpr int16_t kTokenQuickCurveClose = 188;
constexpr int32_t kQuickCurveDataHeader = 12; // the token header and the size word
constexpr int32_t kQuickCurveDataLimit = 100000000;
constexpr int32_t kQuickCurvePiece = 32000;

// Undo labels: a continued shape, a new one, a closed one, a lasso selection.
constexpr int16_t kLabelContinueCurve = 186;
constexpr int16_t kLabelQuickCurve = 187;
constexpr int16_t kLabelCloseShape = 188;
constexpr int16_t kLabelLassoSelection = 234;
constexpr int16_t kLabelDropSelection = 30;

// The feedback line holds at most this many points; so does a fit's input.
constexpr int32_t kFreehandMaxPoints = 1250;
// Ends of a line this close (window pixels, both axes) close the outline.
constexpr int32_t kFreehandClosingPixels = 4;

// One accepted pointer sample: 16.16 window coordinates, ticks, pressure and
// the pen's tilt, bearing and wheel.
struct PenSample {
    int32_t x = 0, y = 0;
    int32_t time = 0;
    int32_t pressure = 0;
    int32_t tilt = 0, bearing = 0, wheel = 0;
};

// A sample is refused when it lies under 2 square pixels from the last
// accepted one, or under 10 within 3 ticks of it.
constexpr int32_t kSampleLeastSquare = 2;
constexpr int32_t kSampleQuickSquare = 10;
constexpr int32_t kSampleQuickTicks = 3;
// A middle sample this far (16.16 window pixels) from the chord of its
// neighbours is a corner and is kept as it is; nearer, it is smoothed.
constexpr int32_t kCornerDistance = 0x50000;

// True when the sample at (dx, dy) whole window pixels and `ticks` after
// the last accepted one is refused.
constexpr bool sample_refused(int32_t dx, int32_t dy, int32_t ticks)
{
    const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
    return d2 < kSampleLeastSquare || (ticks < kSampleQuickTicks && d2 < kSampleQuickSquare);
}

// The point and pressure emitted for the middle sample b of a, b, c: the
// (a + 2b + c) / 4 average, or b itself at a corner (the pressure is always
// averaged). Window 16.16 coordinates.
PenSample smooth_pen_sample(const PenSample& a, const PenSample& b, const PenSample& c);

// ---- fitting

// One point of the fitting input (72 bytes): picture pixels, pressure
// (1.0 full), straightness w, turn s, incoming and outgoing unit tangents.
struct FitPoint {
    double x, y, pressure;
    double w, s;
    double in_x, in_y, out_x, out_y;
};
static_assert(sizeof(FitPoint) == 72);

// Thins the 16.16 picture points (pressures follow them) in place: a point
// within 4096 (1/16 pixel) of the next one on both axes goes, then the middle
// one of three collinear points. The new count.
int32_t thin_freehand_points(FixedPoint* points, int32_t* pressures, int32_t count);
// Thins and fits the points (at most 1250 are taken) into a new shape appended
// to the front document's layers; null when memory is short or nothing is
// there to fit. A line ending within 4 window pixels of its start is closed.
ShapeRecord* fit_freehand_curve(FixedPoint* points, int32_t* pressures, int32_t count);
// Segments and fits `count` points (with entry `count` for a closed curve)
// into a new shape appended to the front document's layers; null when it
// cannot be made.
ShapeRecord* fit_bezier_segments(FitPoint* fit, int32_t count, bool closed);
// Appends the fitted segment from point a to point b (b = count: the wrap to
// point 0), or splits it in the middle when its turn passes a right angle
// or a handle would reach past its chord. A segment between neighbours
// never splits.
void fit_bezier_segment(ShapeRecord* shape, const FitPoint* fit, int32_t a, int32_t b);
// Appends the end point of an open curve: no segment, both handles on it.
void append_curve_end_point(ShapeRecord* shape, const FitPoint& end);

// ---- finishing

// The one selected anchor of the document's shapes into `out`; false when
// none or several are selected.
bool sole_selected_anchor(DocumentRecord* document, PointRef* out);

// The open shape a stroke continues, found at the press.
struct FreehandContinuation {
    ShapeRecord* shape = nullptr; // null: a new shape
    bool at_first_point = false;
    FixedPoint end{};
};
// The continuation when exactly one anchor is selected and it is the first
// or last point of an open shape.
FreehandContinuation find_freehand_continuation(DocumentRecord* document);

// Makes the fitted shape part of the document as one undo step (none for
// the Lasso): it extends `from.shape` when it starts at its end, else stands
// as a new shape with the default colours the shape preferences choose. The
// resulting shape.
ShapeRecord* finish_freehand_shape(ShapeRecord* fitted, const FreehandContinuation& from, int16_t tool);

// The press of tools 5 and 10: samples, fits and finishes the stroke. `mode`
// is the Lasso's (0 new, 1 add, 2 inverted).
void freehand_tool_mouse_down(OktEventRecord* event, int16_t mode);
// Shows the 16.16 picture point, to whole pixels, in the Info palette when it moved.
void show_pen_position(FixedPoint point);

// Closes the open shape with a straight segment back to its first point as
// one undo step, fills and strokes it as the shape preferences choose and
// records "quick_curve_close". False when the layer is no open shape of two
// points or more.
bool close_shape_path(FloaterRecord* layer);
// "Close Selection": every selected open shape closed.
void close_selection();

// With exactly one anchor selected: the selection moves to the first, the
// last, the next (stopping at the last) or the previous (stopping at the
// first) point of its outline. False when not exactly one anchor is selected.
bool select_first_shape_point();
bool select_last_shape_point();
bool select_next_shape_point();
bool select_previous_shape_point();

// The Lasso's mode; values outside 0 to 2 are ignored.
void set_freehand_mode(int16_t mode);
int16_t freehand_mode();

// ---- the script commands

// Token 187 of the shape into every recording session.
void record_quick_curve_data(const ShapeRecord* shape);
void record_quick_curve_close();
uint8_t quick_curve_data_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t keyword_flag);
uint8_t quick_curve_close_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag);

// Binds "close_selection" and the four point steps to their routines; a start-up step.
void bind_freehand_commands();
