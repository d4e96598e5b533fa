// text/object_placement.h: where a text layer's drawable objects lie in the document and how
// they look.
//
// The objects are laid out in a flat layout space and carried into the document in two
// stages: a float affine built from decomposed transform parts (scale, aspect, slant,
// rotation, origin), then the baseline curve, which bends layout positions along a path.
// Beside the mapping the placement holds the appearance everything it draws shares: a fill
// and a shadow, each with colour, opacity, compositing method and an optional blur or motion
// blur, the shadow offset and the choice of a drop or an inner shadow; and it caches one
// 8-bit coverage mask of each for the blurred renders. The only concrete placement is the
// text placement, whose objects are glyphs. User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/okt_types.h"
#include "text/glyphs/float_affine.h"
#include "toolkit/fixed_affine.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

class CObjectPlacement;
class DTCurveTransformation;
class TextObject;
struct ContourSegment;
struct FloaterRecord;
struct PixelMapView;

// Carries layout points of one object into the document: the placement's mapping relative to
// the reference point (the object's own point on the baseline), then the offset (the shadow
// offset, or none). Without a placement points are only offset.
struct PlacementMapper {
    const CObjectPlacement* placement = nullptr;
    FloatVector2 offset;    // document units
    FloatVector2 reference; // layout units

    void MapPoint(const FloatVector2& in, FloatVector2* out) const;
    // The anchor and both controls of a segment; the flags are copied.
    void MapElement(const ContourSegment& in, ContourSegment* out) const;
    // Bounds of a 4 x 4 grid over the rectangle, mapped; an empty rectangle gives the empty one.
    void MapRect(const FloatRect& in, FloatRect* out) const;
};

// A cached 8-bit mask view, its pixels released with it.
struct MaskViewRelease {
    void operator()(PixelMapView* view) const;
};
using OwnedMaskView = std::unique_ptr<PixelMapView, MaskViewRelease>;

// The empty float rectangle the placement's accumulators start from.
constexpr FloatRect kEmptyPlacementRect{1e38f, 1e38f, -1e38f, -1e38f};

class CObjectPlacement {
  public:
    // `owner` (the text layer's text object) may be null: the view scale is then 1 and
    // nothing is redrawn. `curve` is the owner's and outlives the placement.
    CObjectPlacement(TextObject* owner, uint32_t fill_colour, DTCurveTransformation* curve);
    virtual ~CObjectPlacement();
    CObjectPlacement(const CObjectPlacement&) = delete;
    CObjectPlacement& operator=(const CObjectPlacement&) = delete;

    // ---- The objects. Views, rectangles and affines are those of the target: the rectangle
    // in its pixels, the affine from document units to them. False when an object failed.

