// brush/dab_builder_profile.cpp: profile masks, rendered a row at a time.
#include "brush/dab_builder_internal.h"

#include <algorithm>
#include <limits>

#include "brush/captured_dab.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "raster/vector_switch.h"

namespace {

// A 16.16 product rounded half up, in 64 bits: the frame's factors saturate
// for a very thin dab, and its products must not wrap.
inline int64_t mul_round(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

struct CurveCoverage {
    static uint8_t at(int32_t d, const ProfileRow& row) { return row.curve[d >> 2]; }
};

// The distance from the rim in 1/16 pixel indexes the rim table.
struct RimCoverage {
    static uint8_t at(int32_t d, const ProfileRow& row)
    {
        const int64_t from_rim = (row.size - ((int64_t(d) * row.size) >> 14)) >> 12;
        if (from_rim < 0)
            return 0;
        return from_rim >= kRimTableEntries ? kRimInterior : row.rim_table[from_rim];
    }
};

// Full inside, then one pixel's linear ramp down to the rim.
struct TrapezoidCoverage {
    static uint8_t at(int32_t d, const ProfileRow& row)
    {
        const int64_t inner = 0x10000 - int64_t(row.dx);
        const int64_t t = int64_t(d) << 2;
        if (t < inner)
            return 255;
        const int64_t beyond = mul_round(t - inner, row.size);
        return uint8_t(std::clamp<int64_t>(((0x10000 - beyond) * 255 + 0x8000) >> 16, 0, 255));
    }
};

// The captured bitmap stretched over the dab: (u, v) in -1 .. 1 spans it.
// Beyond that the sampler repeats the bitmap's edge, except in a thinned or
// turned frame, where the dab ends there.
template <int32_t FrameKind> struct CapturedCoverage {
    static bool inside(int64_t u, int64_t v)
    {
        return u >= -0x10000 && u <= 0x10000 && v >= -0x10000 && v <= 0x10000;
    }
    static OktFixed across(int64_t t, int32_t pixels)
    {
        return OktFixed(std::clamp<int64_t>(((t + 0x10000) * pixels) >> 1,
                                            std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()));
    }
};

// Coverage kinds that read the distance from the centre (the profiles)
// rather than the point itself (the captured dab).
template <class Coverage>
concept FromDistance = requires(int32_t d, const ProfileRow& row)
{
    Coverage::at(d, row);
};

// The point (u, v) of pixel k of the row in the dab's frame.
template <int32_t FrameKind> struct RowPoints {
    const ProfileRow& row;
    RowFrameTerms terms;
    void at(int64_t x, int64_t& u, int64_t& v) const
    {
        u = x, v = terms.v_y;
        if constexpr (FrameKind == 2) {
            u = mul_round(row.frame[0], x) + terms.u_y;
            v = mul_round(row.frame[2], x) + terms.v_y;
        }
    }
};

template <int32_t FrameKind, class Coverage>
void profile_row_as(const ProfileRow& row, uint8_t* __restrict out, int32_t count)
{
    const RowPoints<FrameKind> points{row, profile_row_terms(row)};
    int64_t x = row.x0;
    if constexpr (FromDistance<Coverage>) {
        for (int32_t k = 0; k < count; ++k, x += row.dx) {
            int64_t u = 0, v = 0;
            points.at(x, u, v);
            const int32_t d = table_distance(row.grid, u, v);
            out[k] = d >= 0x4000 ? 0 : Coverage::at(d, row);
        }
    } else {
        // The bitmap is sampled a block of points at a time.
        constexpr int32_t kBlock = 256;
        OktFixed xs[kBlock], ys[kBlock];
        uint8_t keep[kBlock];
        for (int32_t start = 0; start < count; start += kBlock) {
            const int32_t n = std::min(kBlock, count - start);
            for (int32_t k = 0; k < n; ++k, x += row.dx) {
                int64_t u = 0, v = 0;
                points.at(x, u, v);
                if constexpr (FrameKind != 0)
                    keep[k] = Coverage::inside(u, v) ? 0xFF : 0;
                xs[k] = Coverage::across(u, row.captured_width);
                ys[k] = Coverage::across(v, row.captured_height);
            }
            sample_captured_dab_row(xs, ys, n, out + start);
            if constexpr (FrameKind != 0)
                for (int32_t k = 0; k < n; ++k)
                    out[start + k] &= keep[k];
        }
    }
}

using ProfileRowFn = void (*)(const ProfileRow&, uint8_t*, int32_t);
// By frame kind, then coverage kind.
constexpr ProfileRowFn kProfileRowFns[3][4] = {
    {&profile_row_as<0, CurveCoverage>, &profile_row_as<0, RimCoverage>,
     &profile_row_as<0, TrapezoidCoverage>, &profile_row_as<0, CapturedCoverage<0>>},
    {&profile_row_as<1, CurveCoverage>, &profile_row_as<1, RimCoverage>,
     &profile_row_as<1, TrapezoidCoverage>, &profile_row_as<1, CapturedCoverage<1>>},
    {&profile_row_as<2, CurveCoverage>, &profile_row_as<2, RimCoverage>,
     &profile_row_as<2, TrapezoidCoverage>, &profile_row_as<2, CapturedCoverage<2>>},
};

// (a << 16) / size in 64 bits, clamped to 32 bits.
OktFixed per_size(int64_t a, OktFixed size)
{
    return OktFixed(std::clamp<int64_t>(a * 65536 / size, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
}

// Whether the vector kernel can draw every row of the mask: curve profiles,
// and coordinates and frame factors small enough for its 32-bit lanes.
bool profile_rows_fit_vector(const ProfileRow& row, OktFixed y0, int32_t rows, int32_t count)
{
    constexpr int64_t kCoordinates = int64_t(1) << 20, kFactors = int64_t(1) << 24;
    const auto within = [](int64_t v, int64_t bound) { return v > -bound && v < bound; };
    bool fits = row.coverage_kind == 0 && within(row.x0, kCoordinates) &&
                within(row.x0 + int64_t(count) * row.dx, kCoordinates) && within(y0, kCoordinates) &&
                within(y0 + int64_t(rows) * row.dx, kCoordinates) &&
                within(int64_t(row.dx) * 8, kFactors << 6);
    if (row.frame_kind == 1)
        fits = fits && !within(row.thinness, 256);
    if (row.frame_kind == 2)
        for (const OktFixed f : row.frame)
            fits = fits && within(f, kFactors);
    return fits;
}

} // namespace

RowFrameTerms profile_row_terms(const ProfileRow& row)
{
    switch (row.frame_kind) {
    case 0:
        return {0, row.y};
    case 1:
        return {0, OktFixDiv(row.y, row.thinness)};
    default:
        return {mul_round(row.frame[1], row.y), mul_round(row.frame[3], row.y)};
    }
}

void profile_mask_row_scalar(const ProfileRow& row, uint8_t* out, int32_t count)
{
    kProfileRowFns[row.frame_kind][row.coverage_kind](row, out, count);
}

int32_t dab_profile_kind(int32_t dab_type, int32_t profile)
{
    switch (dab_type) {
    case kDabFlat:
    case kDabPaletteKnife:
    case kDabBristleSpray:
    case kDabLiquidInkFlat:
    case kDabLiquidInkPaletteKnife:
    case kDabLiquidInkBristleSpray:
    case kDabWaterColorFlat:
    case kDabWaterColorPaletteKnife:
    case kDabWaterColorBristleSpray:
        return kProfileTrapezoid;
    default:
        // A profile outside the six from a damaged record draws as the nearest one.
        return std::clamp<int32_t>(profile, kProfileCusp, kProfileTrapezoid);
    }
}

DabMaskBox profile_mask_box(OktFixed size)
{
    const int32_t side = 2 * (size >> 16) + 4;
    return {-(size >> 16) - 2, -(size >> 16) - 2, side, side};
}

void render_profile_mask(const BrushVariant& variant, const DabMaskShape& shape, const DabMaskBox& box,
                         uint8_t* out)
{
    const int32_t profile = dab_profile_kind(variant.dab_type, variant.profile);
    const DistanceProfileTable tables = distance_profile_table();
    ProfileRow row;
    row.grid = tables.distances;
    row.size = shape.size;
    row.thinness = shape.thinness;
    row.dx = per_size(0x10000, shape.size); // one pixel, in units of the radius
    row.x0 = per_size(int64_t(box.left) * 65536 - shape.x_offset, shape.size);
    const OktFixed y0 = per_size(int64_t(box.top) * 65536 - shape.y_offset, shape.size);
    if (shape.thinness == 0x10000) {
        row.frame_kind = 0;
    } else if (shape.angle == 0) {
        row.frame_kind = 1;
    } else {
        row.frame_kind = 2;
        std::copy(shape.frame, shape.frame + 4, row.frame);
    }
    if (variant.dab_type == kDabCaptured && captured_dab.pixels != nullptr) {
        row.coverage_kind = 3;
        row.captured_width = captured_dab.width;
        row.captured_height = captured_dab.height;
    } else if (profile == kProfileWaterColor) {
        row.coverage_kind = 1;
        row.rim_table = shape.rim_table;
    } else if (profile == kProfileTrapezoid) {
        row.coverage_kind = 2;
    } else {
        row.curve = tables.curves + (profile - 1) * kProfileCurveEntries;
    }
    const auto kernel = kernels_use_avx2() && profile_rows_fit_vector(row, y0, box.height, box.width)
                            ? &profile_mask_row_avx2
                            : &profile_mask_row_scalar;
    for (int32_t j = 0; j < box.height; ++j) {
        row.y = OktFixed(y0 + int64_t(j) * row.dx);
        kernel(row, out + int64_t(j) * box.width, box.width);
    }
}
