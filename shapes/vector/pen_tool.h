// shapes/vector/pen_tool.h: the pen tool (tool 9), which draws shapes point
// by point, the deletion of an open path's end point, the pen cursors, and
// the snapping and drag loop that the point and handle drags share with it.
//
// Each press lays down an anchor and its drag pulls out a smooth handle; a
// press on an end point of an open shape continues it, on the first point
// of the path being drawn closes it, on its last point turns that point into
// a corner. Every press and every deletion is one undo step and ends by
// recording one command ("pen_point", "delete_back"); while it runs nothing
// else is recorded. Points are 16.16 picture coordinates. Front document and
// its window; user-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct OktEventRecord;

// Undo labels.
constexpr int16_t kLabelNewPenPath = 189;
constexpr int16_t kLabelPenPointAdded = 190;
constexpr int16_t kLabelEndPointDeleted = 192;

// Cursors.
constexpr int16_t kCursorPen = 141;
constexpr int16_t kCursorPointDrag = 143;
constexpr int16_t kCursorFreehandOverEnd = 151;
constexpr int16_t kCursorPenCloses = 152;
constexpr int16_t kCursorPenOverEnd = 153;
constexpr int16_t kCursorFreehand = 212;

// A pen path never grows past this many points (the count is 16 bits, and
// the block holds one more as the closing copy).
constexpr int32_t kMaxPenPathPoints = 32766;

// A press of tool 9: with the command key the shape selection click, else
// pen_tool_click with the pressed point.
void pen_tool_event(OktEventRecord* event);
// One pen press: p1 pressed, p2 released. With an event both come from the
// mouse (snapped) and the drag is tracked; without one (the replay of
// "pen_point") they are given and the drag is one step to p2 when it
// differs from p1. False when nothing was done (no document, no memory, a
// path already at kMaxPenPathPoints).
bool pen_tool_click(OktEventRecord* event, FixedPoint p1, FixedPoint p2);
// Deletes the one selected point when it ends an open path (a one-point
// path goes as a whole) and records "delete_back"; false when the
// selection is anything else.
bool delete_path_end_point();
// After a shape left the document: the first selected layer becomes
// current (its item selection recorded), or the canvas; the channel list,
// the palettes and the menus follow.
void reselect_after_shape_delete();
// The cursor of tools 9 and 10 over the front document at the event's
// (local) point, set and answered.
int16_t pen_tool_cursor(const OktEventRecord* event);
// The pen, the quick curve or the convert-point tool is current: the tools
// that draw and reshape single points, whose anchors and handles show.
bool point_tool_current();
// Shows the point, rounded to whole pixels, in the info palette when it
// differs from the last one shown.
void show_tracking_point(FixedPoint point);

// ---- shared with the point and handle drags

// lock_shape for a scope; release() ends it early.
class ShapeLock {
  public:
    explicit ShapeLock(ShapeRecord* shape) : shape_(shape), mine_(lock_shape(shape)) {}
    ~ShapeLock() { release(); }
    ShapeLock(const ShapeLock&) = delete;
    ShapeLock& operator=(const ShapeLock&) = delete;
    void release()
    {
        unlock_shape(shape_, mine_);
        mine_ = false;
    }

  private:
    ShapeRecord* shape_;
    bool mine_;
};

inline bool leaves_segment(const ShapePoint& point)
{
    return (point.flags & kShapePointKindMask) != 0;
}
inline bool outline_is_open(const ShapeRecord& outline)
{
    return (outline.flags & kShapeOpenPath) != 0;
}

// Shows cursor `id` when it is loaded.
void show_shape_cursor(int16_t id);
// Entry n of the outline made equal to entry 0 again.
void refresh_closing_copy(ShapeRecord* outline);

// A press of a point tool: with the command key the shape selection
// click, else `click` with the event (its points taken from the mouse).
using PointToolClick = bool (*)(OktEventRecord* event, FixedPoint start, FixedPoint end);
void point_tool_press(OktEventRecord* event, PointToolClick click);

// The window point snapped as the shape tools snap it: to the grid when its
// snapping is on (the window point follows), else to the guides when they
// snap; answers its 16.16 picture point.
FixedPoint snap_tracked_point(DocumentRecord& document, OktPoint* window_point);

// One drag of a point or handle: what it draws and how each pointer
// position changes the points.
class PointDragStep {
  public:
    // Draws what the steps change, by exclusive-or: twice restores the window.
    virtual void draw() = 0;
    // Applies the pointer (16.16 picture).
    virtual void apply(FixedPoint pointer) = 0;

  protected:
    ~PointDragStep() = default;
};

struct PointDragOptions {
    bool show_tracking = true;   // the info palette follows the pointer
    bool replay_unmoved = false; // without an event, step even when end equals start
    bool slow_start = false;     // nothing moves for 30 ticks unless the pointer goes 7 pixels
};

// With an event: draws, then until the button is released applies every new
// snapped pointer position between an erase and a draw, and erases at the
// end. Without one: applies `end` once (see the options). Answers whether a
// step was applied; *last gets the last pointer applied (start when none).
bool run_point_drag(DocumentRecord& document, const OktEventRecord* event, FixedPoint start, FixedPoint end,
                    PointDragStep& step, const PointDragOptions& options, FixedPoint* last);

// Draws by exclusive-or the segments that meet at point `index` of the
// outline and the handles at it.
void draw_point_neighbourhood(DocumentRecord* document, ShapeRecord* outline, int32_t index);

// `origin` moved `length` along (dx, dy); `origin` itself when (dx, dy) is
// zero. 16.16, saturating.
FixedPoint point_along(FixedPoint origin, int64_t dx, int64_t dy, int32_t length);
// 2 x anchor - p, saturating.
FixedPoint mirror_point(FixedPoint anchor, FixedPoint p);
// |a - b| by fixed_hypot, the difference saturated to 32 bits.
int32_t point_distance(FixedPoint a, FixedPoint b);