    // Coverage of every object moved by `offset`, added into the 8-bit view.
    virtual bool RenderMaskAt(const FloatVector2& offset, PixelMapView& view, const IntRect& rect,
                              const FloatAffine& m) = 0;
    // The shadow drawn directly, unblurred, in its colour, opacity and method; with
    // `transparency` its coverage goes into the pixels' top bytes instead.
    virtual bool DrawShadow(PixelMapView& view, const IntRect& rect, const FloatAffine& m,
                            bool transparency) = 0;
    // Coverage of the objects moved by the shadow offset.
    virtual bool RenderShadowMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m) = 0;
    // The fill drawn directly, unblurred; with an inner shadow (and no `transparency`) the
    // shadow mask tints it.
    virtual bool DrawFill(PixelMapView& view, const IntRect& rect, const FloatAffine& m,
                          bool transparency) = 0;
    virtual bool RenderFillMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m) = 0;
    // Layout units per document unit along layout x and y at the layout origin.
    virtual void GetUnitScale(float* ux, float* uy) const = 0;
    // The cached bounds become the union of the objects' bounds.
    virtual void UpdateBounds() = 0;
    // Every object's cached bounds become stale (the mapping changed).
    virtual void InvalidateGlyphBounds() = 0;

    // ---- Appearance
    void SetFillMethod(int16_t method) { fill_method_ = method; }
    void SetShadowMethod(int16_t method) { shadow_method_ = method; }
    void SetShadowColor(uint32_t colour) { shadow_colour_ = colour; }
    void SetShadowOpacity(float opacity) { shadow_opacity_ = opacity; }
    void SetFillMotionAngle(float radians) { fill_motion_angle_ = radians; }
    void SetShadowMotionAngle(float radians) { shadow_motion_angle_ = radians; }
    // Radii in document units; stored divided by 36. A radius of 0 releases the cached mask
    // it fed (the shadow mask stays while an inner shadow needs it).
    void SetFillBlur(float radius);
    void SetShadowBlur(float radius);
    void SetFillMotionBlur(float radius);
    void SetShadowMotionBlur(float radius);
    // The owner's two shadow bytes; UpdateShadowFlags derives what the renders read.
    void SetShadowOn(bool on) { shadow_on_ = on ? 1 : 0; }
    void SetDropShadow(bool drop) { drop_shadow_ = drop ? 1 : 0; }
    // Shadow enabled = shadow on; inner shadow = shadow on and not a drop shadow. Answers
    // the inner shadow.
    bool UpdateShadowFlags();

    // ---- Position
    // The transform parts replaced, the affine rebuilt, every object's bounds stale.
    void SetTransformParts(const AffineParts& parts);
    const AffineParts& transform_parts() const { return parts_; }
    const FloatAffine& affine() const { return affine_; }
    void Move(const FloatVector2& d);
    void MoveTo(const FloatVector2& p);
    void MoveShadow(const FloatVector2& d);
    void SetShadowOffset(const FloatVector2& p);
    FloatVector2 GetShadowOffset() const { return shadow_offset_; }
    // Moves the curve (its origin and every point) and makes every object's bounds stale.
    void SetCurveOrigin(const OktPoint& point);
    void SetCurveOrigin(const FloatVector2& point);
    // The curve's origin, each coordinate truncated toward zero.
    OktPoint GetCurveOrigin() const;

    // ---- Mapping layout points into the document
    // p relative to r: both through the affine, then p along the curve relative to r.
    void MapPoint(const FloatVector2& p, FloatVector2* out, const FloatVector2& r) const;
    // The anchor and both controls of a segment, with the same reference.
    void MapPoints3(const ContourSegment& in, ContourSegment* out, const FloatVector2& r) const;
    // Bounds of the 16 points of a grid at thirds of the rectangle, corners included.
    void MapRectBounds(const FloatRect& rect, FloatRect* out, const FloatVector2& r) const;
    // True when the curve bends nothing: MapPoint is then the affine followed by the move to
    // the curve's origin (given in `origin`), whatever the reference.
    bool MapsStraight(FloatVector2* origin) const;

    // ---- Geometry
    // Grows a non-empty rectangle by the blur margin of the fill or the shadow (the ordinary
    // blur, else the motion blur along its angle); a radius not above 0 adds nothing.
    void ExpandByBlur(FloatRect* rect, bool shadow) const;
    // ExpandByBlur, and for the shadow the move by the shadow offset.
    void ExpandForAppearance(FloatRect* rect, bool shadow) const;
    // One screen pixel in layout units along layout x and y.
    void GetPixelSize(float* x, float* y) const;
    // Document bounds of the small cross about the local origin.
    void GetOriginMarkBounds(FloatRect* out) const;
    const FloatRect& bounds() const { return bounds_; }

    // ---- Rendering (placement_render.cpp). Each takes the target view, the rectangle of it
    // that may be written and the affine from document units to its pixels.

    // The shadow, then the fill, composited by colour, opacity and method, blurred where asked.
    bool Composite(PixelMapView& view, const IntRect& rect, const FloatAffine& m);
    // Fill and shadow coverage into two 8-bit views, both cleared first; `separate_shadow`
    // is set when no inner shadow is on.
    bool RenderCoverage(PixelMapView& fill_view, PixelMapView& shadow_view, const IntRect& rect,
                        const FloatAffine& m, bool* separate_shadow);
    // The coverage of the fill or the shadow into the pixels' top bytes (255 minus it).
    bool RenderFillTransparency(PixelMapView& view, const IntRect& rect, const FloatAffine& m);
    bool RenderShadowTransparency(PixelMapView& view, const IntRect& rect, const FloatAffine& m);
    // Makes (or reuses) the cached mask over the placement's bounds moved by the offset, cut to
    // the render rect and grown by the blur margin, united with `union_rect` when given, and
    // draws the coverage into it, blurred by `radius` (document units / 36). True also when
    // the area misses the render rect (the mask is then released); false when the mask could
    // not be made or filled.
    bool BuildMask(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m, uint8_t* clipped,
                   const FloatVector2& offset, float radius, const IntRect* union_rect);
    bool BuildMotionMask(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m, uint8_t* clipped,
                         const FloatVector2& offset, float radius, float angle, const IntRect* union_rect);

    const PixelMapView* fill_mask() const { return fill_mask_.get(); }
    const PixelMapView* shadow_mask() const { return shadow_mask_.get(); }
    const IntRect& fill_mask_rect() const { return fill_mask_rect_; }
    const IntRect& shadow_mask_rect() const { return shadow_mask_rect_; }
    bool fill_mask_clipped() const { return fill_mask_clipped_ != 0; }

  protected:
    // The blur of the fill or the shadow, as ExpandByBlur and the renders choose it.
    struct BlurChoice {
        float radius = 0; // document units / 36
        float angle = 0;
        bool motion = false;
    };
    BlurChoice Blur(bool shadow) const;
    // A blur or motion blur above 0 (FillBlurred, ShadowBlurred), or not 0 at all (HasBlur).
    bool FillBlurred() const { return fill_blur_ > 0 || fill_motion_blur_ > 0; }
    bool ShadowBlurred() const { return shadow_blur_ > 0 || shadow_motion_blur_ > 0; }
    bool HasBlur(bool shadow) const;
    // The fill or shadow mask built as Composite and the coverage renders build it: by the
    // blur, else by the motion blur, else (when `plain`) unblurred.
    void BuildAppearanceMask(bool shadow, const FloatAffine& m, bool plain, const IntRect* union_rect);
    // The fill mask rect the inner shadow's mask must cover, or null.
    const IntRect* FillMaskRectForShadow() const;

    uint8_t shadow_on_ = 0;
    uint8_t drop_shadow_ = 0;
    AffineParts parts_;
    FloatAffine affine_;
    uint8_t fill_mask_clipped_ = 0;
    uint8_t shadow_mask_clipped_ = 0;
    uint8_t inner_shadow_ = 0;
    uint8_t shadow_enabled_ = 0;
    TextObject* owner_ = nullptr; // the text object that owns this placement, or null
    OwnedMaskView fill_mask_;
    OwnedMaskView shadow_mask_;
    IntRect fill_mask_rect_;
    IntRect shadow_mask_rect_;
    IntRect render_rect_;
    FloatVector2 shadow_offset_{4.0f, 4.0f};
    float fill_opacity_ = 1.0f;
    float fill_blur_ = 0;
    float fill_motion_blur_ = 0;
    float fill_motion_angle_ = 0;
    int16_t fill_method_ = 0;
    float shadow_opacity_ = 1.0f;
    float shadow_blur_ = 0;
    float shadow_motion_blur_ = 0;
    float shadow_motion_angle_ = 0;
    int16_t shadow_method_ = 0;
    uint32_t fill_colour_ = 0;
    uint32_t shadow_colour_ = 0;
    FloatRect bounds_ = kEmptyPlacementRect;
    DTCurveTransformation* curve_ = nullptr; // the owner's

    void RebuildAffine();

  private:
    bool BuildMaskAs(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m, uint8_t* clipped,
                     const FloatVector2& offset, const BlurChoice& blur, const IntRect* union_rect);
};
