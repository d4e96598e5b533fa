// layers/floater_transform.h: free transform. A transformed floater is an
// image floater whose pixels are rendered afresh from an untouched source (a
// floater kept outside the tree, or the level 0 of an image pyramid) through
// one affine map, the FloaterTransform, every time the map changes; Commit
// Transform turns it back into a plain image floater rendered once more with
// bilinear sampling.
//
// Coordinates are 16.16 document picture coordinates. Rectangle bounds of a
// map are worked out in 64 bits: a rectangle that leaves the 16-bit range is
// reported as not representable and treated like a floater that cannot be made.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct ImagePyramid;

// The affine map of a pending transform: twelve 16.16 values in this order
// (the order of the set_transform token's payload and its keywords). Zero as
// records are made; identity_floater_transform gives the identity.
struct FloaterTransform {
    int32_t source_x = 0, source_y = 0; // the source point that maps onto (dest_x, dest_y)
    int32_t forwards_xx = 0, forwards_xy = 0, forwards_yx = 0, forwards_yy = 0;
    int32_t backwards_xx = 0, backwards_xy = 0, backwards_yx = 0, backwards_yy = 0;
    int32_t dest_x = 0, dest_y = 0;

    friend bool operator==(const FloaterTransform&, const FloaterTransform&) = default;
};

// FloaterRecord.transform_kind
constexpr uint8_t kTransformNone = 0;    // no pending transform
constexpr uint8_t kTransformSource = 1;  // rendered from transform_source
constexpr uint8_t kTransformPyramid = 2; // rendered from level 0.. of transform_pyramid

// FloaterRecord.transform_interpolation
constexpr int16_t kTransformNearest = 0;
constexpr int16_t kTransformBilinear = 1;

// The Free Transform command.
constexpr int16_t kCommandFreeTransform = 140;

// Script tokens and the undo labels of the same numbers.
constexpr int16_t kTokenSetTransform = 183;
constexpr int16_t kTokenFreeTransform = 184;
constexpr int16_t kTokenCommitTransform = 185;
constexpr int16_t kSetTransformTokenLength = 60;
constexpr int16_t kBareTransformTokenLength = 8;
constexpr int16_t kUndoLabelSetTransform = 183;
constexpr int16_t kUndoLabelFreeTransform = 184;
constexpr int16_t kUndoLabelCommitTransform = 185;

// String list 1, string 289: the outline path's name ahead of its counter.
constexpr int16_t kOutlinePathNameList = 1;
constexpr int16_t kOutlinePathNameIndex = 289;
constexpr uint16_t kOutlinePathFlags = 0x2002;

