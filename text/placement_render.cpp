/*
 * Draws a text placement's shadow and fill into pixel views, gives them as coverage or
 * transparency, and turns its glyphs into shapes. The CObjectPlacement products choose between
 * drawing contour trees directly and going through 8-bit masks, which blurs and inner shadows
 * need; CTextPlacement supplies the drawing by walking its glyphs' trees. The target rectangle
 * goes into render_rect_ before a mask is built, because the build clips to it. Masks and their
 * rectangles stay in members, so order matters: Composite builds the shadow mask before the fill
 * that reads it, while the coverage and transparency products cut an inner shadow from a fill mask
 * built first.
 */
#include "text/placement_render.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/okt_text.h"
#include "raster/coverage_blur.h"
#include "raster/engine_block.h"
#include "raster/pixel_map_view.h"
#include "raster/row_composite.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/vector/shape_record.h"
#include "text/glyph_contour.h"
#include "text/glyphs/glyph_methods.h"
#include "text/glyphs/glyph_render.h"
#include "text/object_placement.h"
#include "text/placement_internal.h"
#include "text/text_placement.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_point.h"
#include "toolkit/mb_chars.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/memory_savers.h"

namespace {

// The fill and shadow methods of a contour tree, in its flags word.
constexpr uint32_t kContourFillMethodShift = 20;
// Six bits, 20 to 25: method 5 is stored as 0x00500000, and a method above 63 would lose its upper
// bits.
constexpr uint32_t kContourFillMethodMask = 0x3Fu << kContourFillMethodShift;

// The part of both rectangles; false when they do not meet.
bool common_rect(const IntRect& a, const IntRect& b, IntRect* out)
{
    *out = a;
    out->Intersect(b);
    return out->right > out->left && out->bottom > out->top;
}

uint32_t* row32(const PixelMapView& view, int32_t y)
{
    return reinterpret_cast<uint32_t*>(view.RowPointer8(y));
}

// The mask's pixel (x, y) of the target's coordinates.
const uint8_t* mask_at(const PixelMapView& mask, const IntRect& mask_rect, int32_t x, int32_t y)
{
    // The mask's own first pixel lies at mask_rect's top left: with left 10 and top 20, target
    // pixel (12, 25) is row 5, byte 2. Callers first clip to the common rectangle, which keeps
    // both offsets inside the mask.
    return mask.RowPointer8(y - mask_rect.top) + (x - mask_rect.left);
}

// A row buffer from the memory manager, asking the memory savers once when it is short.
template <typename T> class WorkRow {
  public:
    explicit WorkRow(int32_t count)
    {
        const uint32_t bytes = uint32_t(count) * sizeof(T);
        data_ = static_cast<T*>(memmgr_alloc(bytes));
        // The retry happens only if the savers report success; get() is null when both attempts
        // fail, so callers test it before use.
        if (data_ == nullptr && ensure_free_memory())
            data_ = static_cast<T*>(memmgr_alloc(bytes));
    }
    ~WorkRow() { memmgr_free(data_); }
    WorkRow(const WorkRow&) = delete;
    WorkRow& operator=(const WorkRow&) = delete;
    T* get() const { return data_; }

  private:
    T* data_ = nullptr;
};

// A new owned 8-bit view of w x h pixels, asking the memory savers once; null when none.
OwnedMaskView new_mask_view(int32_t w, int32_t h)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && !ensure_free_memory())
            break;
        OwnedMaskView view(new (std::nothrow) PixelMapView);
        if (!view)
            continue;
        view->Clear();
        view->Create8({0, 0, w, h});
        if (view->valid && view->base != nullptr)
            return view;
    }
    return nullptr;
}

// Mask views and the blurs over them count in 16 bits; a larger area is refused as an
// allocation would be.
bool mask_size_fits(int32_t w, int32_t h)
{
    return w > 0 && h > 0 && w <= INT16_MAX && h <= INT16_MAX && size_t(w) * size_t(h) <= kEngineBlockMaxSize;
}

