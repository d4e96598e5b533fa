// raster/view_mapping.h: conversions between picture coordinates (pixels of the
// document) and window coordinates (pixels of the window's content).
//
// A document keeps two 16.16 transforms, one each way, rebuilt by
// view_transform_set whenever the shell changes the view. The view_* forms
// work on the pair; the picture_* forms forward to the document's pair.
// A 16.16 value becomes an integer pixel as (value + 15) >> 16: values within
// 15/65536 below an integer round up to it, everything else rounds down.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"
#include "toolkit/fixed_transform.h"
#include "toolkit/int_rect.h"

struct DocumentRecord;

struct ViewTransforms {
    FixedTransform window_to_picture;
    FixedTransform picture_to_window;
};

// The view's integer rounding of a 16.16 coordinate.
constexpr int32_t view_round(int32_t fixed)
{
    return int32_t((int64_t(fixed) + 15) >> 16);
}

// Sets both transforms from the picture-side and window-side origins (16.16),
// the zoom (16.16) and the rotation matrix m0..m3 (16.16). Every entry goes
// through a single-precision float, as the view always has.
void view_transform_set(ViewTransforms* view, FixedPoint picture_origin, FixedPoint window_origin,
                        int32_t zoom, const int32_t rotation[4]);

// ---- picture to window ----
// (x, y) in 16.16 to unrounded doubles, in 16.16 units.
void view_picture_to_window_double(const ViewTransforms& view, int32_t x, int32_t y, double* out_x,
                                   double* out_y);
FixedPoint view_picture_to_window_fixed(const ViewTransforms& view, FixedPoint p);
FixedPoint view_picture_to_window_vector(const ViewTransforms& view, FixedPoint vector);
FixedPoint view_picture_point_to_window_fixed(const ViewTransforms& view, OktPoint p);
OktPoint view_picture_fixed_to_window_point(const ViewTransforms& view, FixedPoint p);
OktPoint view_picture_to_window_point(const ViewTransforms& view, OktPoint p);
// Corners (left, top), (right, top), (left, bottom), (right, bottom), mapped.
void view_picture_rect_corners_to_window(const ViewTransforms& view, const OktRect& r, FixedPoint out[4]);
OktRect view_picture_rect_to_window_rect(const ViewTransforms& view, const OktRect& r);

// ---- window to picture ----
FixedPoint view_window_to_picture_fixed(const ViewTransforms& view, FixedPoint p);
FixedPoint view_window_to_picture_vector(const ViewTransforms& view, FixedPoint vector);
OktPoint view_window_fixed_to_picture_point(const ViewTransforms& view, FixedPoint p);
FixedPoint view_window_point_to_picture_fixed(const ViewTransforms& view, OktPoint p);
OktPoint view_window_to_picture_point(const ViewTransforms& view, OktPoint p);
void view_window_rect_corners_to_picture(const ViewTransforms& view, const OktRect& r, FixedPoint out[4]);
OktRect view_window_rect_to_picture_rect(const ViewTransforms& view, const OktRect& r);

// ---- the same on a document's transforms ----
FixedPoint picture_to_window_fixed(const DocumentRecord& doc, FixedPoint p);
FixedPoint picture_point_to_window_fixed(const DocumentRecord& doc, OktPoint p);
OktPoint picture_fixed_to_window_point(const DocumentRecord& doc, FixedPoint p);
OktPoint picture_to_window_point(const DocumentRecord& doc, OktPoint p);
void picture_rect_corners_to_window(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4]);
OktRect picture_rect_to_window_rect(const DocumentRecord& doc, const OktRect& r);
FixedPoint picture_window_to_picture_fixed(const DocumentRecord& doc, FixedPoint p);
FixedPoint picture_window_vector_to_picture(const DocumentRecord& doc, FixedPoint vector);
OktPoint picture_window_fixed_to_point(const DocumentRecord& doc, FixedPoint p);
FixedPoint picture_window_point_to_fixed(const DocumentRecord& doc, OktPoint p);
OktPoint picture_window_to_picture_point(const DocumentRecord& doc, OktPoint p);
void picture_window_rect_corners(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4]);
OktRect picture_window_rect_to_picture_rect(const DocumentRecord& doc, const OktRect& r);

// ---- zoom helpers (16-bit values are changed in place) ----
// v = (v x zoom + 0x8000) >> 16.
void picture_zoom_point(const DocumentRecord& doc, int16_t* a, int16_t* b);
// v = (OktFixDiv(v << 16, zoom) + 0x8000) >> 16.
void picture_unzoom_point(const DocumentRecord& doc, int16_t* a, int16_t* b);
void picture_unzoom_fixed_point(const DocumentRecord& doc, int32_t* a, int32_t* b);
int32_t picture_zoom_value(const DocumentRecord& doc, int32_t value);
int32_t picture_unzoom_value(const DocumentRecord& doc, int32_t value);
int32_t picture_inverse_zoom(const DocumentRecord& doc);
// 1.0 / zoom below a zoom of 1.0, else 1.0.
int32_t picture_reduction_factor(const DocumentRecord& doc);

// ---- rectangles in the window ----
// The bounding window rectangle of `r` (the whole picture when null), clipped to `window_rect`.
OktRect picture_rect_to_window_clip(const DocumentRecord& doc, const OktRect* r);
OktRect picture_rect_to_window_bounds(const DocumentRecord& doc, const OktRect* r);
// Corners through the centred mapping; left/top the smallest, right/bottom the largest (window pixels).
IntRect picture_rect_to_window_fixed_bounds(const DocumentRecord& doc, const OktRect* r);

// ---- centred mapping ----
// About the picture centre (width / 2, height / 2) and the window centre
// (view_width / 2, view_height / 2), with 24.8 intermediates so the products
// stay in range. Points here are {x, y} pairs.
FixedPoint picture_rotated_to_window_point(const DocumentRecord& doc, FixedPoint p); // 16.16 in, pixels out
FixedPoint picture_rotated_to_window_fixed(const DocumentRecord& doc, FixedPoint p); // 16.16 in, 24.8 out
FixedPoint window_rotated_to_picture_fixed(const DocumentRecord& doc, FixedPoint p); // pixels in, 16.16 out
FixedPoint window_fixed_rotated_to_picture(const DocumentRecord& doc, FixedPoint p); // 24.8 in, 16.16 out
void picture_rect_to_window_corners_rotated(const DocumentRecord& doc, const OktRect& r, FixedPoint out[4]);

// `visible_rect` in picture coordinates.
OktRect picture_visible_rect(const DocumentRecord& doc);
// Asks for a picture area to be redrawn (through the plug-in layer host).
void picture_invalidate_rect(DocumentRecord* doc, const OktRect& r);

// ---- four points ----
// Insertion sort by y, then x.
void sort_four_points(const FixedPoint in[4], FixedPoint out[4]);
// top/left = (min + 15) >> 16, bottom/right = ((max + 15) >> 16) + 1.
OktRect bounds_of_four_points(const FixedPoint p[4]);
// Smallest and largest coordinates, unrounded.
IntRect fixed_bounds_of_four_points(const FixedPoint p[4]);