// A 16.16 bounding box of mapped points, kept in 64 bits.
struct TransformBounds {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// ---- the map -----------------------------------------------------------------

// The identity map with source and destination point (x, y) (16.16).
FloaterTransform identity_floater_transform(int32_t x, int32_t y);
// Recomputes the backward matrix from the forward one (det by OktFixMul, entries by OktFixDiv).
void update_backwards_matrix(FloaterTransform* transform);
// Forward: x' = fxy*dy + fxx*dx + dest_x, y' = fyy*dy + fyx*dx + dest_y (OktFixMul products).
void map_point_affine(const FloaterTransform& transform, int32_t x, int32_t y, int32_t* out_x,
                      int32_t* out_y);
// Backward: x = bxy*dy + bxx*dx + source_x, y = byy*dy + byx*dx + source_y.
void map_point_inverse(const FloaterTransform& transform, int32_t x, int32_t y, int32_t* out_x,
                       int32_t* out_y);
// The same forward map without saturation, every sum and product in 64 bits.
void map_point_affine_wide(const FloaterTransform& transform, int64_t x, int64_t y, int64_t* out_x,
                           int64_t* out_y);

// The 16.16 bounding box of the four corners of `rect` mapped forward.
TransformBounds transform_rect_bounds(const OktRect& rect, const FloaterTransform& transform);
// The integer rectangle of a box: top and left floored, bottom and right
// rounded up. False (out untouched) when an edge leaves the 16-bit range.
bool transform_integer_rect(const TransformBounds& box, OktRect* out);

// A real as 16.16, floor(x 65536 + 0.5) as the text parser rounds; false,
// *out untouched, when it is not finite or lies outside [-32768, 32768).
bool transform_real_to_fixed(double value, int32_t* out);

// The pyramid level a transform samples: starting at level 0 and while both
// axis scales are below 1.0 and a further level exists, the next (half-size)
// level, stepping back one at the end when the walk left level 0. `working`
// (may be null) receives the transform with its forward entries scaled up and
// its backward entries scaled down to that level's pixels.
int16_t choose_pyramid_level(const FloaterTransform& transform, int16_t level_count,
                             FloaterTransform* working);

// ---- predicates ----------------------------------------------------------------

// An image floater with doc-aligned planes whose pixels come from a pending transform.
bool floater_has_pending_transform(const FloaterRecord* floater);
// The front document's current floater has one.
bool current_floater_has_pending_transform();

// ---- rectangle helpers on 16-bit rectangles ---------------------------------------

// a.top < b.bottom, b.top < a.bottom, a.left < b.right and b.left < a.right.
bool rects_overlap(const OktRect& a, const OktRect& b);
// Clips *a to b in place and adds to delta's four entries how far each edge moved.
void intersect_rects(OktRect* a, OktRect* delta, const OktRect& b);
void offset_rect(OktRect* r, int16_t dh, int16_t dv);
// Left and right move inward by dh, top and bottom by dv.
void inset_rect(OktRect* r, int16_t dh, int16_t dv);
// Grows *b to include a (no empty test).
void union_rect_into(const OktRect& a, OktRect* b);
// Shrinks *b to its intersection with a (no empty test).
void intersect_rect_into(const OktRect& a, OktRect* b);

// ---- transformed floaters -------------------------------------------------------

// Makes and renders a transformed floater of `source` (or, when null, of the
// pyramid's level 0) without linking it into the tree: one more use of the
// source (or pyramid), nearest-neighbour sampling, masking transparency on.
// With `use_pyramid` a pyramid is built from the source. Null when its planes
// cannot be made (the rectangle leaving 16 bits counts as that) or neither
// source nor pyramid is given.
FloaterRecord* new_transformed_floater(FloaterRecord* source, ImagePyramid* pyramid,
                                       const FloaterTransform& transform, uint8_t retain,
                                       uint8_t use_pyramid);
// Renders a transformed floater again through its current transform. False
// without a source; when new planes cannot be made the alert sound plays and
// the floater keeps its pixels and bounds (false).
bool render_pending_transform(FloaterRecord* floater);
// Writes the floater's planes from its source through its transform (a row at a time).
bool resample_transformed_floater(FloaterRecord* floater);
// Rebuilds the outline path list of a transformed floater.
void rebuild_transform_outline(FloaterRecord* floater);
// The outline of the source's plane, (0, 0), (w, 0), (w, h), (0, h), (0, 0),
// mapped forward and moved by minus the top-left of the floater's
// selection_rect (16.16). False without a source.
bool transform_outline_points(const FloaterRecord* floater, FixedPoint points[5]);
// Adds a transformed floater's use of `source`; its other holder (the tree
// or an undo record) is counted from the first use on.
void retain_transform_source(FloaterRecord* source);
// The floater a transformed floater renders from at full size: its pyramid's
// level 0 (kind 2) or its source; null when there is none.
FloaterRecord* transform_level_zero_source(const FloaterRecord* floater);
// Gives back the use a floater holds of its transform source or pyramid and
// clears the kind. The source is freed with its last holder.
void release_transform_source(FloaterRecord* floater);

// ---- commands ---------------------------------------------------------------------

// Free Transform on the front document's current floater (command 140).
void free_transform_command();
// Commit Transform: replaces a transformed floater by a plain image floater
// rendered with bilinear sampling, as one undo step. False when nothing changed.
bool commit_floater_transform(FloaterRecord* floater);
// Gives the current transformed floater a new transform as one undo step (label 183).
void apply_set_transform(const FloaterTransform& transform, uint8_t retain, int16_t interpolation);

// ---- recording --------------------------------------------------------------------

void record_free_transform();
void record_commit_transform();
// Writes {183, 0, 60}, retain, interpolation, 0 for source_x and source_y, then the ten other fields.
void record_set_transform(const FloaterTransform& transform, uint8_t retain, int16_t interpolation);
