/*
 * Converts points, vectors and rectangles between picture and window pixels. Two paths do this:
 * the plain one sends 16.16 points through one of the view's two transforms, and the centred one
 * maps 24.8 offsets from the picture's centre to the window's centre or back. The document forms
 * read doc.transforms, while the zoom helpers read doc.zoom, so the two agree only if the
 * transforms were last built with that same zoom. Rectangles go through their four corners and
 * come back as bounds, which the redraw request then clips to the window.
 */
#include "raster/view_mapping.h"

#include <algorithm>
#include <climits>

#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "toolkit/float_vector.h"

namespace {

// The view keeps its matrices in single precision: an entry above 2^24 loses its low bits.
int32_t through_float(int32_t v)
{
    // The largest int32_t values become 2^31 as a float, and converting that back would be
    // undefined, so they are held at INT32_MAX. Smaller values just lose bits: 16777217 comes back
    // as 16777216.
    const float f = float(v);
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(f);
}

FixedPoint fixed_of(OktPoint p)
{
    // The horizontal part becomes x. Any 16-bit coordinate times 65536 still fits in 32 bits.
    return {int32_t(p.h) * 65536, int32_t(p.v) * 65536};
}

OktPoint point_of(FixedPoint p)
{
    // OktPoint lists the vertical part first, so y comes before x here; swapping them would
    // compile and transpose the point.
    return {int16_t(view_round(p.y)), int16_t(view_round(p.x))};
}

FixedPoint mapped(const FixedTransform& t, FixedPoint p)
{
    t.MapPoint(&p);
    return p;
}

FixedPoint mapped_vector(const FixedTransform& t, FixedPoint v)
{
    // Meant for differences between points; positions go through mapped(). As there, v is a copy,
    // so the caller's value is left alone.
    t.MapVector(&v);
    return v;
}

void corners_through(const FixedTransform& t, const OktRect& r, FixedPoint out[4])
{
    const int32_t left = int32_t(r.left) * 65536, top = int32_t(r.top) * 65536;
    const int32_t right = int32_t(r.right) * 65536, bottom = int32_t(r.bottom) * 65536;
    out[0] = mapped(t, {left, top});
    out[1] = mapped(t, {right, top});
    out[2] = mapped(t, {left, bottom});
    out[3] = mapped(t, {right, bottom});
}

OktRect whole_picture(const DocumentRecord& doc)
{
    return {0, 0, doc.height, doc.width};
}

FixedPoint picture_centre(const DocumentRecord& doc)
{
    // Whole pixels, not 16.16, with the half dropped: a width of 5 gives 2. Both directions of the
    // centred mapping must use the same halves, or a round trip would shift.
    return {doc.width / 2, doc.height / 2};
}

FixedPoint window_centre(const DocumentRecord& doc)
{
    return {doc.view_width / 2, doc.view_height / 2};
}

} // namespace

// The two transforms undo each other only if the rotation's transpose is its inverse, as it is for
// a pure rotation. At zoom 0x20000 without rotation, the forward diagonal is 0x20000 and the back
// diagonal 0x8000. The zoom is a divisor, so it must not be zero.
void view_transform_set(ViewTransforms* view, FixedPoint picture_origin, FixedPoint window_origin,
                        int32_t zoom, const int32_t rotation[4])
{
    // Forward: the transposed rotation scaled by the zoom; back: the rotation divided by it.
    const int32_t fa = through_float(OktFixMul(rotation[0], zoom));
    // Entries 2 and 1 trade places here, which is the transposition; the back matrix below takes
    // them in their given order.
    const int32_t fb = through_float(OktFixMul(rotation[2], zoom));
    const int32_t fc = through_float(OktFixMul(rotation[1], zoom));
    const int32_t fd = through_float(OktFixMul(rotation[3], zoom));
    // The window origin goes first here and the picture origin first in the back transform; the
    // two calls must stay mirrored.
    view->picture_to_window.Set(fa, fb, fc, fd, window_origin.x, window_origin.y, picture_origin.x,
                                picture_origin.y);
    const int32_t ba = through_float(OktFixDiv(rotation[0], zoom));
    const int32_t bb = through_float(OktFixDiv(rotation[1], zoom));
    const int32_t bc = through_float(OktFixDiv(rotation[2], zoom));
    const int32_t bd = through_float(OktFixDiv(rotation[3], zoom));
    view->window_to_picture.Set(ba, bb, bc, bd, picture_origin.x, picture_origin.y, window_origin.x,
                                window_origin.y);
}

// ---- picture to window ----

void view_picture_to_window_double(const ViewTransforms& view, int32_t x, int32_t y, double* out_x,
                                   double* out_y)
{
    DoublePoint p{double(x), double(y)};
    view.picture_to_window.MapPointDouble(&p);
    *out_x = p.x;
    *out_y = p.y;
}

