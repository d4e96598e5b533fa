/*
 * Carries layout points into the document and keeps blur values, cached masks and bounds in step
 * with that mapping. A point goes through the affine, then along the curve if there is one, and
 * PlacementMapper adds its offset last. The affine is derived from parts_, so a change to the
 * parts has to be followed by RebuildAffine and by marking the glyph bounds stale. Absolute
 * positions are turned into relative moves, which also shift the cached mask rectangles where the
 * masks stay usable.
 */
#include "text/object_placement.h"

#include <cmath>

#include "raster/coverage_blur.h"
#include "raster/pixel_map_view.h"
#include "text/glyph_contour.h"
#include "text/glyphs/baseline_curve.h"
#include "text/placement_internal.h"
#include "text/text_object_services.h"

namespace {

// 1/36 as the single-precision constant the blur setters have always used.
constexpr float kPerLayoutUnit = 0.027777778f;

bool is_whole(const FloatVector2& d)
{
    return std::floor(d.x) == d.x && std::floor(d.y) == d.y;
}

void move_mask_rect(IntRect* rect, const FloatVector2& d)
{
    rect->OffsetBy({int32_t(d.x), int32_t(d.y)});
}

// Truncated toward zero into 16 bits, out-of-range values clamped and NaN giving 0:
// converting those is undefined.
int16_t truncate_to_short(float v)
{
    // NaN is the one value unequal to itself. It has to be caught first, because both range tests
    // are false for it and it would reach the cast.
    if (!(v == v))
        return 0;
    if (v >= 32767.0f)
        return INT16_MAX;
    if (v <= -32768.0f)
        return INT16_MIN;
    return int16_t(v);
}

} // namespace

// ---- The mapper

void PlacementMapper::MapPoint(const FloatVector2& in, FloatVector2* out) const
{
    if (placement != nullptr)
        placement->MapPoint(in, out, reference);
    else
        *out = in;
    out->x += offset.x;
    out->y += offset.y;
}

void PlacementMapper::MapElement(const ContourSegment& in, ContourSegment* out) const
{
    out->flags = in.flags;
    MapPoint(in.anchor, &out->anchor);
    MapPoint(in.control_1, &out->control_1);
    MapPoint(in.control_2, &out->control_2);
}

void PlacementMapper::MapRect(const FloatRect& in, FloatRect* out) const
{
    // The grid in MapRectBounds would turn an inverted rectangle into ordinary-looking bounds, so
    // an empty one is answered before any mapping and takes no offset.
    if (in.IsEmptyEitherAxis()) {
        *out = kEmptyPlacementRect;
        return;
    }
    if (placement != nullptr)
        placement->MapRectBounds(in, out, reference);
    else
        *out = in;
    out->OffsetByFloat(offset);
}

void MaskViewRelease::operator()(PixelMapView* view) const
{
    view->Release();
    delete view;
}

// ---- The placement

CObjectPlacement::CObjectPlacement(TextObject* owner, uint32_t fill_colour, DTCurveTransformation* curve)
    : owner_(owner), fill_colour_(fill_colour), curve_(curve)
{
    RebuildAffine();
}

CObjectPlacement::~CObjectPlacement() = default;

void CObjectPlacement::RebuildAffine()
{
    affine_.FromParts(parts_);
}

void CObjectPlacement::SetFillBlur(float radius)
{
    fill_blur_ = radius * kPerLayoutUnit;
    // Both fill blurs share one mask, so a zero here drops it even while the motion blur is set.
    if (radius == 0)
        fill_mask_.reset();
}

void CObjectPlacement::SetFillMotionBlur(float radius)
{
    fill_motion_blur_ = radius * kPerLayoutUnit;
    if (radius == 0)
        fill_mask_.reset();
}

// The inner shadow needs the shadow mask even without a blur.
void CObjectPlacement::SetShadowBlur(float radius)
{
    shadow_blur_ = radius * kPerLayoutUnit;
    // inner_shadow_ holds what the last UpdateShadowFlags derived; after SetShadowOn or
    // SetDropShadow, that call must come first for this test to see the change.
    if (radius == 0 && !inner_shadow_)
        shadow_mask_.reset();
}

