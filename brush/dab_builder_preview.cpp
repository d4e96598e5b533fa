// brush/dab_builder_preview.cpp: the dab previews of the brush controls,
// drawn with the same mask builders as the dab table.
#include "brush/dab_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "brush/dab_builder_internal.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "toolkit/fixed_math.h"

namespace {

// Draws grey previews of the current brush's dab into 32-bit pixels supplied by the caller, in two
// independent ways. build_dab_preview has make_preview_mask choose a mask by dab type, holds it in
// a PreviewMask on the heap, and copies it inverted and clipped around the middle of the target.
// render_dab_preview_bitmap uses no mask and shades an outer and an inner ellipse pixel by pixel.
// Both read current_variant and dab_rotation, so these must describe the brush before either is
// called.
constexpr int32_t kLastPreviewType = 23;
constexpr double kBladePi = 3.1415; // the blade angles are set with this value of pi
// Coordinates across a blade are divided by these ratios, so the distance reaches 1.0 at 0.3 of
// the radius for a flat blade and at 0.05 for a knife.
constexpr double kFlatThickness = 0.3;
constexpr double kKnifeThickness = 0.05;
// The largest preview mask: a size whose box would not fit is not drawn.
constexpr int64_t kMostPreviewBytes = int64_t(1) << 28;

// The bar preview's length as a fraction of the diameter, by profile 1 to 6.
constexpr double kBarFactor[6] = {0.63, 0.78, 0.88, 0.95, 1, 1};

bool is_flat_blade(int32_t type)
{
    return type == kDabFlat || type == kDabLiquidInkFlat || type == kDabWaterColorFlat;
}

bool is_knife_blade(int32_t type)
{
    return type == kDabPaletteKnife || type == kDabLiquidInkPaletteKnife ||
           type == kDabWaterColorPaletteKnife;
}

// A raw mask: its box and bytes.
struct PreviewMask {
    DabMaskBox box;
    std::unique_ptr<uint8_t[]> bytes;
};

bool allocate_preview(PreviewMask& mask, const DabMaskBox& box)
{
    const int64_t bytes = int64_t(box.height) * box.width;
    if (box.height <= 0 || box.width <= 0 || bytes > kMostPreviewBytes)
        return false;
    mask.box = box;
    // The trailing () zeroes the bytes. make_bar_mask writes only the bar itself, and the bristle
    // renderer merges with what is already there.
    mask.bytes.reset(new (std::nothrow) uint8_t[size_t(bytes)]());
    return mask.bytes != nullptr;
}

// The one-pixel bar of a Rendered dab, centred in a square box.
bool make_bar_mask(OktFixed size, int32_t profile, PreviewMask& mask)
{
    const int32_t diameter = round_half_up_short(2.0 * size / 65536.0);
    // Size 10.0 with profile 1 gives diameter 20, length 12 (12.6 cut) and side 14, so the bar
    // fills columns 1 to 12 of row 7. A length of 0 still gets a 3 x 3 box, left empty.
    const int32_t length = int32_t(diameter * kBarFactor[std::clamp(profile, 1, 6) - 1]);
    const int32_t side = std::max(length, 1) + 2;
    if (!allocate_preview(mask, {-side / 2, -side / 2, side, side}))
        return false;
    std::memset(mask.bytes.get() + int64_t(side / 2) * side + (side - length) / 2, 255,
                size_t(std::max(length, 0)));
    return true;
}

// The profile mask of any type up to 23: the blade families draw a thin
// trapezoid at the angle the mouse bearing gives.
bool make_profile_preview(const BrushVariant& variant, DabMaskShape shape, PreviewMask& mask)
{
    // shape.frame points here for blades, so the array must last until render_profile_mask
    // returns.
    OktFixed blade_frame[4];
    const int32_t type = variant.dab_type;
    if (is_flat_blade(type) || is_knife_blade(type)) {
        // The bearing counts in turns: 0.25 adds a quarter turn to a start of pi / 2 for flat
        // blades or pi for knives.
        const double bearing = double(variant.mouse_bearing);
        const double angle =
            is_flat_blade(type) ? bearing * 2 * kBladePi + kBladePi / 2 : (bearing * 2 + 1) * kBladePi;
        shape.thinness = fixed_from_double(is_flat_blade(type) ? kFlatThickness : kKnifeThickness);
        shape.angle = fixed_from_double(angle);
        // The shift takes the 2.30 results to 16.16: 1.0 goes from 0x40000000 to 0x10000.
        const OktFixed c = OktFracCos(shape.angle) >> 14, s = OktFracSin(shape.angle) >> 14;
        blade_frame[0] = c;
        blade_frame[1] = -s;
        blade_frame[2] = OktFixDiv(s, shape.thinness);
        blade_frame[3] = OktFixDiv(c, shape.thinness);
        shape.frame = blade_frame;
    }
    if (distance_profile_table().distances == nullptr ||
        !allocate_preview(mask, profile_mask_box(shape.size)))
        return false;
    render_profile_mask(variant, shape, mask.box, mask.bytes.get());
    return true;
}

bool make_preview_mask(const BrushVariant& variant, const DabMaskShape& shape, PreviewMask& mask)
{
    switch (variant.dab_type) {
    case kDabSinglePixel:
        if (!allocate_preview(mask, {0, 0, 1, 1}))
            return false;
        mask.bytes[0] = 255;
        return true;
    case kDabStaticBristle:
        // The zero offsets match those build_dab_preview leaves in the shape; the renderer takes
        // its centre from the shape, so box and shape must agree.
        if (!allocate_preview(mask, static_bristle_box(shape.size, 0, 0)))
            return false;
        render_static_bristle_mask(shape, variant, mask.box, mask.bytes.get());
        return true;
    case kDabRendered:
        return make_bar_mask(shape.size, variant.profile, mask);
    default:
        return make_profile_preview(variant, shape, mask);
    }
}

} // namespace