// Swaps the shadow's colour and opacity into a contour tree for one call, and back.
class ShadowLook {
  public:
    // The old values are saved before the body overwrites them, and the destructor restores them
    // on any way out of the scope. Only the given contour's own fields change, not those of
    // contours nested under it.
    ShadowLook(GlyphContour* c, uint32_t colour, float opacity)
        : c_(c), colour_(c->fill_colour), opacity_(c->fill_opacity)
    {
        c->fill_colour = colour;
        c->fill_opacity = opacity;
    }
    ~ShadowLook()
    {
        c_->fill_colour = colour_;
        c_->fill_opacity = opacity_;
    }
    ShadowLook(const ShadowLook&) = delete;
    ShadowLook& operator=(const ShadowLook&) = delete;

  private:
    GlyphContour* c_;
    uint32_t colour_;
    float opacity_;
};

// The shape's name: the character as a counted string, a double-byte code as its two bytes.
void name_shape(ShapeRecord* shape, uint32_t character)
{
    char text[4] = {};
    int n = 0;
    // Without the Japanese setting only the low byte is used. With it, 0x8341 becomes the bytes
    // 0x83 and 0x41.
    if (g_isJapanese && character > 0xFF)
        text[n++] = char(uint8_t(character >> 8));
    text[n++] = char(uint8_t(character));
    OktCToCounted(text);
    // The conversion puts the length in the first byte, hence one byte more than the length: three
    // for a two-byte code.
    std::memcpy(shape->name, text, size_t(uint8_t(text[0])) + 1);
}

} // namespace

// ---- Mask helpers

void CompositeColorThroughMask(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view,
                               const IntRect& rect, uint32_t colour, float opacity, int16_t method)
{
    // A null mask draws nothing, which is how a mask that failed to build drops out of the
    // picture.
    IntRect q;
    if (mask == nullptr || !common_rect(mask_rect, rect, &q))
        return;
    const int16_t code = row_method_for_layer_method(method);
    const int32_t o = float_to_fixed(opacity);
    for (int32_t y = q.top; y < q.bottom; ++y)
        composite_color_row_cov8(code, o, row32(view, y) + q.left, colour,
                                 mask_at(*mask, mask_rect, q.left, y), int16_t(q.right - q.left));
}

