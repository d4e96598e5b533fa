// effects/growth_drawing.cpp: the falloff table, the two bindings, the
// chains of segments and their three coverage primitives.
//
// The primitives work a row at a time over their clipped rectangle: the dot
// products, squared distances and cross products of the rectangle's first
// pixel in a row are set up once and stepped by one pixel's increment; a
// square root or a division is taken only for a pixel found inside.
// Positions are worked in 1/4096 pixel in 64 bits, so that no product of two
// differences of 16.16 coordinates (up to 2^32 apart) can overflow, and a
// segment's length is exact however long it is.
#include "effects/growth_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"

namespace {

constexpr int64_t kFractOne = int64_t(1) << 30;
// Working units: 1/4096 pixel, made from 16.16 by dropping 4 bits.
constexpr int kSubShift = 12;
constexpr int64_t kSubPixel = int64_t(1) << kSubShift;
constexpr int64_t kHalfSub = kSubPixel / 2;
// The rounding of the linear rule: half up in the discs and the join, half
// a level lower in the body.
constexpr int32_t kDiscRounding = 0x8000, kBodyRounding = -0x8000;

struct SubPoint {
    int64_t x = 0, y = 0;
};

SubPoint sub_point(FixedPoint p)
{
    return {int64_t(p.x) >> 4, int64_t(p.y) >> 4};
}

int64_t sub_length(int32_t fixed)
{
    return int64_t(fixed) >> 4;
}

// floor(sqrt(n)) for 0 <= n < 2^62.
int64_t isqrt(int64_t n)
{
    auto r = int64_t(std::sqrt(double(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// a / b as a 2.30 fraction for 0 <= a <= b < 2^33.
int64_t fract_ratio(int64_t a, int64_t b)
{
    return (a << 30) / b;
}

// ---- The falloff table

struct FalloffTable {
    uint8_t* entries = nullptr; // OktNewPtr block of kFalloffEntries bytes
    int16_t profile = 0;        // the code it was built for or last given; 0: none
};
FalloffTable g_table;

uint8_t level_of(int64_t v)
{
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Entry i of the table of `profile` (1, 2 or 4), for t = i / 4096.
uint8_t falloff_entry(int16_t profile, int32_t i)
{
    const int32_t t = i * 16;
    const int64_t t2 = OktFixMul(t, t);
    if (profile == kProfileCusp)
        return level_of((255 * t2 + 0x8000) >> 16);
    if (profile == kProfileCubic)
        return level_of((765 * t2 - 510 * int64_t(OktFixMul(int32_t(t2), t)) + 0x8000) >> 16);
    const int32_t rest = kFixedOne - t;
    return level_of((0xFF8000 - 255 * int64_t(OktFixMul(rest, rest))) >> 16);
}

void free_table()
{
    OktDisposePtr(g_table.entries);
    g_table.entries = nullptr;
}

// ---- The drawing

struct PendingSegment {
    FixedPoint start, end;
    int32_t start_radius = 0, end_radius = 0;
    FixedPoint direction; // unit, 16.16
    int64_t length = 0;   // 1/4096 pixel
    FixedPoint start_normal;
};

struct GrowthDrawing {
    FloaterRecord* layer = nullptr;
    uint32_t* pixels = nullptr;
    bool memory = false;
    int16_t height = 0, width = 0;
    uint8_t mask_mode = 0;
    uint8_t tint = 0;
    uint32_t* work_row = nullptr; // OktNewPtr block of the layer's width
    bool pending = false;
    PendingSegment segment;
};
GrowthDrawing g_drawing;

// A radius as drawn, in working units: 0.5 more when solid, at least 0.5.
int64_t drawn_radius(int32_t radius, bool solid)
{
    return std::max(sub_length(radius) + (solid ? kHalfSub : 0), kHalfSub);
}

// ---- Bounds

struct Box {
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;

    void include(int64_t x, int64_t y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void include_disc(SubPoint c, int64_t r)
    {
        include(c.x - r, c.y - r);
        include(c.x + r, c.y + r);
    }
};

// The box as the pixels it holds (sampled at their integer points),
// clipped to the drawing area: false when it lies outside. A bottom or right
// edge on a whole pixel keeps that pixel: a cap's or a join's straight edge
// through its centre counts as inside.
bool clip_box(const Box& box, OktRect* rect)
{
    const int64_t top = box.top >> kSubShift, left = box.left >> kSubShift;
    const int64_t bottom = (box.bottom >> kSubShift) + 1, right = (box.right >> kSubShift) + 1;
    if (bottom <= 0 || right <= 0 || top >= g_drawing.height || left >= g_drawing.width)
        return false;
    *rect = OktRect{int16_t(std::max<int64_t>(top, 0)), int16_t(std::max<int64_t>(left, 0)),
                    int16_t(std::min<int64_t>(bottom, g_drawing.height)),
                    int16_t(std::min<int64_t>(right, g_drawing.width))};
    return true;
}

// c + r v for a 16.16 vector v.
SubPoint along(SubPoint c, int64_t r, int64_t vx, int64_t vy)
{
    return {c.x + ((r * vx + 0x8000) >> 16), c.y + ((r * vy + 0x8000) >> 16)};
}

// Includes the points c + r e of the four axis directions e for which
// `keep`(e) holds.
template <typename Keep> void include_axis_extremes(Box& box, SubPoint c, int64_t r, Keep&& keep)
{
    constexpr int64_t kAxes[4][2] = {{kFixedOne, 0}, {-kFixedOne, 0}, {0, kFixedOne}, {0, -kFixedOne}};
    for (const auto& e : kAxes)
        if (keep(e[0], e[1]))
            box.include(c.x + ((r * e[0]) >> 16), c.y + ((r * e[1]) >> 16));
}

// ---- Writing covered pixels

int32_t linear_level(int64_t coverage, int32_t rounding)
{
    return int32_t(((coverage >> 6) - (coverage >> 14) + rounding) >> 16);
}

// Keeps the larger of the pixel's top byte and the value of `coverage`
// (2.30, 0 to 1.0); `full` is a solid stroke's pixel inside its rim.
void cover_pixel(uint32_t& pixel, int64_t coverage, bool full, int32_t rounding)
{
    if (g_drawing.memory) {
        if (full) {
            pixel = (primary_color & 0xFFFFFFu) | 0xFF000000u;
            return;
        }
        const int32_t v = linear_level(coverage, rounding);
        if (v > int32_t(pixel >> 24))
            pixel = (mix_colors_dithered(0xFFFFFFu, primary_color, uint32_t(v) * 257) & 0xFFFFFFu) |
                    uint32_t(v) << 24;
        return;
    }
    if (full) {
        pixel |= 0xFF000000u;
        return;
    }
    const int32_t v =
        g_table.entries != nullptr ? g_table.entries[coverage >> 18] : linear_level(coverage, rounding);
    if (v > int32_t(pixel >> 24))
        pixel = (pixel & 0xFFFFFFu) | uint32_t(v) << 24;
}

// A covered pixel of a primitive whose half-width there is `radius`: with
// `solid` the coverage is a one-pixel ramp at the edge.
void cover(uint32_t& pixel, int64_t coverage, int64_t radius, bool solid, int32_t rounding)
{
    if (!solid) {
        cover_pixel(pixel, coverage, false, rounding);
        return;
    }
    const int64_t k = (kSubPixel << 30) / radius; // 1 / radius, 2.30
    if (coverage >= k)
        cover_pixel(pixel, coverage, true, rounding);
    else
        cover_pixel(pixel, (coverage << 30) / k, false, rounding);
}

// Calls cover_row(pixels, y) for every row of `rect` with the row's pixels
// from the rectangle's left: the array's own, or the layer's second plane
// read into the work row and written back after it. A row the plane cannot
// give is left alone.
template <typename CoverRow> void for_each_row(const OktRect& rect, CoverRow&& cover_row)
{
    const auto count = int16_t(rect.right - rect.left);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (g_drawing.memory) {
            cover_row(g_drawing.pixels + size_t(y) * size_t(g_drawing.width) + size_t(rect.left), y);
            continue;
        }
        TileGrid* plane = &g_drawing.layer->second_plane;
        if (!tile_grid_get_row(plane, y, rect.left, count, g_drawing.work_row))
            continue;
        cover_row(g_drawing.work_row, y);
        (void)tile_grid_put_row(plane, y, rect.left, count, g_drawing.work_row);
    }
}

// The offset of pixel (x, y) from `p`, in working units.
SubPoint offset_of(int64_t x, int64_t y, SubPoint p)
{
    return {(x << kSubShift) - p.x, (y << kSubShift) - p.y};
}

// The part of a disc where d . a <= 0 (when `behind` is set) and d . b >= 0,
// with d the pixel's offset from the centre: the half disc takes b alone.
bool cover_disc_part(FixedPoint centre, int32_t radius, const FixedPoint* behind, FixedPoint ahead,
                     const Box& box, OktRect* rect, bool solid)
{
    if (!clip_box(box, rect))
        return false;
    const SubPoint c = sub_point(centre);
    const int64_t r = drawn_radius(radius, solid), r2 = r * r;
    const int64_t ax = behind != nullptr ? behind->x : 0, ay = behind != nullptr ? behind->y : 0;
    for_each_row(*rect, [&](uint32_t* row, int16_t y) {
        SubPoint d = offset_of(rect->left, y, c);
        int64_t dd = d.x * d.x + d.y * d.y;
        int64_t dot_a = d.x * ax + d.y * ay, dot_b = d.x * ahead.x + d.y * ahead.y;
        for (int16_t x = rect->left; x < rect->right; ++x, ++row) {
            if (dd < r2 && dot_a <= 0 && dot_b >= 0)
                cover(*row, kFractOne - fract_ratio(isqrt(dd), r), r, solid, kDiscRounding);
            dd += 2 * kSubPixel * d.x + kSubPixel * kSubPixel;
            d.x += kSubPixel;
            dot_a += kSubPixel * ax;
            dot_b += kSubPixel * ahead.x;
        }
    });
    return true;
}

void join_rect(OktRect* joined, bool* any, const OktRect& r)
{
    if (!*any)
        *joined = r;
    else
        OktUnionRect(joined, &r, joined);
    *any = true;
}

FixedPoint plus(FixedPoint a, FixedPoint b)
{
    return FixedPoint{a.x + b.x, a.y + b.y};
}

FixedPoint minus(FixedPoint a)
{
    return FixedPoint{-a.x, -a.y};
}

} // namespace

const uint8_t* falloff_table()
{
    return g_table.entries;
}

void build_falloff_table()
{
    const int16_t profile = current_brush_profile();
    if (profile == kProfileLinear || profile == kProfileWaterColor || profile == kProfileTrapezoid) {
        free_table();
        g_table.profile = profile;
        return;
    }
    if (profile != kProfileCusp && profile != kProfileCubic && profile != kProfileRounded) {
        g_table.profile = profile;
        return;
    }
    if (g_table.entries != nullptr && g_table.profile == profile)
        return;
    if (g_table.entries == nullptr)
        g_table.entries = reinterpret_cast<uint8_t*>(OktNewPtr(kFalloffEntries));
    if (g_table.entries == nullptr)
        return;
    for (int32_t i = 0; i < kFalloffEntries; ++i)
        g_table.entries[i] = falloff_entry(profile, i);
    g_table.profile = profile;
}

bool growth_target_plane(DocumentRecord*, FloaterRecord* layer, uint8_t mask_mode, uint8_t tint)
{
    if (layer == nullptr || layer->width <= 0 || layer->height <= 0)
        return false;
    auto* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(layer->width) * int32_t(sizeof(uint32_t))));
    if (row == nullptr)
        return false;
    growth_draw_end();
    g_drawing = GrowthDrawing{};
    g_drawing.layer = layer;
    g_drawing.height = layer->height;
    g_drawing.width = layer->width;
    g_drawing.mask_mode = mask_mode;
    g_drawing.tint = tint;
    g_drawing.work_row = row;
    if (mask_mode != 0)
        build_falloff_table();
    return true;
}

bool growth_begin(uint32_t* pixels, int16_t height, int16_t width)
{
    growth_draw_end();
    g_drawing = GrowthDrawing{};
    g_drawing.pixels = pixels;
    g_drawing.memory = true;
    g_drawing.height = pixels != nullptr ? std::max<int16_t>(height, 0) : 0;
    g_drawing.width = pixels != nullptr ? std::max<int16_t>(width, 0) : 0;
    std::fill_n(pixels, size_t(g_drawing.height) * size_t(g_drawing.width), 0x00FFFFFFu);
    return true;
}

void growth_draw_end()
{
    OktDisposePtr(g_drawing.work_row);
    g_drawing.work_row = nullptr;
    if (!g_drawing.memory) {
        g_drawing.layer = nullptr;
        g_drawing.height = g_drawing.width = 0;
    }
}

bool growth_segment_bounds(FixedPoint start, FixedPoint end, int32_t start_radius, int32_t end_radius,
                           OktRect* rect, bool solid)
{
    Box box;
    box.include_disc(sub_point(start), drawn_radius(start_radius, solid));
    box.include_disc(sub_point(end), drawn_radius(end_radius, solid));
    return clip_box(box, rect);
}

bool coverage_half_disc(FixedPoint centre, int32_t radius, FixedPoint direction, OktRect* rect, bool solid,
                        int32_t)
{
    // The diameter's ends, the centre and the facing extreme of each axis.
    const SubPoint c = sub_point(centre);
    const int64_t r = drawn_radius(radius, solid);
    Box box;
    box.include(c.x, c.y);
    const SubPoint ends[2] = {along(c, r, -direction.y, direction.x), along(c, r, direction.y, -direction.x)};
    for (const SubPoint& e : ends)
        box.include(e.x, e.y);
    include_axis_extremes(box, c, r,
                          [&](int64_t ex, int64_t ey) { return ex * direction.x + ey * direction.y > 0; });
    return cover_disc_part(centre, radius, nullptr, direction, box, rect, solid);
}

bool coverage_join_wedge(FixedPoint centre, int32_t radius, FixedPoint new_direction,
                         FixedPoint previous_direction, OktRect* rect, bool solid, int32_t)
{
    const SubPoint c = sub_point(centre);
    const int64_t r = drawn_radius(radius, solid);
    const auto inside = [&](int64_t ex, int64_t ey) {
        return ex * new_direction.x + ey * new_direction.y <= 0 &&
               ex * previous_direction.x + ey * previous_direction.y >= 0;
    };
    // The arc's ends lie across each direction, on the wedge's side of the other.
    Box box;
    box.include(c.x, c.y);
    for (const FixedPoint& v : {new_direction, previous_direction})
        for (const int64_t sign : {1, -1}) {
            const int64_t ex = -sign * v.y, ey = sign * v.x;
            if (inside(ex, ey)) {
                const SubPoint e = along(c, r, ex, ey);
                box.include(e.x, e.y);
            }
        }
    include_axis_extremes(box, c, r, inside);
    return cover_disc_part(centre, radius, &new_direction, previous_direction, box, rect, solid);
}

bool coverage_segment_body(FixedPoint start, FixedPoint end, FixedPoint start_normal, FixedPoint end_normal,
                           int32_t start_radius, int32_t end_radius, OktRect* rect, bool solid, int32_t)
{
    const SubPoint p0 = sub_point(start), p1 = sub_point(end);
    const int64_t r0 = drawn_radius(start_radius, solid), r1 = drawn_radius(end_radius, solid);
    const int64_t dx = p1.x - p0.x, dy = p1.y - p0.y;
    const int64_t length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return false;
    Box box;
    box.include_disc(p0, r0);
    box.include_disc(p1, r1);
    if (!clip_box(box, rect))
        return false;
    const int64_t length = std::max<int64_t>(isqrt(length2), 1), widest = std::max(r0, r1);
    for_each_row(*rect, [&](uint32_t* row, int16_t y) {
        SubPoint d = offset_of(rect->left, y, p0), q = offset_of(rect->left, y, p1);
        int64_t along_axis = d.x * dx + d.y * dy, past_end = q.x * dx + q.y * dy;
        int64_t cross = d.x * dy - d.y * dx;
        int64_t start_cut = d.x * start_normal.x + d.y * start_normal.y;
        int64_t end_cut = q.x * end_normal.x + q.y * end_normal.y;
        for (int16_t x = rect->left; x < rect->right; ++x, ++row) {
            if (along_axis >= 0 && past_end <= 0 && start_cut >= 0 && end_cut <= 0 &&
                std::abs(cross) < widest * length) {
                // The half-width where the pixel lies along the axis, and its
                // distance from the axis.
                const int64_t t = fract_ratio(std::min(along_axis / length, length), length);
                const int64_t half_width = r0 + (((r1 - r0) * t) >> 30);
                const int64_t e = std::abs(cross) / length;
                if (e < half_width)
                    cover(*row, kFractOne - fract_ratio(e, half_width), half_width, solid, kBodyRounding);
            }
            along_axis += kSubPixel * dx;
            past_end += kSubPixel * dx;
            cross += kSubPixel * dy;
            start_cut += kSubPixel * start_normal.x;
            end_cut += kSubPixel * end_normal.x;
        }
    });
    return true;
}

bool growth_draw_branch(FixedPoint start, FixedPoint end, int32_t start_radius, int32_t end_radius,
                        OktRect* rect, bool solid, int32_t reserved)
{
    const SubPoint a = sub_point(start), b = sub_point(end);
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return false;
    const int64_t length = std::max<int64_t>(isqrt(dx * dx + dy * dy), 1);
    const FixedPoint u{int32_t((dx << 16) / length), int32_t((dy << 16) / length)};
    OktRect joined{}, touched{};
    bool any = false;
    FixedPoint start_normal = u;
    if (!g_drawing.pending) {
        if (coverage_half_disc(start, start_radius, minus(u), &touched, solid, reserved))
            join_rect(&joined, &any, touched);
    } else {
        const PendingSegment& p = g_drawing.segment;
        // A start disc reaching past the whole previous segment shows its front half too.
        if (sub_length(p.start_radius) > p.length + sub_length(p.end_radius) &&
            coverage_half_disc(p.start, p.start_radius, p.direction, &touched, solid, reserved))
            join_rect(&joined, &any, touched);
        // The two bodies meet along the mitre line, across w + u.
        const FixedPoint mitre = plus(p.direction, u);
        if (coverage_segment_body(p.start, p.end, p.start_normal, mitre, p.start_radius, p.end_radius,
                                  &touched, solid, reserved))
            join_rect(&joined, &any, touched);
        if (coverage_join_wedge(start, start_radius, u, p.direction, &touched, solid, reserved))
            join_rect(&joined, &any, touched);
        start_normal = mitre;
    }
    g_drawing.pending = true;
    g_drawing.segment = PendingSegment{start, end, start_radius, end_radius, u, length, start_normal};
    if (any)
        *rect = joined;
    return any;
}

bool growth_end_stroke(OktRect* rect, bool solid, int32_t reserved)
{
    if (!g_drawing.pending)
        return false;
    g_drawing.pending = false;
    const PendingSegment& p = g_drawing.segment;
    OktRect joined{}, touched{};
    bool any = false;
    if (coverage_segment_body(p.start, p.end, p.start_normal, p.direction, p.start_radius, p.end_radius,
                              &touched, solid, reserved))
        join_rect(&joined, &any, touched);
    if (coverage_half_disc(p.end, p.end_radius, p.direction, &touched, solid, reserved))
        join_rect(&joined, &any, touched);
    if (any)
        *rect = joined;
    return any;
}
