// layers/scale_floater_frame.cpp: the Scale dialog's frame: its points, the
// drags of its corners and edges, its hit test and its XOR drawing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layers/layer_adjuster_internal.h"
#include "layers/scale_floater.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"

// Keeps the frame's geometry in picture pixels as doubles and turns it into window pixels only for
// drawing and hit testing. A drag runs begin, moves, end: begin stores the pointer, the ratio and
// the percentages, each move shifts the corners by what the pointer added since the last one, and
// end compares the final extents with those at the start. The corners carry the state; the
// midpoints are derived from them after each change.
ScaleFrame g_scale_frame;

namespace {

constexpr int16_t kFrameHitHalf = 2; // a 5 x 5 square about each point
constexpr int16_t kFrameHandleHalf = 2;

ScaleFramePoint mean_point(const ScaleFramePoint& a, const ScaleFramePoint& b)
{
    return ScaleFramePoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

// The corner that shares the dragged corner's x, the one that shares its y,
// and the opposite one.
struct CornerRoles {
    int same_x, same_y, opposite;
};
// Indexed by corner, clockwise from the top left: dragging P0 takes P3 along sideways and P1 along
// vertically, with P2 opposite. The rows must match the corner order of ScaleFrame, or the
// rectangle would lose its shape.
constexpr CornerRoles kCornerRoles[4] = {{3, 1, 2}, {2, 0, 3}, {1, 3, 0}, {0, 2, 1}};

void drag_corner(ScaleFrameDrag* drag, ScaleFrame* frame, ScaleFramePoint point)
{
    const int k = drag->handle - kScaleHandleP0;
    double dx = point.x - drag->last_point.x, dy = point.y - drag->last_point.y;
    if (drag->constrain) {
        // Along the diagonal: the larger side decides.
        const double sign = (k == 1 || k == 3) ? -1.0 : 1.0;
        // P1 and P3 lie on the rising diagonal, where outward x and y have opposite signs;
        // flipping y lets all four corners share one formula. With ratio 2, P1 pulled by (20, -3)
        // gives total_y = 20 / 2 = 10, flipped back to -10, so the corner moves by (20, -10). With
        // ratio 0.5, a pull of (3, -20) becomes (10, -20).
        double total_x = point.x - drag->start_point.x;
        double total_y = (point.y - drag->start_point.y) * sign;
        if (drag->ratio > 1.0)
            total_y = total_x / drag->ratio;
        else
            total_x = drag->ratio * total_y;
        total_y *= sign;
        // The totals run from the start of the drag; only the part beyond the previous step is
        // added, since the frame already holds the rest.
        dx = total_x - drag->last_total_x;
        dy = total_y - drag->last_total_y;
        drag->last_total_x = total_x;
        drag->last_total_y = total_y;
    }
    const CornerRoles& roles = kCornerRoles[k];
    frame->corner[k].x += dx;
    frame->corner[k].y += dy;
    frame->corner[roles.same_x].x += dx;
    frame->corner[roles.same_y].y += dy;
    // Opposite corners move by opposite amounts, so the centre stays put and the extent changes
    // twice as fast: P2 pulled 10 to the right on a width of 100 gives 120.
    if (drag->symmetric) {
        frame->corner[roles.opposite].x -= dx;
        frame->corner[roles.opposite].y -= dy;
        frame->corner[roles.same_y].x -= dx; // it shares the opposite corner's x
        frame->corner[roles.same_x].y -= dy; // and this one its y
    }
}

// The top or bottom edge; with constrain the sides follow by t x r (halved
// when not symmetric), t the outward movement since the drag began.
void drag_horizontal_edge(ScaleFrameDrag* drag, ScaleFrame* frame, ScaleFramePoint point, bool top)
{
    const double dy = point.y - drag->last_point.y;
    const int a = top ? 0 : 3, b = top ? 1 : 2; // the dragged edge's left and right corners
    const int c = top ? 3 : 0, d = top ? 2 : 1; // the opposite edge's
    frame->corner[a].y += dy;
    frame->corner[b].y += dy;
    if (drag->symmetric) {
        frame->corner[c].y -= dy;
        frame->corner[d].y -= dy;
    }
    if (!drag->constrain)
        return;
    const double t = top ? drag->start_point.y - point.y : point.y - drag->start_point.y;
    // Makes the width grow by ratio times the growth in height. With ratio 2 and the edge pulled
    // out by 10, the symmetric height grows by 20 and each side moves 20, width 40 more; otherwise
    // the height grows by 10 and each side moves 10.
    const double amount = t * drag->ratio * (drag->symmetric ? 1.0 : 0.5);
    const double step = amount - drag->last_total_x;
    drag->last_total_x = amount;
    frame->corner[0].x -= step;
    frame->corner[3].x -= step;
    frame->corner[1].x += step;
    frame->corner[2].x += step;
}

// The right or left edge, the axes exchanged: the top corners rise and the
// bottom ones fall by t / r.
void drag_vertical_edge(ScaleFrameDrag* drag, ScaleFrame* frame, ScaleFramePoint point, bool right)
{
    const double dx = point.x - drag->last_point.x;
    const int a = right ? 1 : 0, b = right ? 2 : 3;
    const int c = right ? 0 : 1, d = right ? 3 : 2;
    frame->corner[a].x += dx;
    frame->corner[b].x += dx;
    if (drag->symmetric) {
        frame->corner[c].x -= dx;
        frame->corner[d].x -= dx;
    }
    // A frame one pixel wide has ratio 0, and the division below would give no finite result.
    if (!drag->constrain || drag->ratio == 0.0)
        return;
    const double t = right ? point.x - drag->start_point.x : drag->start_point.x - point.x;
    // With ratio 2 and the edge pulled out by 10 symmetrically, the width grows by 20, and the top
    // and bottom move 5 each, height 10 more.
    const double amount = t / drag->ratio * (drag->symmetric ? 1.0 : 0.5);
    const double step = amount - drag->last_total_y;
    drag->last_total_y = amount;
    frame->corner[0].y -= step;
    frame->corner[1].y -= step;
    frame->corner[3].y += step;
    frame->corner[2].y += step;
}

double held_percent(double percent)
{
    // An edge dragged past its opposite gives a negative extent, so -20 also ends as 5; exactly
    // 0.1 is kept.
    if (percent < kScalePercentMinimum)
        return kScaleDragFloor;
    return std::min(percent, kScalePercentMaximum);
}

OktPoint frame_point_in_window(DocumentRecord* document, ScaleFramePoint p)
{
    // The clamp makes the product fit a signed 32-bit value: 32767 x 65536 is 2147418112. Drawing
    // and hit testing both come through here, so the squares shown are the squares that respond.
    const FixedPoint picture{int32_t(std::lround(std::clamp(p.x, -32768.0, 32767.0) * 65536.0)),
                             int32_t(std::lround(std::clamp(p.y, -32768.0, 32767.0) * 65536.0))};
    return picture_fixed_to_window_point(*document, picture_to_window_fixed(*document, picture));
}

} // namespace

void init_scale_frame(const OktRect& rect, ScaleFrame* frame)
{
    frame->corner[0] = ScaleFramePoint{double(rect.left), double(rect.top)};
    // The last pixel, not the edge beyond it: left 10 and right 110 give corners at 10 and 109,
    // and a rectangle one pixel wide has extent 0.
    frame->corner[1] = ScaleFramePoint{double(rect.right - 1), double(rect.top)};
    frame->corner[2] = ScaleFramePoint{double(rect.right - 1), double(rect.bottom - 1)};
    frame->corner[3] = ScaleFramePoint{double(rect.left), double(rect.bottom - 1)};
    update_scale_frame_midpoints(frame);
}

void update_scale_frame_midpoints(ScaleFrame* frame)
{
    frame->middle[0] = mean_point(frame->corner[0], frame->corner[1]);
    frame->middle[1] = mean_point(frame->corner[1], frame->corner[2]);
    frame->middle[2] = mean_point(frame->corner[2], frame->corner[3]);
    frame->middle[3] = mean_point(frame->corner[0], frame->corner[3]);
}

void rescale_scale_frame(ScaleFrame* frame, double old_h, double new_h, double old_v, double new_v)
{
    ScaleFramePoint m{};
    for (const ScaleFramePoint& c : frame->corner) {
        m.x += c.x / 4.0;
        m.y += c.y / 4.0;
    }
    // Going from 100 to 50 percent gives 0.5: corners at x 10 and 110, with mean 60, end at 35 and
    // 85. An old percentage of 0 leaves its axis unchanged.
    const double sx = old_h != 0.0 ? new_h / old_h : 1.0;
    const double sy = old_v != 0.0 ? new_v / old_v : 1.0;
    for (ScaleFramePoint& c : frame->corner) {
        c.x = m.x + (c.x - m.x) * sx;
        c.y = m.y + (c.y - m.y) * sy;
    }
    update_scale_frame_midpoints(frame);
}

double scale_frame_ratio(const ScaleFrame& frame)
{
    const double height = frame.corner[3].y - frame.corner[0].y;
    return height != 0.0 ? (frame.corner[1].x - frame.corner[0].x) / height : 1.0;
}

void scale_frame_drag_begin(ScaleFrameDrag* drag, const ScaleFrame& frame, int16_t handle,
                            ScaleFramePoint point, const ScalePercent& percent, double ratio, bool constrain,
                            bool symmetric)
{
    *drag = ScaleFrameDrag{};
    drag->handle = handle;
    drag->constrain = constrain;
    drag->symmetric = symmetric;
    drag->start = frame;
    drag->start_point = point;
    drag->last_point = point;
    drag->width = frame.corner[1].x - frame.corner[0].x;
    drag->height = frame.corner[3].y - frame.corner[0].y;
    drag->ratio = std::isfinite(ratio) ? ratio : 1.0;
    // Kept because the frame may already be scaled when the drag begins: at 50 percent, widening
    // it from 100 to 150 ends at 1.5 x 0.5 x 100 = 75.
    drag->factor_x = double(percent.h) / 100.0;
    drag->factor_y = double(percent.v) / 100.0;
}

void scale_frame_drag_move(ScaleFrameDrag* drag, ScaleFrame* frame, ScaleFramePoint point)
{
    switch (drag->handle) {
    case kScaleHandleP0:
    case kScaleHandleP1:
    case kScaleHandleP2:
    case kScaleHandleP3:
        drag_corner(drag, frame, point);
        break;
    case kScaleHandleM0:
    case kScaleHandleM2:
        drag_horizontal_edge(drag, frame, point, drag->handle == kScaleHandleM0);
        break;
    case kScaleHandleM1:
    case kScaleHandleM3:
        drag_vertical_edge(drag, frame, point, drag->handle == kScaleHandleM1);
        break;
    default:
        return;
    }
    // Set only after the handlers have run, as they take their step from the previous pointer
    // position.
    drag->last_point = point;
    update_scale_frame_midpoints(frame);
}

void scale_frame_drag_end(const ScaleFrameDrag& drag, const ScaleFrame& frame, ScalePercent* percent)
{
    // A frame without extent along an axis tells nothing about it.
    if (drag.width != 0.0)
        percent->h =
            float(held_percent((frame.corner[1].x - frame.corner[0].x) / drag.width * drag.factor_x * 100.0));
    if (drag.height != 0.0)
        percent->v = float(
            held_percent((frame.corner[3].y - frame.corner[0].y) / drag.height * drag.factor_y * 100.0));
}

bool scale_frame_hit(DocumentRecord* document, ScaleFramePoint frame_point, OktPoint window_point)
{
    if (document == nullptr)
        return false;
    const OktPoint p = frame_point_in_window(document, frame_point);
    // Measured in window pixels, so the target keeps its size at any magnification: a point at 100
    // answers from 98 to 102.
    return std::abs(window_point.h - p.h) <= kFrameHitHalf && std::abs(window_point.v - p.v) <= kFrameHitHalf;
}

int16_t scale_frame_handle_at(DocumentRecord* document, const ScaleFrame& frame, OktPoint window_point)
{
    // Entry i must be the point of handle value i, which is why M2 stands before M1. Corners come
    // first and win where their squares overlap a midpoint's on a small frame.
    const ScaleFramePoint* const order[8] = {&frame.corner[0], &frame.corner[1], &frame.corner[2],
                                             &frame.corner[3], &frame.middle[0], &frame.middle[2],
                                             &frame.middle[1], &frame.middle[3]};
    for (int16_t i = 0; i < 8; ++i)
        if (scale_frame_hit(document, *order[i], window_point))
            return int16_t(kScaleHandleP0 + i);
    return kScaleHandleNone;
}

void draw_scale_frame(DocumentRecord* document, const ScaleFrame& frame)
{
    if (document == nullptr || document->window == nullptr)
        return;
    // Drawing the same frame twice restores the pixels, provided neither its points nor the view
    // mapping changed in between.
    XorFeedbackScope xor_pen(document->window, document->window_rect);
    OktPoint c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = frame_point_in_window(document, frame.corner[i]);
    OktMoveTo(c[3].h, c[3].v);
    for (const OktPoint& p : c)
        OktLineTo(p.h, p.v);
    // The eight handles, small squares inverted about each point.
    const ScaleFramePoint* const handles[8] = {&frame.corner[0], &frame.corner[1], &frame.corner[2],
                                               &frame.corner[3], &frame.middle[0], &frame.middle[1],
                                               &frame.middle[2], &frame.middle[3]};
    for (const ScaleFramePoint* h : handles) {
        const OktPoint p = frame_point_in_window(document, *h);
        // The bottom and right bounds are exclusive, hence the + 1: a point at 100 covers 98 to
        // 102.
        const OktRect box{int16_t(p.v - kFrameHandleHalf), int16_t(p.h - kFrameHandleHalf),
                          int16_t(p.v + kFrameHandleHalf + 1), int16_t(p.h + kFrameHandleHalf + 1)};
        OktPaintRect(&box);
    }
}