void WriteMaskAsTransparency(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view,
                             const IntRect& rect)
{
    IntRect q;
    if (mask == nullptr || !common_rect(mask_rect, rect, &q))
        return;
    for (int32_t y = q.top; y < q.bottom; ++y) {
        uint32_t* row = row32(view, y) + q.left;
        const uint8_t* m = mask_at(*mask, mask_rect, q.left, y);
        // Transparency is the inverse of coverage and sits in the top byte: coverage 200 writes
        // 55, and the colour bits stay.
        for (int32_t x = 0; x < q.right - q.left; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(255 - m[x]) << 24;
    }
}

void CopyMask(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view, const IntRect& rect)
{
    IntRect q;
    if (mask == nullptr || !common_rect(mask_rect, rect, &q))
        return;
    for (int32_t y = q.top; y < q.bottom; ++y)
        std::memcpy(view.RowPointer8(y) + q.left, mask_at(*mask, mask_rect, q.left, y),
                    size_t(q.right - q.left));
}

// Leaves in the shadow mask the part of the fill that the shadow does not cover: fill times (255 -
// shadow) / 255, over the whole shadow rectangle. Without a fill mask there is nothing to cut
// from, which is a failure; without a shadow mask there is nothing to do.
bool KnockOutShadowMask(const PixelMapView* fill, const IntRect& fill_rect, PixelMapView* shadow,
                        const IntRect& shadow_rect)
{
    if (fill == nullptr)
        return false;
    if (shadow == nullptr)
        return true;
    IntRect q;
    if (!common_rect(fill_rect, shadow_rect, &q)) {
        shadow->Fill8(0);
        return true;
    }
    const int32_t width = shadow_rect.right - shadow_rect.left;
    WorkRow<uint8_t> work(width);
    if (work.get() == nullptr)
        return false;
    for (int32_t y = shadow_rect.top; y < shadow_rect.bottom; ++y) {
        uint8_t* w = work.get();
        // Columns and rows beyond the fill must count as coverage 0, so the row is cleared before
        // the overlapping part is copied in.
        std::memset(w, 0, size_t(width));
        if (y >= q.top && y < q.bottom)
            std::memcpy(w + (q.left - shadow_rect.left), mask_at(*fill, fill_rect, q.left, y),
                        size_t(q.right - q.left));
        uint8_t* s = shadow->RowPointer8(y - shadow_rect.top);
        // Adding 127 rounds to the nearest value: fill 128 and shadow 55 give 25600 / 255 = 100.4,
        // stored as 100.
        for (int32_t x = 0; x < width; ++x)
            s[x] = uint8_t((uint32_t(w[x]) * (255u - s[x]) + 127u) / 255u);
    }
    return true;
}

// Composes each row in a work buffer before it touches the view, so the fill's mask, opacity and
// method apply once, to the finished mix of fill and shadow colour. False, with the view
// unchanged, when there is no fill mask, no common area or no memory for the row.
bool CompositeFillWithInnerShadow(const InnerShadowFill& f, PixelMapView& view, const IntRect& rect)
{
    IntRect q;
    if (f.fill_mask == nullptr || !common_rect(f.fill_rect, rect, &q))
        return false;
    const int32_t width = q.right - q.left;
    WorkRow<uint32_t> work(width);
    if (work.get() == nullptr)
        return false;
    const int16_t fill_code = row_method_for_layer_method(f.fill_method);
    const int16_t shadow_code = row_method_for_layer_method(f.shadow_method);
    const int32_t fill_opacity = float_to_fixed(f.fill_opacity),
                  shadow_opacity = float_to_fixed(f.shadow_opacity);
    IntRect inside{};
    const bool masked = f.shadow_mask != nullptr && common_rect(q, f.shadow_rect, &inside);
    for (int32_t y = q.top; y < q.bottom; ++y) {
        uint32_t* w = work.get();
        fill_pixels(w, uint16_t(width), f.fill_colour);
        composite_color_row(shadow_code, shadow_opacity, w, f.shadow_colour, int16_t(width));
        // The fill colour is laid back through the shadow mask at full opacity (0x10000 is 1.0 in
        // 16.16), so the shadow shows where that mask is thin. Rows and columns the mask does not
        // reach keep the shadow mix.
        if (masked && y >= inside.top && y < inside.bottom)
            composite_color_row_cov8(0, 0x10000, w + (inside.left - q.left), f.fill_colour,
                                     mask_at(*f.shadow_mask, f.shadow_rect, inside.left, y),
                                     int16_t(inside.right - inside.left));
        composite_row_cov8(fill_code, fill_opacity, row32(view, y) + q.left, w,
                           mask_at(*f.fill_mask, f.fill_rect, q.left, y), int16_t(width));
    }
    return true;
}

// ---- The placement's products

bool CObjectPlacement::BuildMask(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m,
                                 uint8_t* clipped, const FloatVector2& offset, float radius,
                                 const IntRect* union_rect)
{
    return BuildMaskAs(mask, mask_rect, m, clipped, offset, {radius, 0, false}, union_rect);
}

bool CObjectPlacement::BuildMotionMask(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m,
                                       uint8_t* clipped, const FloatVector2& offset, float radius,
                                       float angle, const IntRect* union_rect)
{
    return BuildMaskAs(mask, mask_rect, m, clipped, offset, {radius, angle, true}, union_rect);
}

// render_rect_ must be set before the call. True does not promise a mask: when the area misses
// render_rect_ the mask is reset and *mask_rect and *clipped keep their old values. False means
// the blur settings, the size, the memory or the drawing failed, and the mask is null then too.
bool CObjectPlacement::BuildMaskAs(OwnedMaskView& mask, IntRect* mask_rect, const FloatAffine& m,
                                   uint8_t* clipped, const FloatVector2& offset, const BlurChoice& blur,
                                   const IntRect* union_rect)
{
    // The radius in target pixels; one that is not finite or passes 16.16 is refused as an
    // allocation of its margin would be.
    int32_t r16 = 0, a16 = 0;
    // The sign is dropped. A radius of 0.5 under a scale of 2 gives 0.5 * 2 * 36 = 36 pixels.
    const double r = std::fabs(double(blur.radius)) * double(m.ScaleFactor()) * 36.0;
    if (!checked_fixed(r, &r16) || (blur.motion && !checked_fixed(blur.angle, &a16))) {
        mask.reset();
        return false;
    }
    int16_t mx = 0, my = 0;
    if (blur.motion)
        motion_blur_margin(r16, a16, &mx, &my);
    else
        mx = my = blur_margin(r16);

    FloatRect b = bounds_;
    if (offset.x != 0 || offset.y != 0)
        b.OffsetByFloat(offset);
    m.TransformRect(&b);
    IntRect area;
    b.ToIntRect(&area);
    if (union_rect != nullptr)
        area.Union(*union_rect);
    // The union comes before this test, so a shadow outside the target still gets a mask when the
    // fill's rectangle reaches it.
    if (area.IsEmpty() || area.IsDisjoint(render_rect_)) {
        mask.reset();
        return true;
    }
    *clipped = area.IsWithin(render_rect_) ? 0 : 1;
    area.Intersect(render_rect_);
    // The margin is added after the clip, so pixels just outside the target are drawn and can blur
    // into it. With a target of 0 to 100, an area of 90 to 150 and a margin of 5, the mask spans
    // 85 to 105.
    area.InsetBy(-mx, -my);

    const int32_t w = area.right - area.left, h = area.bottom - area.top;
    if (!mask_size_fits(w, h)) {
        mask.reset();
        return false;
    }
    // A mask of the right size is used again, which is why it is cleared below before drawing.
    if (!mask || mask->width != w || mask->height != h) {
        mask.reset();
        mask = new_mask_view(w, h);
        if (!mask)
            return false;
    }
    *mask_rect = area;
    FloatAffine local = m;
    local.Translate({-float(area.left), -float(area.top)});
    mask->Fill8(0);
    if (!RenderMaskAt(offset, *mask, {0, 0, w, h}, local)) {
        mask.reset();
        return false;
    }
    if (r16 != 0) {
        if (blur.motion)
            mask->MotionBlur8(r16, a16);
        else
            mask->Blur8(r16);
    }
    return true;
}

bool CObjectPlacement::HasBlur(bool shadow) const
{
    return shadow ? shadow_blur_ != 0 || shadow_motion_blur_ != 0 : fill_blur_ != 0 || fill_motion_blur_ != 0;
}

// The ordinary blur takes precedence over the motion blur, and plain asks for a mask even with no
// blur at all. When none of the three applies, nothing is built and the mask stays as it was.
void CObjectPlacement::BuildAppearanceMask(bool shadow, const FloatAffine& m, bool plain,
                                           const IntRect* union_rect)
{
    OwnedMaskView& mask = shadow ? shadow_mask_ : fill_mask_;
    IntRect* rect = shadow ? &shadow_mask_rect_ : &fill_mask_rect_;
    uint8_t* clipped = shadow ? &shadow_mask_clipped_ : &fill_mask_clipped_;
    const FloatVector2 offset = shadow ? shadow_offset_ : FloatVector2{};
    const float blur = shadow ? shadow_blur_ : fill_blur_;
    const float motion = shadow ? shadow_motion_blur_ : fill_motion_blur_;
    const float angle = shadow ? shadow_motion_angle_ : fill_motion_angle_;
    // A failed mask is not reported further: without it nothing is drawn through it.
    if (blur != 0)
        (void)BuildMask(mask, rect, m, clipped, offset, blur, union_rect);
    else if (motion != 0)
        (void)BuildMotionMask(mask, rect, m, clipped, offset, motion, angle, union_rect);
    else if (plain)
        (void)BuildMask(mask, rect, m, clipped, offset, 0, union_rect);
}

// Passed as the union rectangle, this makes the shadow mask span the fill mask. KnockOutShadowMask
// writes only within the shadow's rectangle, so fill beyond it would otherwise be lost.
const IntRect* CObjectPlacement::FillMaskRectForShadow() const
{
    return inner_shadow_ && fill_mask_ ? &fill_mask_rect_ : nullptr;
}

bool CObjectPlacement::Composite(PixelMapView& view, const IntRect& rect, const FloatAffine& m)
{
    // The empty test and the mask build both read bounds_, so it is brought up to date first.
    UpdateBounds();
    if (bounds_.IsEmpty() || (fill_opacity_ == 0 && shadow_opacity_ == 0))
        return true;
    render_rect_ = rect;
    if (shadow_enabled_) {
        // An inner shadow needs its mask even without a blur, because the fill is drawn against it
        // below; it is not drawn by itself here.
        BuildAppearanceMask(true, m, inner_shadow_ != 0, nullptr);
        if (!inner_shadow_ && shadow_opacity_ != 0) {
            if (!HasBlur(true))
                (void)DrawShadow(view, rect, m, false);
            else
                CompositeColorThroughMask(shadow_mask_.get(), shadow_mask_rect_, view, rect, shadow_colour_,
                                          shadow_opacity_, shadow_method_);
        }
    }
    if (fill_opacity_ != 0) {
        BuildAppearanceMask(false, m, false, nullptr);
        if (!FillBlurred()) {
            (void)DrawFill(view, rect, m, false);
        } else if (inner_shadow_ && shadow_mask_) {
            const InnerShadowFill f{fill_mask_.get(), fill_mask_rect_,    fill_colour_,      fill_opacity_,
                                    fill_method_,     shadow_mask_.get(), shadow_mask_rect_, shadow_colour_,
                                    shadow_opacity_,  shadow_method_};
            (void)CompositeFillWithInnerShadow(f, view, rect);
        } else {
            CompositeColorThroughMask(fill_mask_.get(), fill_mask_rect_, view, rect, fill_colour_,
                                      fill_opacity_, fill_method_);
        }
    }
    return true;
}

bool CObjectPlacement::RenderCoverage(PixelMapView& fill_view, PixelMapView& shadow_view, const IntRect& rect,
                                      const FloatAffine& m, bool* separate_shadow)
{
    fill_view.Fill8(0);
    shadow_view.Fill8(0);
    *separate_shadow = !inner_shadow_;
    render_rect_ = rect;
    if (bounds_.IsEmpty())
        return true;
    bool fill_built = false;
    if (fill_opacity_ != 0) {
        // The unblurred mask is asked for under an inner shadow because the knock-out below cuts
        // from it.
        BuildAppearanceMask(false, m, inner_shadow_ != 0, nullptr);
        fill_built = true;
        if (!HasBlur(false) && !inner_shadow_)
            (void)RenderFillMask(fill_view, rect, m);
        else
            CopyMask(fill_mask_.get(), fill_mask_rect_, fill_view, rect);
    }
    if (shadow_enabled_ && shadow_opacity_ != 0) {
        // The fill's rectangle is joined in only when its mask was built in this call.
        BuildAppearanceMask(true, m, inner_shadow_ != 0, fill_built ? FillMaskRectForShadow() : nullptr);
        if (inner_shadow_)
            (void)KnockOutShadowMask(fill_mask_.get(), fill_mask_rect_, shadow_mask_.get(),
                                     shadow_mask_rect_);
        if (!HasBlur(true) && !inner_shadow_)
            (void)RenderShadowMask(shadow_view, rect, m);
        else
            CopyMask(shadow_mask_.get(), shadow_mask_rect_, shadow_view, rect);
    }
    return true;
}

bool CObjectPlacement::RenderFillTransparency(PixelMapView& view, const IntRect& rect, const FloatAffine& m)
{
    if (bounds_.IsEmpty() || fill_opacity_ == 0)
        return true;
    render_rect_ = rect;
    if (HasBlur(false))
        BuildAppearanceMask(false, m, false, nullptr);
    if (FillBlurred())
        WriteMaskAsTransparency(fill_mask_.get(), fill_mask_rect_, view, rect);
    else
        (void)DrawFill(view, rect, m, true);
    return true;
}

bool CObjectPlacement::RenderShadowTransparency(PixelMapView& view, const IntRect& rect, const FloatAffine& m)
{
    if (bounds_.IsEmpty() || shadow_opacity_ == 0 || !shadow_enabled_)
        return true;
    render_rect_ = rect;
    // The fill mask is built whatever the fill's opacity, since the inner shadow is cut from it.
    // The order is fixed: fill mask, shadow mask grown to the fill's rectangle, then the
    // knock-out.
    if (inner_shadow_)
        BuildAppearanceMask(false, m, true, nullptr);
    BuildAppearanceMask(true, m, inner_shadow_ != 0, FillMaskRectForShadow());
    if (inner_shadow_)
        (void)KnockOutShadowMask(fill_mask_.get(), fill_mask_rect_, shadow_mask_.get(), shadow_mask_rect_);
    if (HasBlur(true) || inner_shadow_)
        WriteMaskAsTransparency(shadow_mask_.get(), shadow_mask_rect_, view, rect);
    else
        (void)DrawShadow(view, rect, m, true);
    return true;
}

// ---- The glyphs of a text placement

template <typename Draw> bool CTextPlacement::ForEachTree(const FloatVector2& offset, Draw draw)
{
    // A glyph without contours, such as a line break, adds nothing. The first tree that fails ends
    // the walk, and what was done for the trees before it stays.
    for (PlacedGlyph* g : glyphs_) {
        const PlacementMapper mapper = GlyphMapper(*g, offset);
        for (GlyphContour* c : g->shapes)
            if (!draw(c, mapper))
                return false;
    }
    return true;
}

// Does not clear the view: BuildMaskAs and RenderCoverage fill it with 0 beforehand.
bool CTextPlacement::RenderMaskAt(const FloatVector2& offset, PixelMapView& view, const IntRect& rect,
                                  const FloatAffine& m)
{
    return ForEachTree(offset, [&](GlyphContour* c, const PlacementMapper& mapper) {
        return render_contour_coverage8(g_scan_converter, c, mapper, m, view, rect);
    });
}

bool CTextPlacement::RenderShadowMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m)
{
    return RenderMaskAt(shadow_offset_, view, rect, m);
}

