// brush/segment_renderer.cpp: the line-segment renderer: the joint rule,
// segment bounds, the pick-up average, wrap-around copies and the per-tile
// clip that hands a segment to the line rasterizers.
#include "brush/segment_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "brush/engine_helpers.h"
#include "brush/line_rasterizer.h"
#include "brush/stroke_state.h"
#include "raster/float_helpers.h"
#include "toolkit/rounding.h"

namespace {

bool segment_rect_empty(const IntRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

int32_t stroke_selection_kind_for_segment()
{
    return stroke_selection != nullptr ? stroke_selection->kind : 0;
}

bool paints_selection_plane()
{
    const int32_t kind = stroke_selection_kind_for_segment();
    return kind >= 1 && kind <= 4;
}

// The joint rule: a bristle path that turns between shallow and steep while
// running along one diagonal (dx > 0 and dy < 0, or dx < 0 and dy > 0) would
// lay the shared end pixel twice; the new segment then starts one pixel on
// along its own major axis, staying on its line.
void segment_joint_rule(const float* previous, float* x0, float* y0, float x1, float y1)
{
    if (previous == nullptr || previous[2] != *x0 || previous[3] != *y0)
        return;
    const float pdx = previous[2] - previous[0], pdy = previous[3] - previous[1];
    const float dx = x1 - *x0, dy = y1 - *y0;
    const bool previous_shallow = std::fabs(pdx) > std::fabs(pdy);
    const bool shallow = std::fabs(dx) > std::fabs(dy);
    if (previous_shallow == shallow)
        return;
    const bool same_diagonal =
        (pdx > 0 && pdy < 0 && dx > 0 && dy < 0) || (pdx < 0 && pdy > 0 && dx < 0 && dy > 0);
    if (!same_diagonal)
        return;
    if (shallow) {
        *x0 += 1.0f;
        *y0 += dy / dx;
    } else {
        *y0 += 1.0f;
        *x0 += dx / dy;
    }
}

// Bounds along one segment given by its major and minor coordinates, ends
// ordered on the major axis and the pixel centre offset already added on the
// minor one: [major_lo, major_hi) x [minor_lo, minor_hi); false when empty.
bool segment_axis_bounds(float major0, float minor0, float major1, float minor1, int32_t half_width,
                         int32_t* major_lo, int32_t* major_hi, int32_t* minor_lo, int32_t* minor_hi)
{
    *major_lo = line_fix(major0) >> 16;
    *major_hi = int32_t((int64_t(line_fix(major1)) + 0xFFFF) >> 16);
    if (*major_lo >= *major_hi)
        return false;
    // The line's minor coordinate at the first pixel edge against the far end
    // (no division along an axis: the slope is 0 there).
    const float rise = minor1 - minor0;
    const float slope = rise == 0.0f ? 0.0f : rise / (major1 - major0);
    const float at_edge = minor0 + slope * (float(*major_lo) - major0);
    const int64_t low = int64_t(line_fix(std::min(at_edge, minor1))) - half_width;
    const int64_t high = int64_t(line_fix(std::max(at_edge, minor1))) + half_width;
    *minor_lo = int32_t(low >> 16);
    *minor_hi = int32_t((high + 0xFFFF) >> 16);
    return true;
}

// 16.16 half-width, across the minor axis, of a line one pixel wide.
int32_t segment_half_width(float major, float minor)
{
    // Along an axis the formula below gives 0, raised to the half pixel.
    if (minor == 0.0f)
        return 0x8000;
    const double reciprocal_length =
        rsqrt_correction(double(major) * major + double(minor) * minor, 0.5f, 3.0f);
    const float ratio = minor != 0.0f ? major / minor : 0.0f;
    const float h = float((minor + major * ratio) * reciprocal_length) * (minor / major) * 0.5f;
    return std::max(std::abs(line_fix(h)), 0x8000);
}

// One channel of the pick-up average: rounded half up, clamped to a byte.
uint32_t segment_average_channel(float sum, float k)
{
    return uint32_t(std::clamp<int32_t>(round_to_short(sum * k), 0, 255));
}

} // namespace

void SegmentRenderer::Reset()
{
    color_view = nullptr;
    water_view = nullptr;
    byte_view = nullptr;
    mask_byte = 0;
    result_color = nullptr;
    tile_clip_left = tile_clip_top = tile_clip_right = tile_clip_bottom = 0;
    row_proc = nullptr;
    row_proc_data = nullptr;
    previous_segment = nullptr;
    // Segments queued and never flushed belong to no stroke any more.
    queue_.Clear();
    queue_touched_.SetEmpty();
}

void SegmentRenderer::SegmentBounds(float x0, float y0, float x1, float y1, IntRect* out) const
{
    out->SetEmpty();
    const float dx = x1 - x0, dy = y1 - y0;
    const bool shallow = std::fabs(dx) > std::fabs(dy);
    IntRect r;
    if (shallow) {
        y0 += 0.5f;
        y1 += 0.5f;
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        if (!segment_axis_bounds(x0, y0, x1, y1, segment_half_width(dx, dy), &r.left, &r.right, &r.top,
                                 &r.bottom))
            return;
    } else {
        x0 += 0.5f;
        x1 += 0.5f;
        if (dy == 0.0f)
            return;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        if (!segment_axis_bounds(y0, x0, y1, x1, segment_half_width(dy, dx), &r.top, &r.bottom, &r.left,
                                 &r.right))
            return;
    }
    if (r.right <= stroke_clip_left || r.left >= stroke_clip_right || r.bottom <= stroke_clip_top ||
        r.top >= stroke_clip_bottom)
        return;
    out->left = std::max(r.left, stroke_clip_left);
    out->top = std::max(r.top, stroke_clip_top);
    out->right = std::min(r.right, stroke_clip_right);
    out->bottom = std::min(r.bottom, stroke_clip_bottom);
}

bool SegmentRenderer::RenderSegment(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1,
                                    float opacity1, uint32_t color1, IntRect* touched, bool pickUp)
{
    segment_joint_rule(previous_segment, &x0, &y0, x1, y1);
    const bool depth_pass = engine_depth_pass != 0;
    const bool selection_plane = paints_selection_plane();
    if (pickUp) {
        if (depth_pass)
            depth_sum = 0.0f;
        else if (selection_plane)
            mask_sum = 0.0f;
        else
            red_sum = green_sum = blue_sum = 0.0f;
        weight_sum = 0.0f;
    }
    touched->SetEmpty();
    const int16_t mode = segment_plane_mode(target_layer, picture, true);
    int16_t wrap_step = 0;
    for (;;) {
        IntRect bounds;
        SegmentBounds(x0, y0, x1, y1, &bounds);
        if (!segment_rect_empty(bounds)) {
            touched->Union(bounds);
            SegmentTileData data{this, x0, y0, opacity0, color0, x1, y1, opacity1, color1, uint8_t(pickUp)};
            OktRect rect;
            bounds.ToMacRect(&rect);
            TilePlaneInfo plane{};
            run_segment_tiles(TileRunRequest{target_layer, mode, &rect, &plane, &data}, segment_tile_proc);
        }
        int16_t end_step = wrap_step;
        if (!wrap_around_point(&wrap_step, &x0, &y0, picture))
            break;
        wrap_around_point(&end_step, &x1, &y1, picture);
    }
    if (!pickUp)
        return true;
    if (weight_sum == 0.0f)
        return false;
    const float k = 1.0f / weight_sum;
    uint32_t value = 0;
    if (depth_pass)
        value = uint32_t(int32_t(k * depth_sum));
    else if (selection_plane)
        value = uint32_t(int32_t(k * mask_sum));
    else
        value = segment_average_channel(blue_sum, k) | segment_average_channel(green_sum, k) << 8 |
                segment_average_channel(red_sum, k) << 16;
    if (result_color != nullptr)
        *result_color = value;
    return true;
}

void SegmentRenderer::QueueSegment(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1,
                                   float opacity1, uint32_t color1)
{
    segment_joint_rule(previous_segment, &x0, &y0, x1, y1);
    int16_t wrap_step = 0;
    for (;;) {
        IntRect bounds;
        SegmentBounds(x0, y0, x1, y1, &bounds);
        if (!segment_rect_empty(bounds)) {
            if (queue_.full())
                DrawQueue();
            queue_.Push({x0, y0, opacity0, color0, x1, y1, opacity1, color1}, bounds);
            queue_touched_.Union(bounds);
        }
        int16_t end_step = wrap_step;
        if (!wrap_around_point(&wrap_step, &x0, &y0, picture))
            break;
        wrap_around_point(&end_step, &x1, &y1, picture);
    }
}

void SegmentRenderer::FlushSegments(IntRect* touched)
{
    DrawQueue();
    *touched = queue_touched_;
    queue_touched_.SetEmpty();
}

void SegmentRenderer::DrawQueue()
{
    if (!queue_.empty())
        queue_.Drain(target_layer, segment_plane_mode(target_layer, picture, true), this,
                     segment_queue_tile_proc);
}

void SegmentRenderer::RenderInTile(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1,
                                   float opacity1, uint32_t color1, IntRect* touched, bool pickUp,
                                   int16_t docOffsetX, int16_t docOffsetY, FloaterRecord* maskLayer)
{
    touched->SetEmpty();
    float t0 = 0.0f, t1 = 1.0f;
    if (!ClipToTile(&x0, &y0, &opacity0, &t0, &color0, &x1, &y1, &opacity1, &t1, &color1))
        return;
    // Ordering the ends swaps t with them: a segment drawn against its
    // direction of travel has t falling, which tells the rasterizer where
    // the stroke-order start is.
    const bool shallow = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    if (shallow) {
        y0 += 0.5f;
        y1 += 0.5f;
        if (x0 > x1) {
            std::swap(x0, x1), std::swap(y0, y1), std::swap(opacity0, opacity1);
            std::swap(t0, t1), std::swap(color0, color1);
        }
        RasterizeShallow(x0, y0, opacity0, t0, color0, x1, y1, opacity1, t1, color1, touched, pickUp,
                         docOffsetX, docOffsetY, maskLayer);
        return;
    }
    x0 += 0.5f;
    x1 += 0.5f;
    if (y1 == y0)
        return;
    if (y0 > y1) {
        std::swap(x0, x1), std::swap(y0, y1), std::swap(opacity0, opacity1);
        std::swap(t0, t1), std::swap(color0, color1);
    }
    RasterizeSteep(x0, y0, opacity0, t0, color0, x1, y1, opacity1, t1, color1, touched, pickUp, docOffsetX,
                   docOffsetY, maskLayer);
}

namespace {

// Outcodes against the grown tile clip.
constexpr int kSegmentOutRight = 1, kSegmentOutLeft = 2, kSegmentOutAbove = 4, kSegmentOutBelow = 8;
constexpr int kSegmentMaxClipSteps = 8;
constexpr float kSegmentClipMargin = 2.0f;

struct SegmentClipEnd {
    float* x;
    float* y;
    float* opacity;
    float* t;
    uint32_t* color;
};

struct SegmentClipBox {
    float left, top, right, bottom;

