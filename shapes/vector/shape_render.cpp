// shapes/vector/shape_render.cpp: scan-converting one pass of a shape into a
// block of pixels.
#include "shapes/vector/shape_render.h"

#include <algorithm>
#include <climits>

#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/row_blenders.h"
#include "shapes/paths/stroke_outline.h"
#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/scan_converter.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_math.h"
#include "toolkit/origin_affine.h"

namespace {

// Curves are flattened at a sixteenth of a pixel for filling: at a quarter
// the chords of a large oval cut visibly inside its edge.
constexpr int32_t kFillTolerance = 0x1000;

bool on_an_end(const FixedPoint& handle, const FixedPoint& a, const FixedPoint& b)
{
    return handle == a || handle == b;
}

// A curve is halved this many times at most while it reaches past the
// clip's rows, so that a one-row clip flattens only the pieces that cross it.
constexpr int kRowClipDepth = 8;

// True when both handles of the cubic lie within the tolerance of the points
// a third and two thirds along its chord: the chord stands for it.
bool flat_enough(const FixedPoint c[4])
{
    const auto off = [](int32_t a, int32_t h, int32_t b, int k) {
        // 3 h - (3 - k) a - k b: three times the handle's distance from the chord's point k / 3.
        const int64_t d = 3 * int64_t(h) - int64_t(3 - k) * a - int64_t(k) * b;
        return d < 0 ? -d : d;
    };
    const int64_t limit = 3 * int64_t(kFillTolerance);
    return off(c[0].x, c[1].x, c[3].x, 1) <= limit && off(c[0].y, c[1].y, c[3].y, 1) <= limit &&
           off(c[0].x, c[2].x, c[3].x, 2) <= limit && off(c[0].y, c[2].y, c[3].y, 2) <= limit;
}

// The rows a cubic's control points reach, 16.16.
struct RowReach {
    int32_t top = 0, bottom = 0;
    // No row of the clip: the piece crosses none of them.
    bool Outside(int32_t height) const { return bottom < 0 || (top >> 16) >= height; }
    // Past the clip's rows above or below.
    bool Past(int32_t height) const { return top < 0 || (bottom >> 16) >= height; }
};

RowReach row_reach(const FixedPoint c[4])
{
    return {std::min({c[0].y, c[1].y, c[2].y, c[3].y}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
}

// The edges of a curve in clip coordinates that reaches the clip's rows:
// pieces wholly above or below them cross none of them and are left out; a
// piece that reaches past the rows is halved until it is flat enough to
// stand as its chord, the rest are flattened.
void add_curve_edges(CScanConverter& converter, const FixedPoint c[4], const RowReach& reach, int32_t height,
                     int depth)
{
    if (depth < kRowClipDepth && reach.Past(height)) {
        if (depth > 0 && flat_enough(c)) {
            converter.AddEdge(c[0].x, c[0].y, c[3].x, c[3].y);
            return;
        }
        FixedPoint halves[2][4];
        split_bezier(c, halves[0], halves[1]);
        for (const FixedPoint* half : halves) {
            const RowReach half_reach = row_reach(half);
            if (!half_reach.Outside(height))
                add_curve_edges(converter, half, half_reach, height, depth + 1);
        }
        return;
    }
    g_shared_flattener->Flatten(c[0], c[1], c[2], c[3], kFillTolerance);
    const FixedPoint* flat = nullptr;
    const int16_t count = g_shared_flattener->GetPoints(&flat);
    for (int16_t k = 1; k < count; ++k)
        converter.AddEdge(flat[k - 1].x, flat[k - 1].y, flat[k].x, flat[k].y);
}

// The fill outline's edges of one shape (and its children) in clip
// coordinates; curves wholly above or below the clip's rows are skipped.
void add_outline_edges(CScanConverter& converter, ShapeRecord* shape, const OriginAffine& to_clip,
                       int32_t height)
{
    const bool locked = lock_shape(shape);
    const ShapePoint* points = shape_points(shape);
    const int32_t n =
        points && size_t(OktGetHandleSize(shape->points)) >= shape_points_bytes(shape->point_count)
            ? shape->point_count
            : 0;
    const bool open = shape->flags & kShapeOpenPath;
    const int32_t segments = open ? n - 1 : n;
    for (int32_t i = 0; i < segments; ++i) {
        const ShapePoint& p = points[i];
        const ShapePoint& q = points[i + 1];
        FixedPoint a, b;
        to_clip.MapPointTo(p.anchor, &a);
        to_clip.MapPointTo(q.anchor, &b);
        if (on_an_end(p.first_control, p.anchor, q.anchor) &&
            on_an_end(p.second_control, p.anchor, q.anchor)) {
            converter.AddEdge(a.x, a.y, b.x, b.y);
            continue;
        }
        FixedPoint h1, h2;
        to_clip.MapPointTo(p.first_control, &h1);
        to_clip.MapPointTo(p.second_control, &h2);
        const FixedPoint curve[4] = {a, h1, h2, b};
        const RowReach reach = row_reach(curve);
        if (!reach.Outside(height))
            add_curve_edges(converter, curve, reach, height, 0);
    }
    if (open && n > 1) {
        FixedPoint a, b;
        to_clip.MapPointTo(points[n - 1].anchor, &a);
        to_clip.MapPointTo(points[0].anchor, &b);
        converter.AddEdge(a.x, a.y, b.x, b.y);
    }
    unlock_shape(shape, locked);
    CircularList* head = &shape->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterShape)
            add_outline_edges(converter, static_cast<ShapeRecord*>(child), to_clip, height);
    }
}

void span_proc(void* user, int32_t row, int32_t first, int32_t count, const int32_t* coverage)
{
    write_shape_span(*static_cast<ShapeSpanTarget*>(user), row, first, count, coverage);
}

int32_t pass_opacity(const ShapeRecord& shape, int16_t pass)
{
    const uint16_t opacity = pass == kShapePassFill ? shape.fill_opacity : shape.stroke_opacity;
    return opacity == 0xFFFF ? kFixedOne : opacity;
}

int32_t floor_pixel(int32_t v)
{
    return v >> 16;
}

int32_t ceil_pixel(int32_t v)
{
    return static_cast<int32_t>((int64_t(v) + 0xFFFF) >> 16);
}

// One pass through `transform` (picture to block, 16.16) into the block's
// `origin` rectangle.
void render_pass(ShapeRecord* shape, const OriginAffine& transform, uint32_t* pixels, int16_t height,
                 int16_t width, const OktRect& origin, int16_t pass, uint8_t mask_mode, uint8_t opaque_mode)
{
    // Each pass tests its own opacity.
    const int32_t opacity = pass_opacity(*shape, pass);
    if (opacity == 0 || pixels == nullptr || height <= 0 || width <= 0)
        return;
    // The converter, flattener and colour row are made at start; a render
    // before that makes them.
    if ((g_scan_converter == nullptr || g_shared_flattener == nullptr) && !make_shared_scan_converter())
        return;
    if (shape_colour_row() == nullptr && !init_shape_tables())
        return;
    if (pass == kShapePassStroke && shape->stroke_width <= 0)
        return;
    PixelMapView block;
    block.InitOver(pixels, int32_t(width) * 4, width, height, 32, 32, 4, true, false);

    // The clip: the shape's bounds through the transform, kept inside the
    // block before they are rounded to 16-bit pixels, within the origin.
    IntRect bounds = shape->extent;
    if (bounds.left > bounds.right)
        std::swap(bounds.left, bounds.right);
    if (bounds.top > bounds.bottom)
        std::swap(bounds.top, bounds.bottom);
    transform.MapRect(&bounds);
    const int32_t clip_left = std::max<int32_t>({floor_pixel(bounds.left), origin.left, 0});
    const int32_t clip_top = std::max<int32_t>({floor_pixel(bounds.top), origin.top, 0});
    const int32_t clip_right = std::min<int32_t>({ceil_pixel(bounds.right), origin.right, width});
    const int32_t clip_bottom = std::min<int32_t>({ceil_pixel(bounds.bottom), origin.bottom, height});
    if (clip_right <= clip_left || clip_bottom <= clip_top)
        return;
    const int32_t clip_width = clip_right - clip_left, clip_height = clip_bottom - clip_top;

    CScanConverter& converter = *g_scan_converter;
    const uint8_t rule = (shape->flags & kShapeEvenOddFill) ? kScanEvenOdd : kScanNonZero;
    if (!converter.Begin(rule, int16_t(clip_width), int16_t(clip_height)))
        return;
    const FixedPoint clip_origin{clip_left * kFixedOne, clip_top * kFixedOne};
    if (pass == kShapePassFill) {
        OriginAffine to_clip = transform;
        to_clip.OffsetOutput({-clip_origin.x, -clip_origin.y});
        add_outline_edges(converter, shape, to_clip, clip_height);
    } else {
        scan_shape_stroke(shape, transform, clip_origin);
    }

    ShapeSpanTarget target;
    block.SubView({}, IntRect{clip_left, clip_top, clip_right, clip_bottom}, &target.view);
    target.colour = pass == kShapePassFill ? shape->fill_color : shape->stroke_color;
    target.mask_mode = mask_mode;
    target.opaque_mode = opaque_mode;
    target.colour_row = shape_colour_row();
    target.colour_row_filled = 0;
    target.opacity = opacity;
    target.method = pass == kShapePassFill ? shape_fill_method(*shape) : shape_stroke_method(*shape);
    select_shape_row_blender(shape->flags, shape->fill_opacity, shape->stroke_opacity, uint8_t(pass));
    converter.Render(&target, span_proc);
    target.view.Release();
    block.Release();
}

} // namespace

void composite_shape_row(ShapeRecord* shape, const OktRect& area, int16_t scale, uint32_t* pixels,
                         int16_t height, int16_t width, const OktRect& origin, int16_t pass,
                         uint8_t mask_mode, uint8_t opaque_mode)
{
    const int32_t divisor = scale > 0 ? scale : 1;
    const int32_t factor = fixed_ratio(1, divisor);
    OriginAffine transform;
    transform.Set(factor, 0, 0, factor, origin.left * kFixedOne - (area.left * kFixedOne) / divisor,
                  origin.top * kFixedOne - (area.top * kFixedOne) / divisor);
    render_pass(shape, transform, pixels, height, width, origin, pass, mask_mode, opaque_mode);
}

void render_shape_tile(ShapeRecord* shape, const OriginAffine& transform, uint32_t* pixels, int16_t height,
                       int16_t width, const OktRect& origin, int16_t pass)
{
    OriginAffine moved = transform;
    moved.OffsetOutput({origin.left * kFixedOne, origin.top * kFixedOne});
    render_pass(shape, moved, pixels, height, width, origin, pass, 0, 0);
}
