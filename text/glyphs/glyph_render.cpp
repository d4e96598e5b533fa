#include "text/glyphs/glyph_render.h"

#include "raster/pixel_map_view.h"
#include "shapes/raster/outline_fill.h"
#include "text/glyphs/float_affine.h"
#include "toolkit/fixed_point.h"

bool glyph_pixel_rect(const FloatRect& bounds, const FloatAffine& transform, const IntRect& clip,
                      IntRect* out)
{
    if (bounds.IsEmptyEitherAxis())
        return false;
    FloatRect q = bounds;
    transform.TransformRect(&q);
    IntRect r;
    q.ToShortIntRect(&r);
    if (r.IsEmpty() || int16_t(r.bottom - r.top) <= 0 || int16_t(r.right - r.left) <= 0 || r.IsDisjoint(clip))
        return false;
    r.Intersect(clip);
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    *out = r;
    return true;
}

bool fill_quad(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
               const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4, uint32_t colour,
               float opacity, int16_t method, const FloatAffine& transform, PixelMapView& view,
               const IntRect& clip)
{
    IntRect r;
    if (!glyph_pixel_rect(bounds, transform, clip, &r))
        return true;
    if (converter == nullptr)
        return false;
    PixelMapView sub;
    sub.Clear();
    view.SubView({0, 0}, r, &sub);
    bool ok = converter->Begin(kScanNonZero, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    if (ok) {
        FloatAffine local = transform;
        local.Translate({-float(r.left), -float(r.top)});
        FloatVector2 q[4] = {p1, p2, p3, p4};
        for (FloatVector2& p : q)
            local.TransformPoint(&p);
        for (int i = 0; i < 4; ++i)
            converter->AddEdgeFloat(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
        ColorSpanTarget target{&sub, colour, float_to_fixed(opacity), method};
        ok = converter->Render(&target, color_span_proc);
    }
    sub.Release();
    return ok;
}