    int Code(float x, float y) const
    {
        return (x > right ? kSegmentOutRight : 0) | (x < left ? kSegmentOutLeft : 0) |
               (y > bottom ? kSegmentOutBelow : 0) | (y < top ? kSegmentOutAbove : 0);
    }
};

// Moves end `p` to `edge` on one axis (`along` is that axis of p and q, `other`
// the second axis), carrying the other values along linearly.
void segment_clip_end(const SegmentClipEnd& p, const SegmentClipEnd& q, float* along_p, float along_q,
                      float* other_p, float other_q, float edge)
{
    if (*along_p != along_q) {
        const float v = (edge - *along_p) / (along_q - *along_p);
        *other_p += v * (other_q - *other_p);
        *p.opacity += v * (*q.opacity - *p.opacity);
        *p.t += v * (*q.t - *p.t);
        *p.color = lerp_segment_color(*q.color, *p.color, line_fix(v) >> 8);
    }
    *along_p = edge;
}

} // namespace

bool SegmentRenderer::ClipToTile(float* x0, float* y0, float* opacity0, float* t0, uint32_t* color0,
                                 float* x1, float* y1, float* opacity1, float* t1, uint32_t* color1) const
{
    const SegmentClipBox box{
        float(tile_clip_left) - kSegmentClipMargin, float(tile_clip_top) - kSegmentClipMargin,
        float(tile_clip_right) + kSegmentClipMargin, float(tile_clip_bottom) + kSegmentClipMargin};
    const SegmentClipEnd start{x0, y0, opacity0, t0, color0}, end{x1, y1, opacity1, t1, color1};
    for (int steps = 0;; ++steps) {
        const int code0 = box.Code(*x0, *y0), code1 = box.Code(*x1, *y1);
        if ((code0 | code1) == 0)
            return true;
        if ((code0 & code1) != 0 || steps == kSegmentMaxClipSteps)
            return false;
        const bool clip_start = code0 != 0;
        const SegmentClipEnd& p = clip_start ? start : end;
        const SegmentClipEnd& q = clip_start ? end : start;
        const int code = clip_start ? code0 : code1;
        if (code & kSegmentOutLeft)
            segment_clip_end(p, q, p.x, *q.x, p.y, *q.y, box.left);
        else if (code & kSegmentOutRight)
            segment_clip_end(p, q, p.x, *q.x, p.y, *q.y, box.right);
        else if (code & kSegmentOutBelow)
            segment_clip_end(p, q, p.y, *q.y, p.x, *q.x, box.bottom);
        else
            segment_clip_end(p, q, p.y, *q.y, p.x, *q.x, box.top);
    }
}

uint32_t lerp_segment_color(uint32_t to, uint32_t from, int32_t f)
{
    if (engine_depth_pass != 0) {
        const int32_t difference = int32_t(to) - int32_t(from);
        return uint32_t(int32_t(from) + ((((f * 257) >> 2) * difference + 0x2000) >> 14));
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t a = int32_t(from >> shift & 0xFF), b = int32_t(to >> shift & 0xFF);
        // f = 256 rounds a full step past the end by one; kept within the
        // channel so it cannot carry into its neighbour.
        result |= uint32_t(std::clamp(a + (((b - a) * f * 257 + 0x8000) >> 16), 0, 255)) << shift;
    }
    return result;
}