FixedPoint view_picture_to_window_fixed(const ViewTransforms& view, FixedPoint p)
{
    return mapped(view.picture_to_window, p);
}

FixedPoint view_picture_to_window_vector(const ViewTransforms& view, FixedPoint vector)
{
    return mapped_vector(view.picture_to_window, vector);
}

FixedPoint view_picture_point_to_window_fixed(const ViewTransforms& view, OktPoint p)
{
    return mapped(view.picture_to_window, fixed_of(p));
}

OktPoint view_picture_fixed_to_window_point(const ViewTransforms& view, FixedPoint p)
{
    return point_of(mapped(view.picture_to_window, p));
}

// Rounding happens once, after the mapping, so the fraction produced by the zoom still counts.
OktPoint view_picture_to_window_point(const ViewTransforms& view, OktPoint p)
{
    return point_of(mapped(view.picture_to_window, fixed_of(p)));
}

void view_picture_rect_corners_to_window(const ViewTransforms& view, const OktRect& r, FixedPoint out[4])
{
    corners_through(view.picture_to_window, r, out);
}

// All four corners are needed because under rotation any of them can be the outermost one.
OktRect view_picture_rect_to_window_rect(const ViewTransforms& view, const OktRect& r)
{
    FixedPoint corners[4];
    corners_through(view.picture_to_window, r, corners);
    return bounds_of_four_points(corners);
}

// ---- window to picture ----

FixedPoint view_window_to_picture_fixed(const ViewTransforms& view, FixedPoint p)
{
    return mapped(view.window_to_picture, p);
}

FixedPoint view_window_to_picture_vector(const ViewTransforms& view, FixedPoint vector)
{
    return mapped_vector(view.window_to_picture, vector);
}

OktPoint view_window_fixed_to_picture_point(const ViewTransforms& view, FixedPoint p)
{
    return point_of(mapped(view.window_to_picture, p));
}

FixedPoint view_window_point_to_picture_fixed(const ViewTransforms& view, OktPoint p)
{
    return mapped(view.window_to_picture, fixed_of(p));
}

// Maps the pixel's top-left corner, not its middle. At zoom 2.0, with no rotation and both origins
// zero, window pixels 4 and 5 map to 2.0 and 2.5, and both give picture pixel 2.
OktPoint view_window_to_picture_point(const ViewTransforms& view, OktPoint p)
{
    return point_of(mapped(view.window_to_picture, fixed_of(p)));
}

void view_window_rect_corners_to_picture(const ViewTransforms& view, const OktRect& r, FixedPoint out[4])
{
    corners_through(view.window_to_picture, r, out);
}

OktRect view_window_rect_to_picture_rect(const ViewTransforms& view, const OktRect& r)
{
    FixedPoint corners[4];
    corners_through(view.window_to_picture, r, corners);
    return bounds_of_four_points(corners);
}

// ---- the same on a document's transforms ----

FixedPoint picture_to_window_fixed(const DocumentRecord& doc, FixedPoint p)
{
    return view_picture_to_window_fixed(doc.transforms, p);
}

FixedPoint picture_point_to_window_fixed(const DocumentRecord& doc, OktPoint p)
{
    return view_picture_point_to_window_fixed(doc.transforms, p);
}

OktPoint picture_fixed_to_window_point(const DocumentRecord& doc, FixedPoint p)
{
    return view_picture_fixed_to_window_point(doc.transforms, p);
}

OktPoint picture_to_window_point(const DocumentRecord& doc, OktPoint p)
{
    return view_picture_to_window_point(doc.transforms, p);
}

void picture_rect_corners_to_window(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4])
{
    view_picture_rect_corners_to_window(doc.transforms, r, out);
}

OktRect picture_rect_to_window_rect(const DocumentRecord& doc, const OktRect& r)
{
    return view_picture_rect_to_window_rect(doc.transforms, r);
}

FixedPoint picture_window_to_picture_fixed(const DocumentRecord& doc, FixedPoint p)
{
    return view_window_to_picture_fixed(doc.transforms, p);
}

FixedPoint picture_window_vector_to_picture(const DocumentRecord& doc, FixedPoint vector)
{
    return view_window_to_picture_vector(doc.transforms, vector);
}

OktPoint picture_window_fixed_to_point(const DocumentRecord& doc, FixedPoint p)
{
    return view_window_fixed_to_picture_point(doc.transforms, p);
}

FixedPoint picture_window_point_to_fixed(const DocumentRecord& doc, OktPoint p)
{
    return view_window_point_to_picture_fixed(doc.transforms, p);
}

OktPoint picture_window_to_picture_point(const DocumentRecord& doc, OktPoint p)
{
    return view_window_to_picture_point(doc.transforms, p);
}