int16_t dab_preview_size(OktFixed size)
{
    const int32_t type = current_variant.dab_type;
    if (type == kDabSinglePixel)
        return 1;
    // Clamped as a double, before the cast, so that a large size cannot overflow int16_t. Size 4.5
    // gives 11.
    if (type == kDabStaticBristle)
        return int16_t(std::clamp((size / 65536.0 + 1) * 2, 0.0, 32767.0));
    if (type < 0 || type > kLastPreviewType)
        return 0;
    // Size 10.5 gives 25, one more than the 24-pixel side of profile_mask_box.
    return int16_t(std::min(2 * (size >> 16) + 5, 32767));
}

void build_dab_preview(OktFixed size, OktFixed angle, uint32_t* pixels, int32_t width, int32_t height,
                       int32_t row_bytes)
{
    const BrushVariant& variant = current_variant;
    const OktFixed thinness = fixed_from_double(variant.thinness);
    // Each early return leaves the caller's pixels as they were.
    if (thinness == 0 || variant.radius == 0.0f || size <= 0 || variant.dab_type < 0 ||
        variant.dab_type > kLastPreviewType)
        return;
    uint8_t rim[kRimTableEntries];
    DabMaskShape shape;
    shape.size = size;
    shape.angle = angle;
    shape.thinness = thinness;
    shape.frame = dab_rotation;
    if (dab_profile_kind(variant.dab_type, variant.profile) == kProfileWaterColor) {
        build_rim_table(rim, 6.0);
        shape.rim_table = rim;
    }
    PreviewMask mask;
    if (!make_preview_mask(variant, shape, mask))
        return;
    // The mask's centre goes to (width / 2, height / 2); what falls outside is clipped.
    const int32_t left = width / 2 + mask.box.left, top = height / 2 + mask.box.top;
    // The last bounds are exclusive. A 24-wide mask with left -12 in a 20-wide target starts at
    // -2, so columns 0 to 19 are drawn and two are lost on each side.
    const int32_t first_x = std::max(left, 0), last_x = std::min(left + mask.box.width, width);
    const int32_t first_y = std::max(top, 0), last_y = std::min(top + mask.box.height, height);
    for (int32_t y = first_y; y < last_y; ++y) {
        uint32_t* out =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + int64_t(y) * row_bytes);
        // Shifted back by left so that the target's x indexes the mask row directly; only x from
        // first_x on is read.
        const uint8_t* in = mask.bytes.get() + int64_t(y - top) * mask.box.width - left;
        // Full coverage 255 becomes 0 and no coverage becomes 0xFFFFFFFF, the same value in all
        // four bytes.
        for (int32_t x = first_x; x < last_x; ++x)
            out[x] = uint32_t(255 - in[x]) * 0x01010101u;
    }
}

void render_dab_preview_bitmap(uint32_t* pixels, int32_t rows, int32_t columns, int32_t row_bytes,
                               OktFixed scale)
{
    const BrushVariant& variant = current_variant;
    // dab_rotation[1] holds the negated sine, hence the sign.
    const double c = dab_rotation[0] / 65536.0, s = -dab_rotation[1] / 65536.0;
    const double thinness = variant.thinness;
    const double outer = scale / 65536.0 * variant.radius;
    const double inner = scale / 65536.0 * variant.min_radius_fraction * variant.radius;
    const auto grey = [](double g) { return uint32_t(std::clamp(std::lround(g), 0L, 255L)) * 0x010101u; };
    for (int32_t row = 0; row < rows; ++row) {
        uint32_t* out =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + int64_t(row) * row_bytes);
        const double y = row - rows / 2;
        for (int32_t column = 0; column < columns; ++column) {
            const double x = column - columns / 2;
            const double r = std::hypot(x, y);
            // The centre is painted black apart, since h below divides by r.
            if (r == 0) {
                out[column] = 0;
                continue;
            }
            const double e = std::hypot(c * x - s * y, (s * x + c * y) / thinness);
            // Along a ray e grows in proportion to r, so half a pixel is worth e / (2r). Unrotated
            // with thinness 0.5, the pixel (0, 10) has e = 20 and h = 1, while (10, 0) has h =
            // 0.5.
            const double h = e / (2 * r); // half a pixel, measured along the ellipse
            // Pixels outside keep their old value; the negated test also skips a NaN.
            if (!(e <= outer + h))
                continue;
            // With equal radii there is no grey band: one ramp runs from 0 at outer - h to 255 at
            // outer + h.
            if (inner == outer)
                out[column] = e > outer - h ? grey((h + e - outer) * 127.5 / h) : 0;
            else if (e > outer - h)
                out[column] = 128 * 0x010101u + grey((h + e - outer) * 63.5 / h);
            else if (e > h + inner)
                out[column] = 0x808080;
            else if (e > inner - h)
                out[column] = grey((h + e - inner) * 64 / h);
            else
                out[column] = 0;
        }
    }
}
