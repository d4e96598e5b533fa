// toolkit/origin_affine.cpp: the affine transform with two origins.
#include "toolkit/origin_affine.h"

#include <algorithm>

namespace {

// Multiplies by a 16.16 factor in 64 bits, so the product cannot overflow before it is scaled
// down. The division rounds toward zero where a shift would round down: mul(32768, -3) is -1, not
// -2.
int32_t mul(int32_t m, int32_t v)
{
    return static_cast<int32_t>((static_cast<int64_t>(m) * v) / 65536);
}

} // namespace

void OriginAffine::Set(int32_t new_a, int32_t new_b, int32_t new_c, int32_t new_d, int32_t tx, int32_t ty)
{
    a = new_a;
    b = new_b;
    c = new_c;
    d = new_d;
    output_origin = {tx, ty};
    input_origin = {};
}

void OriginAffine::Get(int32_t* out_a, int32_t* out_b, int32_t* out_c, int32_t* out_d, int32_t* out_x,
                       int32_t* out_y, int32_t* in_x, int32_t* in_y) const
{
    // The two arrays are paired by index, so their orders must agree. A null output is skipped.
    const int32_t values[] = {a, b, c, d, output_origin.x, output_origin.y, input_origin.x, input_origin.y};
    int32_t* outputs[] = {out_a, out_b, out_c, out_d, out_x, out_y, in_x, in_y};
    for (int i = 0; i < 8; ++i) {
        if (outputs[i]) {
            *outputs[i] = values[i];
        }
    }
}

void OriginAffine::OffsetOutput(const FixedPoint& offset)
{
    output_origin.x += offset.x;
    output_origin.y += offset.y;
}

void OriginAffine::MapPointTo(const FixedPoint& point, FixedPoint* out) const
{
    // Both differences are taken before out is written, which lets MapPoint pass one point as
    // input and output.
    const int32_t x = point.x - input_origin.x;
    const int32_t y = point.y - input_origin.y;
    out->x = mul(a, x) + mul(c, y) + output_origin.x;
    out->y = mul(b, x) + mul(d, y) + output_origin.y;
}

void OriginAffine::MapPoint(FixedPoint* point) const
{
    MapPointTo(*point, point);
}

void OriginAffine::MapRect(IntRect* rect) const
{
    // An inverted rectangle is left as it is; one of zero width or height is still mapped.
    if (rect->right < rect->left || rect->bottom < rect->top) {
        return;
    }
    // Rotation or a negative scale can move any corner to any side, so all four are mapped and
    // their bounds taken. With b = 65536, c = -65536 and the rest 0, (0, 0, 4, 2) becomes (-2, 0,
    // 0, 4).
    const FixedPoint corners[4] = {{rect->left, rect->top},
                                   {rect->right, rect->top},
                                   {rect->left, rect->bottom},
                                   {rect->right, rect->bottom}};
    IntRect box;
    box.SetEmpty();
    for (const FixedPoint& corner : corners) {
        FixedPoint p;
        MapPointTo(corner, &p);
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    *rect = box;
}