void picture_window_rect_corners(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4])
{
    view_window_rect_corners_to_picture(doc.transforms, r, out);
}

OktRect picture_window_rect_to_picture_rect(const DocumentRecord& doc, const OktRect& r)
{
    return view_window_rect_to_picture_rect(doc.transforms, r);
}

// ---- zoom helpers ----

void picture_zoom_point(const DocumentRecord& doc, int16_t* a, int16_t* b)
{
    *a = int16_t((int64_t(*a) * doc.zoom + 0x8000) >> 16);
    *b = int16_t((int64_t(*b) * doc.zoom + 0x8000) >> 16);
}

// Halves round upward: at zoom 2.0, 5 becomes 2.5 and then 3, while -5 becomes -2.5 and then -2.
// The sum is made in 64 bits so that adding the half cannot overflow a large quotient.
void picture_unzoom_point(const DocumentRecord& doc, int16_t* a, int16_t* b)
{
    *a = int16_t((int64_t(OktFixDiv(int32_t(*a) * 65536, doc.zoom)) + 0x8000) >> 16);
    *b = int16_t((int64_t(OktFixDiv(int32_t(*b) * 65536, doc.zoom)) + 0x8000) >> 16);
}

// Keeps the fraction, unlike the 16-bit form above.
void picture_unzoom_fixed_point(const DocumentRecord& doc, int32_t* a, int32_t* b)
{
    *a = OktFixDiv(*a, doc.zoom);
    *b = OktFixDiv(*b, doc.zoom);
}

// The zoom is 16.16, so the result stays in the unit of the value: 10.0 at zoom 0.5 gives 5.0.
int32_t picture_zoom_value(const DocumentRecord& doc, int32_t value)
{
    return OktFixMul(value, doc.zoom);
}

int32_t picture_unzoom_value(const DocumentRecord& doc, int32_t value)
{
    return OktFixDiv(value, doc.zoom);
}

int32_t picture_inverse_zoom(const DocumentRecord& doc)
{
    return OktFixDiv(0x10000, doc.zoom);
}

// Zoom 0x8000 gives 0x20000, two picture pixels to each window pixel; zoom 0x30000 gives 0x10000.
int32_t picture_reduction_factor(const DocumentRecord& doc)
{
    return doc.zoom < 0x10000 ? OktFixDiv(0x10000, doc.zoom) : 0x10000;
}

// ---- rectangles in the window ----

OktRect picture_rect_to_window_bounds(const DocumentRecord& doc, const OktRect* r)
{
    return view_picture_rect_to_window_rect(doc.transforms, r != nullptr ? *r : whole_picture(doc));
}

// The bounds may lie wholly outside the window, so callers must test the result for emptiness, as
// picture_invalidate_rect does.
OktRect picture_rect_to_window_clip(const DocumentRecord& doc, const OktRect* r)
{
    const OktRect bounds = picture_rect_to_window_bounds(doc, r);
    OktRect clipped;
    OktSectRect(&bounds, &doc.window_rect, &clipped);
    return clipped;
}

// The corners arrive here already rounded to whole window pixels, and right and bottom are the
// largest corners themselves, without the extra pixel that bounds_of_four_points adds.
IntRect picture_rect_to_window_fixed_bounds(const DocumentRecord& doc, const OktRect* r)
{
    FixedPoint corners[4];
    picture_rect_to_window_corners_rotated(doc, r != nullptr ? *r : whole_picture(doc), corners);
    return fixed_bounds_of_four_points(corners);
}

// ---- centred mapping ----

FixedPoint picture_rotated_to_window_fixed(const DocumentRecord& doc, FixedPoint p)
{
    const FixedPoint pc = picture_centre(doc);
    const FixedPoint wc = window_centre(doc);
    // Shifting by 8 turns 16.16 into 24.8, giving up the finest 8 bits for range. With a 100-wide
    // picture, a 200-wide window and zoom 2.0 unrotated, x = 60.0 gives d.x = 2560, m.x = 5120 and
    // a result of 30720, which is 120.0.
    const FixedPoint d{(p.x >> 8) - pc.x * 256, (p.y >> 8) - pc.y * 256};
    const FixedPoint m = view_picture_to_window_vector(doc.transforms, d);
    return {m.x + wc.x * 256, m.y + wc.y * 256};
}

// Adding 0x80 rounds to the nearest pixel, unlike view_round: 120.5 is 30848 in 24.8 and gives
// 121.
FixedPoint picture_rotated_to_window_point(const DocumentRecord& doc, FixedPoint p)
{
    const FixedPoint sum = picture_rotated_to_window_fixed(doc, p);
    return {(sum.x + 0x80) >> 8, (sum.y + 0x80) >> 8};
}