bool CTextPlacement::RenderFillMask(PixelMapView& view, const IntRect& rect, const FloatAffine& m)
{
    return RenderMaskAt({}, view, rect, m);
}

bool CTextPlacement::DrawShadow(PixelMapView& view, const IntRect& rect, const FloatAffine& m,
                                bool transparency)
{
    return ForEachTree(shadow_offset_, [&](GlyphContour* c, const PlacementMapper& mapper) {
        // The contour carries its own colour and opacity, so the shadow's are swapped in for this
        // one tree and the old ones return when look leaves scope.
        const ShadowLook look(c, shadow_colour_, shadow_opacity_);
        return render_contour(g_scan_converter, c, shadow_method_, mapper, m, view, rect, transparency);
    });
}

bool CTextPlacement::DrawFill(PixelMapView& view, const IntRect& rect, const FloatAffine& m,
                              bool transparency)
{
    // The two-colour path reads shadow_mask_, so that mask must be built before this call. It
    // takes row codes, where render_contour below takes the layer method itself.
    if (inner_shadow_ && !transparency) {
        const int16_t fill_code = row_method_for_layer_method(fill_method_);
        const int16_t shadow_code = row_method_for_layer_method(shadow_method_);
        return ForEachTree({}, [&](GlyphContour* c, const PlacementMapper& mapper) {
            return render_contour_two_colour(g_scan_converter, c, fill_code, mapper, m, view, rect,
                                             shadow_mask_.get(), shadow_mask_rect_, shadow_colour_,
                                             shadow_opacity_, shadow_code);
        });
    }
    return ForEachTree({}, [&](GlyphContour* c, const PlacementMapper& mapper) {
        return render_contour(g_scan_converter, c, fill_method_, mapper, m, view, rect, transparency);
    });
}