void CObjectPlacement::SetShadowMotionBlur(float radius)
{
    shadow_motion_blur_ = radius * kPerLayoutUnit;
    if (radius == 0 && !inner_shadow_)
        shadow_mask_.reset();
}

bool CObjectPlacement::UpdateShadowFlags()
{
    shadow_enabled_ = shadow_on_;
    inner_shadow_ = shadow_on_ && !drop_shadow_ ? 1 : 0;
    return inner_shadow_ != 0;
}

void CObjectPlacement::SetTransformParts(const AffineParts& parts)
{
    parts_ = parts;
    RebuildAffine();
    InvalidateGlyphBounds();
}

// A whole-pixel move keeps a cached mask that was not clipped aligned with the objects; a
// fractional one leaves the mask where it was, for the next render to rebuild.
void CObjectPlacement::Move(const FloatVector2& d)
{
    parts_.tx += double(d.x);
    parts_.ty += double(d.y);
    RebuildAffine();
    InvalidateGlyphBounds();
    bounds_.OffsetByFloat(d);
    if (!is_whole(d))
        return;
    // A clipped mask holds coverage only for the part inside the render rect, so sliding it would
    // bring in an edge that was never drawn. The inner shadow counts here because it keeps a mask
    // without a blur.
    if ((ShadowBlurred() || inner_shadow_) && !shadow_mask_clipped_)
        move_mask_rect(&shadow_mask_rect_, d);
    if ((fill_blur_ != 0 || fill_motion_blur_ != 0) && !fill_mask_clipped_)
        move_mask_rect(&fill_mask_rect_, d);
}

void CObjectPlacement::MoveTo(const FloatVector2& p)
{
    // The difference is taken in double and narrowed only afterwards. With tx at 10.25 and p.x at
    // 12.25 the step is exactly 2, so an unclipped mask can still follow.
    Move({float(double(p.x) - parts_.tx), float(double(p.y) - parts_.ty)});
}

void CObjectPlacement::MoveShadow(const FloatVector2& d)
{
    // The offset is no part of MapPoint, so glyph bounds stay valid and the fill mask stays put.
    shadow_offset_ = FloatVector2::Sum(shadow_offset_, d);
    if ((ShadowBlurred() || inner_shadow_) && is_whole(d) && !shadow_mask_clipped_)
        move_mask_rect(&shadow_mask_rect_, d);
}

void CObjectPlacement::SetShadowOffset(const FloatVector2& p)
{
    MoveShadow(FloatVector2::Difference(p, shadow_offset_));
}

void CObjectPlacement::SetCurveOrigin(const OktPoint& point)
{
    SetCurveOrigin(FloatVector2{float(point.h), float(point.v)});
}

void CObjectPlacement::SetCurveOrigin(const FloatVector2& point)
{
    if (curve_ != nullptr)
        curve_->MoveTo(point);
    InvalidateGlyphBounds();
}

OktPoint CObjectPlacement::GetCurveOrigin() const
{
    const FloatVector2 origin = curve_ != nullptr ? curve_->GetOrigin() : FloatVector2{};
    // The point's vertical coordinate comes first, hence y before x. An origin of (12.75, -3.5)
    // reads back as h 12, v -3.
    return {truncate_to_short(origin.y), truncate_to_short(origin.x)};
}

// ---- Mapping

void CObjectPlacement::MapPoint(const FloatVector2& p, FloatVector2* out, const FloatVector2& r) const
{
    // The reference goes through the affine too, since the curve compares it with the point in the
    // same space. Without a curve it has no effect.
    FloatVector2 mp = p, mr = r;
    affine_.TransformPoint(&mp);
    affine_.TransformPoint(&mr);
    if (curve_ != nullptr)
        curve_->MapPoint(mp, out, mr);
    else
        *out = mp;
}