FixedPoint window_fixed_rotated_to_picture(const DocumentRecord& doc, FixedPoint p)
{
    const FixedPoint pc = picture_centre(doc);
    const FixedPoint wc = window_centre(doc);
    const FixedPoint d{p.x - wc.x * 256, p.y - wc.y * 256};
    const FixedPoint m = view_window_to_picture_vector(doc.transforms, d);
    // Widening to 16.16 leaves the low 8 bits zero, so results move in steps of 1/256 pixel. For
    // the sizes above, 30720 comes back as 2560 * 256 + 50 * 65536, which is 60.0.
    return {m.x * 256 + pc.x * 65536, m.y * 256 + pc.y * 65536};
}

// Whole pixels become 24.8 first, the unit the centred inverse expects.
FixedPoint window_rotated_to_picture_fixed(const DocumentRecord& doc, FixedPoint p)
{
    return window_fixed_rotated_to_picture(doc, {p.x * 256, p.y * 256});
}

void picture_rect_to_window_corners_rotated(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4])
{
    const int32_t left = int32_t(r.left) * 65536, top = int32_t(r.top) * 65536;
    const int32_t right = int32_t(r.right) * 65536, bottom = int32_t(r.bottom) * 65536;
    out[0] = picture_rotated_to_window_point(doc, {left, top});
    out[1] = picture_rotated_to_window_point(doc, {right, top});
    out[2] = picture_rotated_to_window_point(doc, {left, bottom});
    out[3] = picture_rotated_to_window_point(doc, {right, bottom});
}

OktRect picture_visible_rect(const DocumentRecord& doc)
{
    const OktRect& vr = doc.visible_rect;
    const FixedPoint tl =
        mapped(doc.transforms.window_to_picture, {int32_t(vr.left) * 65536, int32_t(vr.top) * 65536});
    const FixedPoint br =
        mapped(doc.transforms.window_to_picture, {int32_t(vr.right) * 65536, int32_t(vr.bottom) * 65536});
    // Right and bottom are exclusive edges, so one is added after rounding: a mapped edge at 100.0
    // gives 101.
    return {int16_t(view_round(tl.y)), int16_t(view_round(tl.x)), int16_t(view_round(br.y) + 1),
            int16_t(view_round(br.x) + 1)};
}

void picture_invalidate_rect(DocumentRecord* doc, const OktRect& r)
{
    // Comes before the window test, so the plug-in layers are told even when the document has no
    // window.
    update_plugin_floaters_in_rect(doc, nullptr, r, 1, 1);
    if (doc == nullptr || doc->window == nullptr)
        return;
    // The mapped area grows by 4 window pixels: the rounding of the mapping
    // and anything drawn at the area's edge (handles, the marquee) are redrawn too.
    OktRect area = picture_rect_to_window_clip(*doc, &r);
    // Must come before the growth: an empty area widened by 4 on each side would no longer look
    // empty and would cause a needless redraw.
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    OktInsetRect(&area, -4, -4);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // OktInvalRect takes no window and works on the current port, so the document's window is made
    // current and the caller's port put back afterwards.
    OktSetPort(doc->window);
    OktInvalRect(&area);
    OktSetPort(saved);
}

// ---- four points ----

void sort_four_points(const FixedPoint in[4], FixedPoint out[4])
{
    // Sorting works on the copy, so the input keeps its order; out must not point into in.
    std::copy(in, in + 4, out);
    for (int i = 1; i < 4; ++i) {
        const FixedPoint key = out[i];
        int j = i - 1;
        // Equal y values are ordered by x: (5,2), (1,2), (3,0), (0,9) becomes (3,0), (1,2), (5,2),
        // (0,9). Fully equal points are not moved past each other.
        while (j >= 0 && (out[j].y > key.y || (out[j].y == key.y && out[j].x > key.x))) {
            out[j + 1] = out[j];
            --j;
        }
        out[j + 1] = key;
    }
}

IntRect fixed_bounds_of_four_points(const FixedPoint p[4])
{
    // Starts from the first point rather than zero, so points that are all negative or all
    // positive get tight bounds. The unit does not matter: both 16.16 values and whole pixels pass
    // through here.
    IntRect r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < 4; ++i) {
        r.left = std::min(r.left, p[i].x);
        r.top = std::min(r.top, p[i].y);
        r.right = std::max(r.right, p[i].x);
        r.bottom = std::max(r.bottom, p[i].y);
    }
    return r;
}

OktRect bounds_of_four_points(const FixedPoint p[4])
{
    const IntRect f = fixed_bounds_of_four_points(p);
    // The added one makes right and bottom exclusive, so even four equal points give a rectangle
    // one pixel wide and high. Corners spanning 0 to 10.0 give edges 0 and 11.
    return {int16_t(view_round(f.top)), int16_t(view_round(f.left)), int16_t(view_round(f.bottom) + 1),
            int16_t(view_round(f.right) + 1)};
}