bool CTextPlacement::ShapesOf(FloaterRecord* group, bool shadow)
{
    const int16_t method = shadow ? shadow_method_ : fill_method_;
    for (PlacedGlyph* g : glyphs_) {
        const PlacementMapper mapper = GlyphMapper(*g, shadow ? shadow_offset_ : FloatVector2{});
        for (GlyphContour* c : g->shapes) {
            // Clears the six bits before setting them and leaves the other flags alone. Unlike the
            // shadow's colour, the method is not restored afterwards.
            c->flags = (c->flags & ~kContourFillMethodMask) |
                       (uint32_t(method) << kContourFillMethodShift & kContourFillMethodMask);
            ShapeRecord* shape = nullptr;
            if (shadow) {
                const ShadowLook look(c, shadow_colour_, shadow_opacity_);
                shape = c->ToShape(mapper);
            } else {
                shape = c->ToShape(mapper);
            }
            // Shapes already inserted stay in the group when a later one fails.
            if (shape == nullptr)
                return false;
            name_shape(shape, g->character);
            // Each shape goes in right behind the list head, so the last glyph's shape comes
            // first.
            list_insert_after(&group->floaters, shape);
        }
    }
    return true;
}

bool CTextPlacement::ToShapes(FloaterRecord* group)
{
    return ShapesOf(group, false);
}

bool CTextPlacement::ToShadowShapes(FloaterRecord* group)
{
    return ShapesOf(group, true);
}