bool CObjectPlacement::MapsStraight(FloatVector2* origin) const
{
    if (curve_ == nullptr) {
        *origin = {};
        return true;
    }
    const FlattenedCurve* f = curve_->flattened();
    *origin = curve_->GetOrigin();
    // A curve with no flattened points, or just one, has no length to bend along. The origin is
    // filled in even when the answer is false.
    return curve_->curve_mode() == 0 || f == nullptr || f->points.Count() <= 1;
}

void CObjectPlacement::MapPoints3(const ContourSegment& in, ContourSegment* out, const FloatVector2& r) const
{
    MapPoint(in.anchor, &out->anchor, r);
    MapPoint(in.control_1, &out->control_1, r);
    MapPoint(in.control_2, &out->control_2, r);
}

void CObjectPlacement::MapRectBounds(const FloatRect& rect, FloatRect* out, const FloatVector2& r) const
{
    *out = kEmptyPlacementRect;
    // Corners alone would miss an edge that the curve bows outward, so inner points are sampled
    // too. For left 0 and right 30 the columns fall at 30, 20, 10 and 0.
    for (int j = 0; j < 4; ++j) {
        const float y = (float(j) * rect.top + float(3 - j) * rect.bottom) / 3.0f;
        for (int i = 0; i < 4; ++i) {
            FloatVector2 p;
            MapPoint({(float(i) * rect.left + float(3 - i) * rect.right) / 3.0f, y}, &p, r);
            out->ExtendToPoint(p);
        }
    }
}

// ---- Geometry

CObjectPlacement::BlurChoice CObjectPlacement::Blur(bool shadow) const
{
    const float blur = shadow ? shadow_blur_ : fill_blur_;
    if (blur != 0)
        return {blur, 0, false};
    // With both blurs at 0 this answers radius 0 with motion set, so callers must test the radius,
    // not the flag.
    return {shadow ? shadow_motion_blur_ : fill_motion_blur_,
            shadow ? shadow_motion_angle_ : fill_motion_angle_, true};
}

void CObjectPlacement::ExpandByBlur(FloatRect* rect, bool shadow) const
{
    const BlurChoice blur = Blur(shadow);
    int32_t r16 = 0, a16 = 0;
    // Multiplying by 36 undoes the setters' scaling: a stored 0.25 is a radius of 9. The negated
    // test also turns away NaN, and a radius or angle that does not convert leaves the rectangle
    // as it was.
    if (rect->IsEmpty() || !(blur.radius > 0) || !checked_fixed(double(blur.radius) * 36.0, &r16))
        return;
    float mx = 0, my = 0;
    if (!blur.motion) {
        mx = my = float(blur_margin(r16));
    } else {
        if (!checked_fixed(blur.angle, &a16))
            return;
        int16_t x = 0, y = 0;
        motion_blur_margin(r16, a16, &x, &y);
        mx = float(x), my = float(y);
    }
    rect->left -= mx;
    rect->right += mx;
    rect->top -= my;
    rect->bottom += my;
}

void CObjectPlacement::ExpandForAppearance(FloatRect* rect, bool shadow) const
{
    ExpandByBlur(rect, shadow);
    if (shadow)
        rect->OffsetByFloat(shadow_offset_);
}

void CObjectPlacement::GetPixelSize(float* x, float* y) const
{
    float ux = 0, uy = 0;
    GetUnitScale(&ux, &uy);
    // Layout units per document unit, divided by the view scale, give layout units per pixel: 2 at
    // a view scale of 4 is 0.5.
    const float v = text_object_view_scale(owner_);
    *x = ux / v;
    *y = uy / v;
}

void CObjectPlacement::GetOriginMarkBounds(FloatRect* out) const
{
    float sx = 0, sy = 0;
    GetPixelSize(&sx, &sy);
    // Two bars, each 6 pixels long and 1 wide, sized in screen pixels so the cross does not grow
    // with the zoom. They pass through the affine only, not the curve.
    FloatRect upright{-0.5f * sx, -3 * sy, 0.5f * sx, 3 * sy};
    FloatRect across{-3 * sx, -0.5f * sy, 3 * sx, 0.5f * sy};
    affine_.TransformRect(&upright);
    affine_.TransformRect(&across);
    *out = upright;
    out->UnionWith(across);
}
